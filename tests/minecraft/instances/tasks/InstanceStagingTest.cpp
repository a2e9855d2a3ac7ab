/*
 * Tests how a staged install starts, commits, fails, aborts and cleans up, using real folders
 * under a fixture. A scripted inner task writes a one-file instance and ends as the test chooses,
 * while a staging task wraps it and is judged by its end events, its failure reason and what is
 * left on disk. Two helpers change process-wide hooks while they live, one for the disk the commit
 * uses and one for Qt's message handler, so their scopes matter. The last large test builds
 * leftovers with this process or a child process, then loads the same root through a second
 * instance list to see what a new start removes.
 */
#include "minecraft/instances/commit/CommitDisk.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstanceStaging.h"
#include "minecraft/instances/tasks/InstanceTask.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMessageLogContext>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <functional>

namespace {

// An instance task whose ending the test decides: it writes a small instance into its staging
// folder and succeeds, fails, or waits to be aborted.
class ScriptedTask : public InstanceTask {
public:
    // Wait makes executeTask() return without emitting an end, so the task stays running until
    // something aborts it.
    enum class Ending { Succeed, Fail, Wait };
    explicit ScriptedTask(Ending ending) : m_ending(ending) {}

    // Counts entries into executeTask(), so a test can prove that staging failed before the task
    // was started.
    int runs = 0;

protected:
    // Succeed and Fail end the task inside this call, so a test can compare end events straight
    // after start() without spinning the event loop.
    void executeTask() override
    {
        ++runs;
        setStatus(QStringLiteral("Building"));
        setProgress(1, 2);
        // The file is written before the ending is chosen, so failed and waiting installs have
        // content to clean up too. With the name "Pack" it holds "[General]\nname=Pack\n", which a
        // later test compares byte for byte.
        TestFiles::write(stagingPath() + QStringLiteral("/instance.cfg"), "[General]\nname=" + composedName().toUtf8() + "\n");
        if (m_ending == Ending::Succeed)
            emitSucceeded();
        else if (m_ending == Ending::Fail)
            emitFailed(QStringLiteral("The pack is broken"));
    }

private:
    Ending m_ending;
};

// A task that runs until aborted.
class WaitingTask : public Task {
protected:
    void executeTask() override { setAbortable(true); }
};

// Refuses, once, to remove a folder, as a disk does whose files are held open or read-only.
class FolderKeepingDisk : public CommitDisk {
public:
    // The object registers itself as the disk in use and its destructor clears that again, so it
    // must live for as long as the removal it is meant to refuse.
    FolderKeepingDisk() { install(this); }
    ~FolderKeepingDisk() override { install(nullptr); }

    bool refused() const { return m_refused; }

    // Files and later folders go to the base class; the first folder removal alone reports
    // permission_denied and leaves the folder in place.
    std::error_code remove(const QString &path) override
    {
        if (m_refused || !QFileInfo(path).isDir())
            return CommitDisk::remove(path);
        m_refused = true;
        return std::make_error_code(std::errc::permission_denied);
    }

private:
    bool m_refused = false;
};

// Hands every log line to a callback while it lives.
class LogWatch {
public:
    explicit LogWatch(std::function<void(const QString &)> onLine)
    {
        // The callback is stored before the handler is installed, because a line logged in between
        // would call an empty std::function.
        s_onLine = std::move(onLine);
        // Qt takes a plain function pointer here, so the lambda can capture nothing and reaches
        // the callback through the static member. Lines are not passed on to the previous handler.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            s_onLine(text);
        });
    }
    ~LogWatch()
    {
        // The old handler comes back before the callback is cleared; in the other order a line
        // logged in between would throw std::bad_function_call.
        qInstallMessageHandler(m_previous);
        s_onLine = nullptr;
    }

private:
    // Shared by the whole process, so two watches must not overlap: the second would replace the
    // first one's callback, and its end would clear it.
    static inline std::function<void(const QString &)> s_onLine;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class InstanceStagingTest : public QObject {
    Q_OBJECT

    TestGameType m_gameType;
    std::unique_ptr<InstanceList> m_list;

    // The returned reference is valid until the next makeList() or cleanup(), since the member
    // owns the list.
    InstanceList &makeList(InstanceFixture &fixture)
    {
        m_list = std::make_unique<InstanceList>(&fixture.global(), QStringList{QStringLiteral("instances")});
        m_list->reloadInstances();
        return *m_list;
    }

private slots:
    // Qt Test calls this after each test function and data row, also after a failed check, so no
    // list carries over into the next one.
    void cleanup() { m_list.reset(); }

    void composedName_data()
    {
        QTest::addColumn<QString>("modifiedName");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("baseVersion");
        QTest::addColumn<QString>("composed");
        QTest::newRow("typed name wins") << "Mine" << "Pack" << "1.2" << "Mine";
        QTest::newRow("pack and version") << "" << "Pack" << "1.2" << "Pack 1.2";
        // With no version the name must be "Pack" alone, without a trailing space.
        QTest::newRow("pack alone") << "" << "Pack" << "" << "Pack";
    }

    void composedName()
    {
        QFETCH(QString, modifiedName);
        QFETCH(QString, baseName);
        QFETCH(QString, baseVersion);
        QFETCH(QString, composed);
        ScriptedTask task(ScriptedTask::Ending::Succeed);
        task.setModifiedName(modifiedName);
        task.setBaseName(baseName);
        task.setBaseVersion(baseVersion);
        QCOMPARE(task.composedName(), composed);
    }

    // The outer task's own abortable flag decides: the sub-task is abortable from its start, yet
    // the first abort() is refused and must leave both running.
    void abortReachesTheRunningSubTask()
    {
        ScriptedTask task(ScriptedTask::Ending::Wait);
        auto sub = makeShared<WaitingTask>();
        task.setCurrentSubTask(sub);
        task.start();
        sub->start();
        QVERIFY(!task.abort()); // not abortable: keeps running
        QVERIFY(task.isRunning());
        QVERIFY(sub->isRunning());
        task.setAbortable(true);
        QVERIFY(task.abort());
        QCOMPARE(sub->runState(), Task::RunState::Aborted);
    }

    // The commit is blocked by a file where the instance folder must go, removed after the
    // given number of failed attempts (-1: never).
    void commitIsRetriedWithGrowingPauses_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<QList<int>>("waits");
        QTest::newRow("free at once") << 0 << QList<int>{};
        // The first failure announces 1 and the second 2; the watch removes the blocker on that
        // second line, so the next attempt finds the path free.
        QTest::newRow("free after two attempts") << 2 << QList<int>{1, 2};
        // The announced pauses add up to 1 + 2 + 4 + 8 = 15 units, or 150 ms at the test's unit of
        // 10 ms, well inside the 5 second limit.
        QTest::newRow("never free") << -1 << QList<int>{1, 2, 4, 8};
    }

    void commitIsRetriedWithGrowingPauses()
    {
        QFETCH(int, failures);
        QFETCH(QList<int>, waits);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        InstanceList &list = makeList(fixture);
        const QString blocker = list.instanceRoots().first() + QStringLiteral("/pack");
        // Also true for -1, so the row that never gets free has its blocker too.
        if (failures != 0)
            QVERIFY(TestFiles::write(blocker, "in the way"));

        auto task = makeShared<ScriptedTask>(ScriptedTask::Ending::Succeed);
        task->setOverrideExisting(true);
        // The id must equal the blocker's file name, or the commit would go to another path and
        // never be blocked.
        task->setOverrideId(QStringLiteral("pack"));
        task->setModifiedName(QStringLiteral("Pack"));
        InstanceStaging staging(&list, task, &fixture.global());
        constexpr int unit = 10;
        staging.setBackoffUnit(std::chrono::milliseconds(unit));
        TaskEndRecorder ends(&staging);

        QList<int> seen;
        QElapsedTimer clock;
        {
            // The callback changes locals of this test, so the watch sits in an inner block and is
            // gone before they are checked.
            const LogWatch watch([&](const QString &line) {
                static const QRegularExpression backoff(QStringLiteral("Initiating backoff: (\\d+)"));
                const auto match = backoff.match(line);
                if (!match.hasMatch())
                    return;
                seen.append(match.captured(1).toInt());
                // The size is at least 1 here, so neither 0 nor -1 can match; only the row with 2
                // failures removes the blocker.
                if (seen.size() == failures)
                    QFile::remove(blocker);
            });
            clock.start();
            staging.start();
            QTRY_VERIFY_WITH_TIMEOUT(ends.ended(), 5000);
        }
        QCOMPARE(seen, waits);
        if (failures >= 0) {
            QCOMPARE(ends.events, (QStringList{QStringLiteral("succeeded"), QStringLiteral("finished")}));
            // The lower bound for two failures is 1 + 2 = 3 units, or 30 ms, which shows that the
            // pauses were really waited and not just logged. With no failures the bound is 0 and
            // holds trivially.
            QVERIFY(clock.elapsed() >= (failures == 2 ? 3 * unit : 0));
            QCOMPARE(list.findInstance(QStringLiteral("pack"))->instanceName(), QStringLiteral("Pack"));
            QVERIFY(!QFileInfo::exists(staging.stagingPath()));
        } else {
            QCOMPARE(ends.events, (QStringList{QStringLiteral("failed"), QStringLiteral("finished")}));
            QCOMPARE(staging.failReason(),
                     QStringLiteral("Failed to commit instance, even after multiple retries. It is being blocked by something."));
            QVERIFY(!QFileInfo::exists(staging.stagingPath()));
            // Giving up must not destroy what stood in the way: the blocking file keeps its
            // content.
            QCOMPARE(TestFiles::read(blocker), QByteArray("in the way"));
        }
    }

    void failedTaskLeavesNoStagingFolder()
    {
        InstanceFixture fixture;
        InstanceList &list = makeList(fixture);
        auto task = makeShared<ScriptedTask>(ScriptedTask::Ending::Fail);
        InstanceStaging staging(&list, task, &fixture.global());
        // Checked before start(): the task already has its staging folder and settings once the
        // staging object is built around it.
        QCOMPARE(task->stagingPath(), staging.stagingPath());
        QCOMPARE(task->globalSettings(), &fixture.global());
        TaskEndRecorder ends(&staging);
        staging.start();
        QCOMPARE(ends.events, (QStringList{QStringLiteral("failed"), QStringLiteral("finished")}));
        QCOMPARE(staging.failReason(), QStringLiteral("The pack is broken"));
        // Status and progress are those the inner task set before it failed, so the wrapper has to
        // pass them on.
        QCOMPARE(staging.statusText(), QStringLiteral("Building"));
        QCOMPARE(staging.progressCurrent(), 1);
        QVERIFY(!QFileInfo::exists(staging.stagingPath()));
        QCOMPARE(list.rowCount(), 0);
    }

    void abortFollowsTheTask()
    {
        InstanceFixture fixture;
        InstanceList &list = makeList(fixture);
        auto task = makeShared<ScriptedTask>(ScriptedTask::Ending::Wait);
        InstanceStaging staging(&list, task, &fixture.global());
        TaskEndRecorder ends(&staging);
        staging.start();
        QVERIFY(!staging.isAbortable());
        QVERIFY(!staging.abort());
        QVERIFY(staging.isRunning());

        // The flag is changed on the inner task while it runs, and the staging object must show
        // the change at once.
        task->setAbortable(true);
        QVERIFY(staging.isAbortable());
        QVERIFY(staging.abort());
        QCOMPARE(ends.events, (QStringList{QStringLiteral("aborted"), QStringLiteral("finished")}));
        QVERIFY(!QFileInfo::exists(staging.stagingPath()));
    }

    // However the install ends, the root holds what it held before plus the instance it made:
    // no staging folder, no empty ".tmp"; another install's staging folder stays untouched.
    void endedInstallLeavesTheRootAsItWas_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("anotherInstall");
        // Sorted paths relative to the root, for files and folders alike, hidden ones included.
        QTest::addColumn<QStringList>("left");
        QTest::newRow("failed") << "failed" << false << QStringList{};
        QTest::newRow("aborted") << "aborted" << false << QStringList{};
        QTest::newRow("succeeded") << "succeeded" << false << QStringList{"pack", "pack/instance.cfg"};
        // The other install's folder keeps ".tmp" from being empty, so both must remain.
        QTest::newRow("failed beside another install") << "failed" << true << QStringList{".tmp", ".tmp/other"};
    }
    void endedInstallLeavesTheRootAsItWas()
    {
        QFETCH(QString, ending);
        QFETCH(bool, anotherInstall);
        QFETCH(QStringList, left);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        InstanceList &list = makeList(fixture);
        const QString root = list.instanceRoots().first();
        // "aborted" falls through to Wait, since the task cannot abort itself; the test does it
        // after start().
        const auto kind = ending == QLatin1String("succeeded") ? ScriptedTask::Ending::Succeed
                          : ending == QLatin1String("failed")  ? ScriptedTask::Ending::Fail
                                                               : ScriptedTask::Ending::Wait;
        auto task = makeShared<ScriptedTask>(kind);
        task->setModifiedName(QStringLiteral("pack"));
        InstanceStaging staging(&list, task, &fixture.global());
        if (anotherInstall)
            QVERIFY(QDir().mkpath(root + QStringLiteral("/.tmp/other")));
        TaskEndRecorder ends(&staging);
        staging.start();
        if (kind == ScriptedTask::Ending::Wait) {
            task->setAbortable(true);
            QVERIFY(staging.abort());
        }
        // The row's ending is also the name of the expected first event, so its spelling must
        // match what the recorder reports.
        QCOMPARE(ends.events, (QStringList{ending, QStringLiteral("finished")}));
        QStringList entries;
        // Without the Hidden flag a leftover ".tmp" would go unnoticed on systems where a leading
        // dot hides a folder.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(root).relativeFilePath(it.next());
        // QDirIterator promises no order, so the list is sorted before it is compared.
        entries.sort();
        QCOMPARE(entries, left);
    }

    // The next start removes the staging folder of an install whose program was killed during
    // its downloads, before anything was committed, or of an install that failed and could not
    // remove it then; the staging folder of an install that still runs, in another program or in
    // this one, stays. A start killed while it took the lock of such a folder to remove it,
    // before it wrote its process id into the lock, leaves a lock that names nobody: the next one
    // removes the folder all the same, but leaves it to a start that is taking its lock now.
    void stagingOfAnInstallCutShortIsRemovedAtTheNextStart_data()
    {
        // The text also steers the test: branches compare it whole, by the prefix "failed install"
        // or by the suffix "killed start", so a reworded value can silently take another branch.
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("removed");
        QTest::newRow("killed program") << "killed program" << true;
        QTest::newRow("failed install, folder not removed") << "failed install" << true;
        QTest::newRow("failed install, a start killed taking its lock") << "failed install, killed start" << true;
        QTest::newRow("failed install, another start taking its lock") << "failed install, running start" << false;
        QTest::newRow("another running program") << "another running program" << false;
        QTest::newRow("this program") << "this program" << false;
    }

    void stagingOfAnInstallCutShortIsRemovedAtTheNextStart()
    {
        QFETCH(QString, owner);
        QFETCH(bool, removed);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        const QString root = fixture.path(QStringLiteral("instances"));
        QVERIFY(QDir().mkpath(root));

        QProcess child;
        // A failed QVERIFY returns from the function, so a guard ends the child on that path too.
        // It runs before the fixture, declared earlier, is destroyed.
        const auto endChild = qScopeGuard([&child] {
            child.kill();
            child.waitForFinished();
        });
        std::unique_ptr<InstanceStaging> install;
        // The install and its list go before the fixture's folder does.
        const auto endInstall = qScopeGuard([this, &install] {
            // The install was given a pointer to the list, so it goes first.
            install.reset();
            m_list.reset();
        });
        QString staging;
        if (owner == QLatin1String("this program")) {
            // Wait keeps this install running while the second list loads the same root.
            auto task = makeShared<ScriptedTask>(ScriptedTask::Ending::Wait);
            task->setModifiedName(QStringLiteral("Pack"));
            install = std::make_unique<InstanceStaging>(&makeList(fixture), task, &fixture.global());
            install->start();
            staging = install->stagingPath();
        } else if (owner.startsWith(QLatin1String("failed install"))) {
            // Installed before the install runs, so its single refusal falls on a folder removed
            // during start(); the refused() check below confirms that it was used.
            FolderKeepingDisk disk;
            auto task = makeShared<ScriptedTask>(ScriptedTask::Ending::Fail);
            task->setModifiedName(QStringLiteral("Pack"));
            InstanceStaging failing(&makeList(fixture), task, &fixture.global());
            failing.start();
            QVERIFY(failing.isFinished());
            QVERIFY(disk.refused());
            // Copied out because the failed install object ends with this block, before the next
            // start is simulated.
            staging = failing.stagingPath();
            if (owner != QLatin1String("failed install")) {
                // The settings tests' helper leaves what Qt's lock class leaves at that moment.
                child.start(QStringLiteral(INI_SAVE_HELPER_PATH), {QStringLiteral("nameless-lock"), staging});
                QVERIFY2(child.waitForReadyRead(10000), qPrintable(child.errorString()));
                // In the other row the helper stays alive until the guard ends it, so it is still
                // running when the second list loads.
                if (owner.endsWith(QLatin1String("killed start"))) {
                    child.kill();
                    QVERIFY(child.waitForFinished());
                }
            }
        } else {
            child.start(QStringLiteral(INSTALL_KILL_HELPER_PATH), {root});
            QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
            // Waits for a complete line, as a partial one would give a cut path. A helper that
            // exits early ends the wait at once, and the check for the instance file below then
            // fails.
            QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() == QProcess::NotRunning, 30000);
            staging = QString::fromLocal8Bit(child.readLine()).trimmed();
            if (owner == QLatin1String("killed program")) {
                child.kill();
                QVERIFY(child.waitForFinished());
            }
        }
        // Proves that there is something to remove; otherwise the rows expecting removal could
        // pass on a folder that never existed.
        QVERIFY2(QFileInfo::exists(staging + QStringLiteral("/instance.cfg")), qPrintable(staging));

        // A second list on the same root plays the next start of the program.
        InstanceList next(&fixture.global(), {root});
        next.reloadInstances();
        // Removed or kept, a staged instance must not be listed as an installed one.
        QCOMPARE(next.rowCount(), 0);
        if (removed) {
            // The whole root must be empty, so a leftover ".tmp" or lock file fails the row as
            // well.
            QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
            return;
        }
        // A kept folder must also keep its content; the child program's install has to write these
        // same bytes.
        QCOMPARE(TestFiles::read(staging + QStringLiteral("/instance.cfg")), QByteArray("[General]\nname=Pack\n"));
    }

    void unconfiguredRootFailsBeforeTheTaskRuns()
    {
        InstanceFixture fixture;
        InstanceList &list = makeList(fixture);
        auto task = makeShared<ScriptedTask>(ScriptedTask::Ending::Succeed);
        task->setTargetRoot(fixture.path(QStringLiteral("elsewhere")));
        // Must be set before the message is logged. Qt Test also fails the test if the expected
        // message never comes, so this checks the log line as well.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("is no longer configured")));
        InstanceStaging staging(&list, task, &fixture.global());
        TaskEndRecorder ends(&staging);
        staging.start();
        QCOMPARE(ends.events, (QStringList{QStringLiteral("failed"), QStringLiteral("finished")}));
        QCOMPARE(staging.failReason(), QStringLiteral("Could not create staging folder"));
        QCOMPARE(task->runs, 0);
        // A root that is not configured must not be created as a side effect of the attempt.
        QVERIFY(!QFileInfo::exists(fixture.path(QStringLiteral("elsewhere"))));
    }
};

// Provides a QCoreApplication, whose event loop the QTRY checks need, without requiring a display.
QTEST_GUILESS_MAIN(InstanceStagingTest)
#include "InstanceStagingTest.moc"
