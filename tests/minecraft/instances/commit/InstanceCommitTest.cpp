#include "minecraft/instances/commit/CommitDisk.h"
#include "minecraft/instances/commit/InstanceCommit.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstanceStaging.h"
#include "minecraft/instances/tasks/InstanceTask.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <system_error>

namespace {

using Tree = QMap<QString, QByteArray>;
using Files = QMap<QString, QByteArray>;

// Every entry below root with what it is: the bytes of a file, the target of a link, or a
// folder. Links are not followed.
Tree snapshot(const QString &root)
{
    Tree tree;
    const QDir base(root);
    for (const QString &relative : TestFiles::filesBelow(root, TestFiles::Folders::Listed)) {
        const QFileInfo entry(base.filePath(relative));
        if (entry.isSymLink())
            tree.insert(relative, "link to " + entry.symLinkTarget().toUtf8());
        else if (entry.isDir())
            tree.insert(relative, "folder");
        else
            tree.insert(relative, TestFiles::read(entry.filePath()));
    }
    return tree;
}

bool writeAll(const QString &root, const Files &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!TestFiles::write(root + QLatin1Char('/') + it.key(), it.value()))
            return false;
    }
    return true;
}

// The settings files are in the form the instance list writes them when it opens the instance,
// so that opening it changes no byte.
const QByteArray uuid = "0123456789abcdef0123456789abcdef";

// An installed pack at version 1 with the user's world and options, and its update to version
// 2: mod a goes from 1.0 to 2.0 (the old file is planned for removal), b is replaced in place and
// a new config folder comes.
const Files installed{
    {"instance.cfg", "[General]\nConfigVersion=1.3\nManagedPackVersionName=1.0\nname=Pack\nuuid=" + uuid + "\n"},
    {"zlr-pack.json", "{\"components\": [], \"v\": 1}"},
    {"minecraft/mods/a-1.0.jar", "a 1.0"},
    {"minecraft/mods/b.jar", "b 1.0"},
    {"minecraft/mods/.index/a.pw.toml", "filename = 'a-1.0.jar'"},
    {"minecraft/saves/world/level.dat", "the user's world"},
    {"minecraft/options.txt", "the user's options"},
};
const Files staged{
    {"instance.cfg", "[General]\nConfigVersion=1.3\nManagedPackVersionName=2.0\nname=Pack\nuuid=" + uuid + "\n"},
    {"zlr-pack.json", "{\"components\": [], \"v\": 2}"},
    {"minecraft/mods/a-2.0.jar", "a 2.0"},
    {"minecraft/mods/b.jar", "b 2.0"},
    {"minecraft/mods/.index/a.pw.toml", "filename = 'a-2.0.jar'"},
    {"minecraft/config/new/x.cfg", "x"},
};
const QStringList removedPaths{"minecraft/mods/a-1.0.jar", "minecraft/mods/a-1.0.jar.disabled"};

Tree updatedTree(const QString &scratch)
{
    Files files = installed;
    files.remove(QStringLiteral("minecraft/mods/a-1.0.jar"));
    files.insert(staged);
    if (!writeAll(scratch, files))
        return {};
    const Tree tree = snapshot(scratch);
    QDir(scratch).removeRecursively();
    return tree;
}

// Fails one chosen change of the disk with the given error, once.
class FailingDisk : public CommitDisk {
public:
    FailingDisk(int step, std::errc error) : m_step(step), m_error(error) { install(this); }
    ~FailingDisk() override { install(nullptr); }

    bool failed() const { return m_failed; }

    std::error_code rename(const QString &from, const QString &to) override
    {
        return fail() ? std::make_error_code(m_error) : CommitDisk::rename(from, to);
    }
    std::error_code makeFolder(const QString &path) override
    {
        return fail() ? std::make_error_code(m_error) : CommitDisk::makeFolder(path);
    }
    std::error_code write(const QString &path, const QByteArray &bytes) override
    {
        return fail() ? std::make_error_code(m_error) : CommitDisk::write(path, bytes);
    }

private:
    bool fail()
    {
        if (m_done++ != m_step)
            return false;
        m_failed = true;
        return true;
    }

    int m_step;
    std::errc m_error;
    int m_done = 0;
    bool m_failed = false;
};

struct HelperRun {
    bool killed = false;
    // What it printed: one line per step it took or was killed before.
    QStringList steps;
};

HelperRun runKillHelper(const QStringList &arguments)
{
    QProcess child;
    child.start(QStringLiteral(COMMIT_KILL_HELPER_PATH), arguments);
    if (!child.waitForFinished(30000))
        return {};
    return {child.exitStatus() != QProcess::NormalExit,
            QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}

// Puts back a tree as snapshot() took it, without links.
bool restore(const QString &root, const Tree &tree)
{
    if (!QDir(root).removeRecursively() && QFileInfo::exists(root))
        return false;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QString path = root + QLatin1Char('/') + it.key();
        const bool made = it.value() == "folder" ? QDir().mkpath(path) : TestFiles::write(path, it.value());
        if (!made)
            return false;
    }
    return true;
}

// A kill loses nothing the system was handed, so the trials of kills need no sync to the storage.
class UnsyncedDisk : public CommitDisk {
public:
    UnsyncedDisk() { install(this); }
    ~UnsyncedDisk() override { install(nullptr); }

    std::error_code sync(const QString &) override { return {}; }
};

// Records each change of the disk the commit makes, in order, and does it.
class RecordingDisk : public CommitDisk {
public:
    RecordingDisk() { install(this); }
    ~RecordingDisk() override { install(nullptr); }

    QStringList steps;

    std::error_code rename(const QString &from, const QString &to) override
    {
        steps.append(QStringLiteral("rename %1 %2").arg(from, to));
        return CommitDisk::rename(from, to);
    }
    std::error_code makeFolder(const QString &path) override
    {
        steps.append(QStringLiteral("folder ") + path);
        return CommitDisk::makeFolder(path);
    }
    std::error_code write(const QString &path, const QByteArray &bytes) override
    {
        steps.append(QStringLiteral("write ") + path);
        return CommitDisk::write(path, bytes);
    }
    std::error_code remove(const QString &path) override
    {
        steps.append(QStringLiteral("remove ") + path);
        return CommitDisk::remove(path);
    }
    std::error_code sync(const QString &path) override
    {
        steps.append(QStringLiteral("sync ") + path);
        return CommitDisk::sync(path);
    }
};

// An update of the instance "pack": writes the staged files and plans the old ones' removal as
// the pack installers do.
class UpdateTask : public InstanceTask {
public:
    UpdateTask(Files files, QString instance, QStringList removals)
        : m_files(std::move(files)), m_instance(std::move(instance)), m_removals(std::move(removals))
    {
        setOverrideExisting(true);
        setOverrideId(QStringLiteral("pack"));
    }

protected:
    void executeTask() override
    {
        for (const QString &removal : std::as_const(m_removals))
            planOldFileRemoval(m_instance, removal, false);
        if (writeAll(stagingPath(), m_files))
            emitSucceeded();
        else
            emitFailed(QStringLiteral("Cannot write the staged files"));
    }

private:
    Files m_files;
    QString m_instance;
    QStringList m_removals;
};

} // namespace

class InstanceCommitTest : public QObject {
    Q_OBJECT

private slots:
    // The program is killed before each change of the disk the commit makes in turn; the next
    // start finds the instance as it was before, or as the finished update, byte for byte, and
    // nothing of the commit is left in it.
    void killedCommitIsEndedAtTheNextStart()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        const QString root = fixture.path(QStringLiteral("instances"));
        const QString instance = root + QStringLiteral("/pack");
        const QString staging = root + QStringLiteral("/.tmp/abc123");
        const Tree after = updatedTree(fixture.path(QStringLiteral("scratch")));
        QVERIFY(!after.isEmpty());
        QStringList removals;
        for (const QString &path : removedPaths)
            removals << instance + QLatin1Char('/') + path;

        int killed = 0;
        for (int step = 0;; ++step) {
            QVERIFY(QDir(root).removeRecursively() || !QFileInfo::exists(root));
            QVERIFY(writeAll(instance, installed));
            QVERIFY(writeAll(staging, staged));
            const Tree before = snapshot(instance);

            QProcess child;
            child.start(QStringLiteral(COMMIT_KILL_HELPER_PATH),
                        QStringList{QStringLiteral("apply"), QString::number(step), QStringLiteral("whole"),
                                    QStringLiteral("-1"), instance, staging} + removals);
            QVERIFY(child.waitForFinished(30000));
            const bool done = child.exitStatus() == QProcess::NormalExit;
            if (done)
                QCOMPARE(child.exitCode(), 0);

            InstanceList list(&fixture.global(), {root});
            list.reloadInstances();
            const Tree now = snapshot(instance);
            QVERIFY2(now == before || now == after, qPrintable(QStringLiteral("killed before step %1").arg(step)));
            if (done)
                QCOMPARE(now, after);
            QVERIFY(!QFileInfo::exists(instance + QLatin1Char('/') + InstanceCommit::journalName));
            QVERIFY(list.findInstance(QStringLiteral("pack")));
            if (done)
                break;
            ++killed;
        }
        // Each rename of the commit was a place to be killed at.
        QVERIFY(killed > staged.size());
    }

    // An update cut short is undone at the next start, and that undo is cut short in its turn at
    // each of its steps; or an update fails for want of room, undoes itself and is killed at each
    // step of that. The removal of the journal takes its entries in either order, as file
    // systems list them differently. Whatever was cut short, the start after finds the instance
    // as it was, byte for byte. The update is cut just before it marks its plan applied, with
    // every file to undo; at every step that has a plan with COMMIT_KILL_ALL set.
    void cutShortUndoKeepsTheUsersFiles_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("failed");
        QTest::newRow("undone at the next start, entries removed ascending") << "ascending" << false;
        QTest::newRow("undone at the next start, entries removed descending") << "descending" << false;
        // Here the staged files go back first: ascending leaves the plan for last.
        QTest::newRow("undone by the failed update, entries removed ascending") << "ascending" << true;
    }

    void cutShortUndoKeepsTheUsersFiles()
    {
        QFETCH(QString, order);
        QFETCH(bool, failed);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        const QString root = fixture.path(QStringLiteral("instances"));
        const QString instance = root + QStringLiteral("/pack");
        const QString staging = root + QStringLiteral("/.tmp/abc123");
        const QString journal = instance + QLatin1Char('/') + InstanceCommit::journalName;
        QStringList removals;
        for (const QString &path : removedPaths)
            removals << instance + QLatin1Char('/') + path;
        const auto applyArguments = [&](int kill, int fail) {
            return QStringList{QStringLiteral("apply"), QString::number(kill), order, QString::number(fail), instance,
                               staging} + removals;
        };
        QVERIFY(restore(root, {}) && writeAll(instance, installed) && writeAll(staging, staged));
        const Tree start = snapshot(root);
        const Tree before = snapshot(instance);

        const QStringList steps = runKillHelper(applyArguments(-1, -1)).steps;
        const auto stepOf = [&steps](const QString &what) {
            for (qsizetype i = 0; i < steps.size(); ++i) {
                if (steps.at(i).section(QLatin1Char(' '), 1).startsWith(what))
                    return int(i);
            }
            return -1;
        };
        const int planned = stepOf(QStringLiteral("write %1/plan.json").arg(journal));
        const int marked = stepOf(QStringLiteral("rename %1/plan.json").arg(journal));
        QVERIFY2(planned >= 0 && marked > planned + staged.size(), qPrintable(steps.join(QLatin1Char('\n'))));
        QList<int> cuts{marked};
        if (qEnvironmentVariableIsSet("COMMIT_KILL_ALL")) {
            cuts.clear();
            for (int step = planned + 1; step <= marked; ++step)
                cuts.append(step);
        }

        UnsyncedDisk unsynced;
        int trials = 0;
        for (const int cut : std::as_const(cuts)) {
            QVERIFY(restore(root, start));
            Tree cutShort;
            if (!failed) {
                QVERIFY(runKillHelper(applyArguments(cut, -1)).killed);
                cutShort = snapshot(root);
            }
            for (int step = failed ? cut + 1 : 0;; ++step) {
                QVERIFY(restore(root, failed ? start : cutShort));
                // Failed: the step the update was cut at fails for want of room instead.
                const bool killed = failed ? runKillHelper(applyArguments(step, cut)).killed
                                           : runKillHelper({QStringLiteral("recover"), QString::number(step), order, instance}).killed;
                ++trials;
                InstanceCommit::recover(instance);
                const QString at = QStringLiteral("cut at step %1, undo killed at step %2").arg(cut).arg(step);
                QVERIFY2(snapshot(instance) == before, qPrintable(at));
                QVERIFY2(!QFileInfo::exists(journal), qPrintable(at));
                if (!killed)
                    break;
            }
        }
        qInfo() << trials << "undos cut short ended with the instance as it was";
    }

    // A journal the start cannot act on: it cannot be read, or it was not written for this
    // instance (brought in with the folder from elsewhere; its "old" settings would run a
    // command). It goes aside under a name that says so, with everything in it; the instance
    // keeps its files, the start says so once, and the next update goes on.
    void journalThatCannotBeActedOnIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("plan");
        const QByteArray placement = R"("place":[{"path":"instance.cfg","replaces":true}],"remove":[])";
        QTest::newRow("plan cut short") << QByteArray("{\"place\":[{\"path\":\"instance.cfg\",\"rep");
        QTest::newRow("plan of another instance") << "{" + placement + R"(,"for":["ffffffffffffffffffffffffffffffff"]})";
        QTest::newRow("plan naming no instance") << "{" + placement + "}";
    }

    void journalThatCannotBeActedOnIsSetAside()
    {
        QFETCH(QByteArray, plan);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        const QString root = fixture.path(QStringLiteral("instances"));
        const QString instance = root + QStringLiteral("/pack");
        const QString journal = instance + QLatin1Char('/') + InstanceCommit::journalName;
        const QString aside = journal + QStringLiteral(".unreadable");
        QVERIFY(writeAll(instance, installed));
        const Tree before = snapshot(instance);
        const Files journalFiles{
            {"plan.json", plan},
            {"old/instance.cfg", "[General]\nname=Pack\nOverrideCommands=true\nPreLaunchCommand=touch ../../owned\n"},
        };
        QVERIFY(writeAll(journal, journalFiles));

        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("it was not undone, and what it held is kept in .*%1")
                                                                   .arg(QRegularExpression::escape(aside))));
        InstanceList list(&fixture.global(), {root});
        list.reloadInstances();
        Tree now = snapshot(instance);
        QCOMPARE(now.take(InstanceCommit::journalName + QStringLiteral(".unreadable/plan.json")), plan);
        QCOMPARE(now.take(InstanceCommit::journalName + QStringLiteral(".unreadable/old/instance.cfg")),
                 journalFiles.value(QStringLiteral("old/instance.cfg")));
        now.remove(InstanceCommit::journalName + QStringLiteral(".unreadable"));
        now.remove(InstanceCommit::journalName + QStringLiteral(".unreadable/old"));
        QCOMPARE(now, before);
        QVERIFY(list.findInstance(QStringLiteral("pack")));

        // Told once: the next start finds nothing to say.
        QCOMPARE(fixture.services().userWarnings.size(), 1);
        QVERIFY(fixture.services().userWarnings.constFirst().contains(aside));
        list.reloadInstances();
        InstanceList(&fixture.global(), {root}).reloadInstances();
        QCOMPARE(fixture.services().userWarnings.size(), 1);

        auto task = makeShared<UpdateTask>(staged, instance + QStringLiteral("/minecraft"),
                                           QStringList{QStringLiteral("mods/a-1.0.jar")});
        InstanceStaging staging(&list, task, &fixture.global());
        TaskEndRecorder ends(&staging);
        staging.start();
        QTRY_VERIFY(ends.ended());
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("succeeded"));
        Tree updated = snapshot(instance);
        for (const QString &path : updated.keys()) {
            if (path.startsWith(InstanceCommit::journalName + QStringLiteral(".unreadable")))
                updated.remove(path);
        }
        QCOMPARE(updated, updatedTree(fixture.path(QStringLiteral("scratch"))));
    }

    // A commit reports done only once what it changed is on the disk: the files of a new
    // instance before the rename that places it and the rename before the result; the plan of
    // an update before its first rename, every rename before the plan is marked applied, and the
    // mark before the result.
    void commitIsDurableBeforeItIsDone_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("new instance") << false;
        QTest::newRow("update") << true;
    }

    void commitIsDurableBeforeItIsDone()
    {
        QFETCH(bool, update);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        InstanceList list(&fixture.global(), {fixture.path(QStringLiteral("instances"))});
        const QString root = list.instanceRoots().first();
        const QString instance = root + QStringLiteral("/pack");
        if (update)
            QVERIFY(writeAll(instance, installed));
        list.reloadInstances();

        RecordingDisk disk;
        auto task = makeShared<UpdateTask>(staged, instance + QStringLiteral("/minecraft"),
                                           update ? QStringList{QStringLiteral("mods/a-1.0.jar")} : QStringList{});
        if (!update) {
            task->setOverrideExisting(false);
            task->setBaseName(QStringLiteral("pack"));
        }
        InstanceStaging staging(&list, task, &fixture.global());
        QStringList untilDone;
        connect(&staging, &Task::succeeded, this, [&] { untilDone = disk.steps; });
        TaskEndRecorder ends(&staging);
        staging.start();
        QTRY_VERIFY(ends.ended());
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("succeeded"));

        // Each change that places something is followed by a sync before the next step that
        // counts on it, and the last before the result.
        const auto syncedBefore = [&untilDone](qsizetype from, qsizetype to) {
            for (qsizetype i = from + 1; i < to; ++i) {
                if (untilDone.at(i).startsWith(QLatin1String("sync ")))
                    return true;
            }
            return false;
        };
        const auto firstOf = [&untilDone](const QString &prefix, qsizetype from = 0) {
            for (qsizetype i = from; i < untilDone.size(); ++i) {
                if (untilDone.at(i).startsWith(prefix))
                    return i;
            }
            return qsizetype(-1);
        };
        const QString joined = untilDone.join(QLatin1Char('\n'));
        if (!update) {
            const qsizetype placed = firstOf(QStringLiteral("rename ") + staging.stagingPath() + QLatin1Char(' ') + instance);
            QVERIFY2(placed >= 0, qPrintable(joined));
            QVERIFY2(syncedBefore(-1, placed), qPrintable(joined));
            QVERIFY2(syncedBefore(placed, untilDone.size()), qPrintable(joined));
            return;
        }
        const QString journal = instance + QLatin1Char('/') + InstanceCommit::journalName;
        const qsizetype planned = firstOf(QStringLiteral("write ") + journal + QStringLiteral("/plan.json"));
        const qsizetype firstLive = firstOf(QStringLiteral("rename ") + instance + QStringLiteral("/instance.cfg"), planned);
        const qsizetype marked = firstOf(QStringLiteral("rename ") + journal + QStringLiteral("/plan.json"), planned);
        QVERIFY2(planned >= 0 && firstLive > planned && marked > firstLive, qPrintable(joined));
        QVERIFY2(syncedBefore(planned, firstLive), qPrintable(joined));
        qsizetype lastRename = marked - 1;
        while (lastRename > firstLive && !untilDone.at(lastRename).startsWith(QLatin1String("rename ")))
            --lastRename;
        QVERIFY2(syncedBefore(lastRename, marked), qPrintable(joined));
        QVERIFY2(syncedBefore(marked, untilDone.size()), qPrintable(joined));
    }

    // A change of the disk fails at each step of the commit in turn. With no room the update
    // fails at once and says so; a step the system refused once is tried again and the update
    // arrives. Either way the instance is before or after, and no staging folder is left.
    void failedCommitLeavesTheInstanceWhole_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("arrives");
        QTest::newRow("no room") << int(std::errc::no_space_on_device) << false;
        QTest::newRow("refused once") << int(std::errc::permission_denied) << true;
    }

    void failedCommitLeavesTheInstanceWhole()
    {
        QFETCH(int, error);
        QFETCH(bool, arrives);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        InstanceList list(&fixture.global(), {fixture.path(QStringLiteral("instances"))});
        const QString root = list.instanceRoots().first();
        const QString instance = root + QStringLiteral("/pack");
        const Tree after = updatedTree(fixture.path(QStringLiteral("scratch")));

        for (int step = 0;; ++step) {
            QVERIFY(QDir(instance).removeRecursively() || !QFileInfo::exists(instance));
            QVERIFY(writeAll(instance, installed));
            list.reloadInstances();
            const Tree before = snapshot(instance);
            FailingDisk disk(step, std::errc(error));
            auto task = makeShared<UpdateTask>(staged, instance + QStringLiteral("/minecraft"),
                                               QStringList{QStringLiteral("mods/a-1.0.jar")});
            InstanceStaging staging(&list, task, &fixture.global());
            staging.setBackoffUnit(std::chrono::milliseconds(1));
            TaskEndRecorder ends(&staging);
            staging.start();
            QTRY_VERIFY(ends.ended());

            const QString at = QStringLiteral("failing step %1").arg(step);
            if (!disk.failed() || arrives) {
                QVERIFY2(ends.events == TaskEndRecorder::endedWith("succeeded"), qPrintable(at));
                QVERIFY2(snapshot(instance) == after, qPrintable(at));
            } else {
                QVERIFY2(ends.events == TaskEndRecorder::endedWith("failed"), qPrintable(at));
                QVERIFY2(staging.failReason().startsWith(QLatin1String("Not enough room on ")), qPrintable(staging.failReason()));
                QVERIFY2(staging.failReason().contains(instance), qPrintable(staging.failReason()));
                QVERIFY2(snapshot(instance) == before, qPrintable(at));
            }
            QVERIFY2(!QFileInfo::exists(root + QStringLiteral("/.tmp")), qPrintable(at));
            if (!disk.failed())
                break;
        }
    }

    // Links the user made in the instance lead to folders the instance does not own: the
    // update writes nothing through them and removes nothing behind them.
    void linksInTheInstanceAreNotWrittenThrough_data()
    {
        QTest::addColumn<QString>("link");   // in the instance, to the same name in a shared folder
        QTest::addColumn<QString>("stagedFile");
        QTest::addColumn<QString>("removal"); // below the game folder
        QTest::addColumn<QString>("failure"); // empty: the update arrives
        QTest::newRow("folder link on the way of a staged file")
            << "minecraft/resourcepacks" << "minecraft/resourcepacks/pack.zip" << QString()
            << "minecraft/resourcepacks is a link";
        QTest::newRow("link at the place of a staged file")
            << "minecraft/options.txt" << "minecraft/options.txt" << QString() << QString();
        QTest::newRow("removal behind a folder link")
            << "minecraft/resourcepacks" << "minecraft/mods/a-2.0.jar" << "resourcepacks/mine.zip" << QString();
    }

    void linksInTheInstanceAreNotWrittenThrough()
    {
        QFETCH(QString, link);
        QFETCH(QString, stagedFile);
        QFETCH(QString, removal);
        QFETCH(QString, failure);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        InstanceList list(&fixture.global(), {fixture.path(QStringLiteral("instances"))});
        const QString root = list.instanceRoots().first();
        const QString instance = root + QStringLiteral("/pack");
        const QString shared = fixture.path(QStringLiteral("shared"));
        QVERIFY(writeAll(instance, installed));
        QVERIFY(TestFiles::write(shared + QStringLiteral("/options.txt"), "shared options"));
        QVERIFY(TestFiles::write(shared + QStringLiteral("/resourcepacks/mine.zip"), "shared pack"));
        QFile::remove(instance + QLatin1Char('/') + link);
        QVERIFY(QFile::link(shared + QLatin1Char('/') + QFileInfo(link).fileName(), instance + QLatin1Char('/') + link));
        const Tree sharedBefore = snapshot(shared);
        const Tree before = snapshot(instance);
        list.reloadInstances();

        auto task = makeShared<UpdateTask>(Files{{stagedFile, "from the pack"}}, instance + QStringLiteral("/minecraft"),
                                           removal.isEmpty() ? QStringList{} : QStringList{removal});
        InstanceStaging staging(&list, task, &fixture.global());
        staging.setBackoffUnit(std::chrono::milliseconds(1));
        TaskEndRecorder ends(&staging);
        staging.start();
        QTRY_VERIFY(ends.ended());

        QCOMPARE(snapshot(shared), sharedBefore);
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/.tmp")));
        const QFileInfo placed(instance + QLatin1Char('/') + stagedFile);
        if (!failure.isEmpty()) {
            QCOMPARE(ends.events, TaskEndRecorder::endedWith("failed"));
            QVERIFY2(staging.failReason().contains(failure), qPrintable(staging.failReason()));
            QCOMPARE(snapshot(instance), before);
            return;
        }
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("succeeded"));
        QVERIFY(!placed.isSymLink());
        QCOMPARE(TestFiles::read(placed.filePath()), QByteArray("from the pack"));
        QCOMPARE(staging.warningList().isEmpty(), removal.isEmpty());
    }
};

QTEST_GUILESS_MAIN(InstanceCommitTest)
#include "InstanceCommitTest.moc"
