/*
 * Checks how an instance folder is copied into a staging folder: what is left out, what is linked,
 * cloned or rewritten, and how failure and abort are reported. A test first calls makeSource,
 * which builds the source tree and an empty staging folder, then usually runCopy, which drives one
 * task to its end and hands back its failure reason as text. The two abort tests drive the task
 * themselves, because they must step in between its start and its end. Checks read the files on
 * disk afterwards, on the source side too where a link could carry a write back into it.
 */
#include "minecraft/instances/tasks/InstanceCopyTask.h"

#include "core/files/FileClone.h"
#include "core/text/Json.h"
#include "minecraft/MinecraftInstance.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/PoolBlocker.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

// Lets QVariant hold the options, which the "options" test data column and QFETCH need.
Q_DECLARE_METATYPE(InstanceCopyOptions)

namespace {

// A source whose game folder follows the game's rule ("minecraft", else ".minecraft").
class SourceInstance : public TestInstance {
public:
    using TestInstance::TestInstance;
    QString gameFolder() const override { return MinecraftInstance::gameFolderIn(instanceRoot()); }
};

// Paths relative to the instance root; makeSource writes each path as the file's own contents.
// Some entries are there to probe the name filters: "MODS" for case, "mods_old" for a missing
// anchor, "server-resource-packs" for a name close to "resourcepacks". "mods" and "MODS" side by
// side need a file system that tells case apart. Adding an entry changes the expected file counts,
// which are computed from this list's size.
const QStringList fixtureFiles = {
    QStringLiteral("minecraft/mods/x.jar"),
    QStringLiteral("minecraft/MODS/caps.jar"),
    QStringLiteral("minecraft/mods_old/z.jar"),
    QStringLiteral(".minecraft/config/y.toml"),
    QStringLiteral("minecraft/saves/world/level.dat"),
    QStringLiteral("minecraft/options.txt"),
    QStringLiteral("minecraft/resourcepacks/r.zip"),
    QStringLiteral("minecraft/texturepacks/t.zip"),
    QStringLiteral("minecraft/shaderpacks/s.zip"),
    QStringLiteral("minecraft/servers.dat"),
    QStringLiteral("minecraft/servers.dat_old"),
    QStringLiteral("minecraft/server-resource-packs/p.zip"),
    QStringLiteral("minecraft/coremods/c.jar"),
    QStringLiteral("minecraft/screenshots/a.png"),
    QStringLiteral("minecraft/logs/latest.log"),
};

// True for symbolic links only. A hard link looks like a plain file here, and a path that does not
// exist gives false, so this does not prove that a file is there.
bool isLink(const QString &path)
{
    return QFileInfo(path).isSymLink();
}

} // namespace

class InstanceCopyTaskTest : public QObject {
    Q_OBJECT

    std::unique_ptr<InstanceFixture> m_fixture;
    std::unique_ptr<SourceInstance> m_source;
    QString m_destination;

    // The source instance "src" with the fixture tree and a staging folder for the copy.
    void makeSource(const QStringList &files = fixtureFiles)
    {
        m_fixture = std::make_unique<InstanceFixture>();
        QVERIFY(m_fixture->isValid());
        // The values are picked for later checks: name and iconKey must be replaced in the copy,
        // PreLaunchCommand must carry over, and the two play time keys must stay or go with
        // keepPlayTime. No uuid is written here.
        QVERIFY(m_fixture->writeInstance(QStringLiteral("instances"), QStringLiteral("src"),
                                         "name=Source\ntotalTimePlayed=100\nlastTimePlayed=5\n"
                                         "PreLaunchCommand=echo hi\niconKey=flame\n"));
        const QString root = m_fixture->instanceRoot(QStringLiteral("instances"), QStringLiteral("src"));
        for (const QString &file : files)
            QVERIFY(TestFiles::write(root + QLatin1Char('/') + file, file.toUtf8()));
        m_source = std::make_unique<SourceInstance>(&m_fixture->global(), m_fixture->openSettings(root), root);
        m_destination = m_fixture->path(QStringLiteral("instances/.tmp/copy"));
        QVERIFY(QDir().mkpath(m_destination));
    }

    // Runs a copy to its end; the task's failure reason, empty on success.
    QString runCopy(const InstanceCopyOptions &options)
    {
        // The options are fixed at construction; staging path, settings, name and icon are set
        // before start. "Copy" and "grass" differ from the source's "Source" and "flame", so a
        // value that was merely copied is noticed.
        InstanceCopyTask task(m_source.get(), options);
        task.setStagingPath(m_destination);
        task.setGlobalSettings(&m_fixture->global());
        task.setModifiedName(QStringLiteral("Copy"));
        task.setIconKey(QStringLiteral("grass"));
        // Attached before start, so that an early end is not missed.
        TaskEndRecorder ends(&task);
        task.start();
        // qWaitFor keeps the event loop running for up to 10 seconds, so signals queued from a
        // worker can arrive. A timeout comes back as text like any other failure, which also makes
        // tests that expect a certain reason fail.
        if (!QTest::qWaitFor([&ends] { return ends.ended(); }, 10000))
            return QStringLiteral("timed out");
        // Checked once the task has ended: by then it must no longer offer to be aborted.
        if (task.isAbortable())
            return QStringLiteral("the copy task offered an abort button");
        return task.wasSuccessful() ? QString() : task.failReason();
    }

    // Reads the copy's instance.cfg from disk, not from the task. The tests take an invalid result
    // to mean that the key is absent.
    QVariant copiedValue(const QString &key) const
    {
        return InstanceFixture::fileValue(m_destination + QStringLiteral("/instance.cfg"), key);
    }
    QString sourceRoot() const { return m_source->instanceRoot(); }

private slots:
    // Each row gives the options, the files that must be missing, and one file that must survive.
    // The survivor is chosen to show that a filter does not reach too far.
    void copyLeavesOutWhatIsUnchecked_data()
    {
        QTest::addColumn<InstanceCopyOptions>("options");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QString>("present");

        // Starts from the default options and applies one change, so a row differs from a full
        // copy in a single setting.
        const auto with = [](auto change) {
            InstanceCopyOptions options;
            change(options);
            return options;
        };
        // The defaults leave nothing out: 15 fixture files plus instance.cfg make 16.
        QTest::newRow("everything") << InstanceCopyOptions() << QStringList() << QStringLiteral("instance.cfg");
        QTest::newRow("no saves") << with([](auto &o) { o.copySaves = false; })
                                  << QStringList{QStringLiteral("minecraft/saves/world/level.dat")}
                                  << QStringLiteral("minecraft/mods/x.jar");
        QTest::newRow("no options") << with([](auto &o) { o.copyGameOptions = false; })
                                    << QStringList{QStringLiteral("minecraft/options.txt")}
                                    << QStringLiteral("minecraft/saves/world/level.dat");
        // One option covers both pack folders. "server-resource-packs" must stay, and the count
        // check guards that: 16 - 2 = 14 files, one fewer if p.zip went as well.
        QTest::newRow("no resource packs")
            << with([](auto &o) { o.copyResourcePacks = false; })
            << QStringList{QStringLiteral("minecraft/resourcepacks/r.zip"), QStringLiteral("minecraft/texturepacks/t.zip")}
            << QStringLiteral("minecraft/shaderpacks/s.zip");
        QTest::newRow("no shader packs") << with([](auto &o) { o.copyShaderPacks = false; })
                                         << QStringList{QStringLiteral("minecraft/shaderpacks/s.zip")}
                                         << QStringLiteral("minecraft/resourcepacks/r.zip");
        QTest::newRow("no servers") << with([](auto &o) { o.copyServers = false; })
                                    << QStringList{QStringLiteral("minecraft/servers.dat"),
                                                   QStringLiteral("minecraft/servers.dat_old"),
                                                   QStringLiteral("minecraft/server-resource-packs/p.zip")}
                                    << QStringLiteral("minecraft/options.txt");
        // The pattern is unanchored and ignores case, and stands for either game folder.
        QTest::newRow("no mods") << with([](auto &o) { o.copyMods = false; })
                                 << QStringList{QStringLiteral("minecraft/mods/x.jar"), QStringLiteral("minecraft/MODS/caps.jar"),
                                                QStringLiteral("minecraft/mods_old/z.jar"),
                                                QStringLiteral(".minecraft/config/y.toml"),
                                                QStringLiteral("minecraft/coremods/c.jar")}
                                 << QStringLiteral("minecraft/logs/latest.log");
        QTest::newRow("no screenshots") << with([](auto &o) { o.copyScreenshots = false; })
                                        << QStringList{QStringLiteral("minecraft/screenshots/a.png")}
                                        << QStringLiteral("minecraft/logs/latest.log");
        // With useHardLinks set but linkRecursively not, the full set of files is still expected.
        QTest::newRow("hard links need recursion")
            << with([](auto &o) { o.useHardLinks = true; }) << QStringList() << QStringLiteral("minecraft/mods/x.jar");
    }

    void copyLeavesOutWhatIsUnchecked()
    {
        QFETCH(InstanceCopyOptions, options);
        QFETCH(QStringList, absent);
        QFETCH(QString, present);
        // Runs again for each data row, so a row gets a newly made fixture and source.
        makeSource();
        const QString failure = runCopy(options);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        const QStringList copied = TestFiles::filesBelow(m_destination);
        for (const QString &file : absent)
            QVERIFY2(!copied.contains(file), qPrintable(file));
        QVERIFY(copied.contains(present));
        // The 1 is instance.cfg. The count catches losses and extras that a row does not name: "no
        // mods" lists five absent files, so 15 + 1 - 5 = 11 must remain.
        QCOMPARE(copied.size(), fixtureFiles.size() + 1 - absent.size());
        // Also holds in the "no mods" row, where the file is missing, since a missing path is not
        // a link.
        QVERIFY(!isLink(m_destination + QStringLiteral("/minecraft/mods/x.jar")));
        // No row leaves out the logs, so this file can serve as the check of contents throughout.
        QCOMPARE(TestFiles::read(m_destination + QStringLiteral("/minecraft/logs/latest.log")),
                 QByteArray("minecraft/logs/latest.log"));
        // Copied settings, with an identity of its own.
        QCOMPARE(copiedValue(QStringLiteral("name")).toString(), QStringLiteral("Copy"));
        QCOMPARE(copiedValue(QStringLiteral("iconKey")).toString(), QStringLiteral("grass"));
        QCOMPARE(copiedValue(QStringLiteral("PreLaunchCommand")).toString(), QStringLiteral("echo hi"));
        QVERIFY(!copiedValue(QStringLiteral("uuid")).toString().isEmpty());
        // Play time is kept by default; playTimeIsResetUnlessKept covers the other case.
        QCOMPARE(copiedValue(QStringLiteral("totalTimePlayed")).toInt(), 100);
        // The list of allowed link targets belongs to symbolic link copies, so a plain copy must
        // not gain one.
        QVERIFY(!QFileInfo::exists(m_destination + QStringLiteral("/minecraft/allowed_symlinks.txt")));
    }

    void playTimeIsResetUnlessKept()
    {
        makeSource();
        InstanceCopyOptions options;
        options.keepPlayTime = false;
        const QString failure = runCopy(options);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // A reset removes the keys; a stored 0 would still be valid and fail here.
        QVERIFY(!copiedValue(QStringLiteral("totalTimePlayed")).isValid());
        QVERIFY(!copiedValue(QStringLiteral("lastTimePlayed")).isValid());
        // The reset must touch the copy's settings and leave the source's 100 alone.
        QCOMPARE(InstanceFixture::fileValue(sourceRoot() + QStringLiteral("/instance.cfg"), QStringLiteral("totalTimePlayed")).toInt(), 100);
    }

    void symbolicLinksRecursively()
    {
        makeSource();
        // A list without a final line break, which the copy's own list must keep.
        QVERIFY(TestFiles::write(sourceRoot() + QStringLiteral("/minecraft/allowed_symlinks.txt"), "/old/world"));
        InstanceCopyOptions options;
        options.useSymLinks = true;
        options.linkRecursively = true;
        // Filters apply to recursive linking too, because files are then linked one by one and can
        // be skipped one by one.
        options.copyScreenshots = false;
        const QString failure = runCopy(options);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        QVERIFY(isLink(m_destination + QStringLiteral("/minecraft/mods/x.jar")));
        // Recursive linking makes real folders and links the files in them, so a new file in the
        // copy's game folder does not land in the source.
        QVERIFY(!QFileInfo(m_destination + QStringLiteral("/minecraft")).isSymLink());
        QVERIFY(!QFileInfo::exists(m_destination + QStringLiteral("/minecraft/screenshots/a.png")));
        // "instance.cfg" is never linked: the copy's holds only its own identity.
        QVERIFY(!isLink(m_destination + QStringLiteral("/instance.cfg")));
        QVERIFY(!copiedValue(QStringLiteral("PreLaunchCommand")).isValid());
        QCOMPARE(copiedValue(QStringLiteral("name")).toString(), QStringLiteral("Copy"));
        // The setting holds a JSON list of instance ids, here the id of the source's folder,
        // "src".
        QCOMPARE(Json::parseStringList(copiedValue(QStringLiteral("linkedInstances")).toString()),
                 QStringList{QStringLiteral("src")});

        const QString allowed = m_destination + QStringLiteral("/minecraft/allowed_symlinks.txt");
        // This file must be a real one: appending to it through a link would change the source's
        // list, which the last check of this test compares with its old bytes.
        QVERIFY(!isLink(allowed));
        // The old text lacks a final line break, so one is put in before the new entry. Without it
        // the two paths would run together into a single line.
        QCOMPARE(TestFiles::read(allowed), "/old/world\n" + m_source->gameFolder().toUtf8() + "\n");
        QCOMPARE(TestFiles::read(sourceRoot() + QStringLiteral("/minecraft/allowed_symlinks.txt")), QByteArray("/old/world"));
    }

    void symbolicLinksOfTopLevelEntries()
    {
        makeSource();
        InstanceCopyOptions options;
        // linkRecursively stays unset, so whole top-level entries are linked instead of single
        // files.
        options.useSymLinks = true;
        options.copyMods = false; // names inside the game folder, which is linked whole
        const QString failure = runCopy(options);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        QVERIFY(isLink(m_destination + QStringLiteral("/minecraft")));
        QVERIFY(isLink(m_destination + QStringLiteral("/.minecraft")));
        // The file is reached through the folder link, so it is present although copyMods is off.
        QVERIFY(QFileInfo::exists(m_destination + QStringLiteral("/minecraft/mods/x.jar")));
        QVERIFY(!isLink(m_destination + QStringLiteral("/instance.cfg")));
        // The source's game folder is reached through the link and must stay untouched.
        QVERIFY(!QFileInfo::exists(sourceRoot() + QStringLiteral("/minecraft/allowed_symlinks.txt")));
    }

    void hardLinks()
    {
        makeSource();
        InstanceCopyOptions options;
        options.useHardLinks = true;
        options.linkRecursively = true;
        const QString failure = runCopy(options);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        const QString copied = m_destination + QStringLiteral("/minecraft/mods/x.jar");
        // stat follows symbolic links, so this rules them out before the link count is read.
        QVERIFY(!isLink(copied));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(copied).constData(), &info), 0);
        // Two names for one file: the source's and the copy's. A plain copy would give 1.
        QCOMPARE(int(info.st_nlink), 2);
        // Hard links leave no trace in the settings or the allowed list; both are kept for
        // symbolic links.
        QVERIFY(!copiedValue(QStringLiteral("linkedInstances")).isValid());
        QVERIFY(!QFileInfo::exists(m_destination + QStringLiteral("/minecraft/allowed_symlinks.txt")));
    }

    void savesAreCopiedWhenNotLinked()
    {
        makeSource();
        InstanceCopyOptions options;
        options.useSymLinks = true;
        options.linkRecursively = true;
        options.dontLinkSaves = true;
        const QString failure = runCopy(options);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        const QString world = m_destination + QStringLiteral("/minecraft/saves/world/level.dat");
        QVERIFY(QFileInfo(world).isFile());
        // isFile follows links and would accept a linked world, so the link check is needed as
        // well.
        QVERIFY(!isLink(world));
        QVERIFY(isLink(m_destination + QStringLiteral("/minecraft/mods/x.jar")));
        // A world played in the copy must not change the source's.
        QVERIFY(TestFiles::write(world, "changed"));
        QCOMPARE(TestFiles::read(sourceRoot() + QStringLiteral("/minecraft/saves/world/level.dat")),
                 QByteArray("minecraft/saves/world/level.dat"));
    }

    void cloneWhereTheFileSystemCan()
    {
        makeSource();
        std::error_code error;
        const QString probe = m_fixture->path(QStringLiteral("probe"));
        QVERIFY(TestFiles::write(probe, "x"));
        // Tries a real clone inside the fixture's folder, since support depends on the file system
        // the test happens to run on. The result decides which outcome is expected below.
        const bool canClone = FS::cloneFile(probe, probe + QStringLiteral(".clone"), error);

        InstanceCopyOptions options;
        options.useClone = true;
        const QString failure = runCopy(options);
        if (!canClone) {
            // There is no quiet fallback to a plain copy: where cloning is not possible, the task
            // must fail.
            QCOMPARE(failure, QStringLiteral("Instance folder copy failed."));
            return;
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(TestFiles::filesBelow(m_destination).size(), fixtureFiles.size() + 1);
    }

    void failedCopyReportsFailure()
    {
        makeSource();
        // The staging folder is a file: nothing can be written below it.
        QVERIFY(QDir(m_destination).removeRecursively());
        QVERIFY(TestFiles::write(m_destination, "in the way"));
        QCOMPARE(runCopy(InstanceCopyOptions()), QStringLiteral("Instance folder copy failed."));
    }

    void abortBeforeTheWorkerRuns()
    {
        makeSource();
        // Created before start and released after the abort, so the abort comes while the worker
        // is still held back.
        PoolBlocker blocker;
        InstanceCopyTask task(m_source.get(), InstanceCopyOptions());
        task.setStagingPath(m_destination);
        TaskEndRecorder ends(&task);
        task.start();
        QVERIFY(task.abort());
        blocker.release();
        QTRY_VERIFY(ends.ended());
        // One end only, reported as a failure; the abort shows in the reason text, which differs
        // from that of a failed copy.
        QCOMPARE(ends.events, TaskEndRecorder::endedWith(QStringLiteral("failed")));
        QCOMPARE(task.failReason(), QStringLiteral("Instance folder copy has been aborted."));
        QVERIFY(TestFiles::filesBelow(m_destination).isEmpty());
        // A task that has already ended refuses an abort.
        QVERIFY(!task.abort());
    }

    void abortMidCopyStopsTheWorker()
    {
        // Enough files that the copy is likely still running when the abort arrives.
        QStringList many;
        for (int i = 0; i < 3000; ++i)
            many << QStringLiteral("minecraft/saves/w/region/r.%1.mca").arg(i);
        makeSource(many);
        InstanceCopyTask task(m_source.get(), InstanceCopyOptions());
        task.setStagingPath(m_destination);
        TaskEndRecorder ends(&task);
        // Whoever removes the staging folder on failure (the staging wrapper) must find the
        // worker done, or it would write into a folder that is being removed.
        connect(&task, &Task::failed, this, [this] { QVERIFY(QDir(m_destination).removeRecursively()); });
        QSignalSpy progress(&task, &Task::progress);
        task.start();
        // Waits until the reported progress is above 0, so the abort hits a worker that has begun
        // copying.
        QTRY_VERIFY(!progress.isEmpty() && progress.last().at(0).toLongLong() > 0);
        // A refused abort means the copy won the race; that says nothing about aborting, so the
        // test is skipped and not failed.
        if (!task.abort())
            QSKIP("the copy ended before it could be aborted");
        QTRY_VERIFY(ends.ended());
        QCOMPARE(ends.events, TaskEndRecorder::endedWith(QStringLiteral("failed")));
        QCOMPARE(task.failReason(), QStringLiteral("Instance folder copy has been aborted."));
        // The folder was removed when the task reported failure. A worker still writing at that
        // point could bring it back or keep the removal from succeeding.
        QVERIFY(!QFileInfo::exists(m_destination));
        const qint64 total = task.progressTotal();
        // 3000 region files plus instance.cfg make 3001. The current value must stay below that,
        // which shows the worker stopped early.
        QCOMPARE(total, qint64(many.size() + 1));
        QVERIFY(task.progressCurrent() < total);
    }
};


// Provides a main with a QCoreApplication, whose event loop the waits rely on, and needs no
// display. The .moc include below is required because a Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(InstanceCopyTaskTest)
#include "InstanceCopyTaskTest.moc"
