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
                        QStringList{QString::number(step), instance, staging} + removals);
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
