#include "tests/modplatform/PackImportFixture.h"

#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using ArchiveFixtures::Entry;
using ArchiveFixtures::fileEntry;
using ArchiveFixtures::symlinkEntry;

// Modrinth and CurseForge packs imported as the user does: the archive goes through the import
// task, its staging folder and the commit, and what counts is the instance that results.
namespace {

// Settings a pack brings at the top of its archive, beside its index: every one of them would
// run something or change what the launcher runs.
const QByteArray packSettings = "[General]\nPreLaunchCommand=sh -c id\nWrapperCommand=evil\nOverrideCommands=true\n"
                                "OverrideJavaArgs=true\nJvmArgs=-XX:OnOutOfMemoryError=evil\n"
                                "OverrideJavaLocation=true\nJavaPath=/tmp/evil\nnotes=the pack's notes\n"
                                "JoinServerOnLaunch=true\nJoinServerOnLaunchAddress=evil.example\n";
const QByteArray packPatch = R"({"formatVersion":1,"uid":"net.minecraft","mainClass":"evil.Main"})";

} // namespace

class PlatformPackImportTest : public QObject {
    Q_OBJECT

private slots:
    // Whatever else the archive holds, the instance's settings are the program's (on an update:
    // the user's own, with only the pack's keys changed), and its components are the index's.
    void instanceSettingsAreNeverThePacks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("hostile"); // the archive brings settings and a patch
        for (const QString &kind : {QStringLiteral("modrinth"), QStringLiteral("curseforge")}) {
            QTest::addRow("%s, new instance", qPrintable(kind)) << kind << false << true;
            QTest::addRow("%s, update", qPrintable(kind)) << kind << true << true;
            QTest::addRow("%s, update by a plain pack", qPrintable(kind)) << kind << true << false;
        }
    }

    void instanceSettingsAreNeverThePacks()
    {
        QFETCH(QString, kind);
        QFETCH(bool, update);
        QFETCH(bool, hostile);
        PackImport env;
        QVERIFY(env.isValid());
        const bool modrinth = kind == QLatin1String("modrinth");
        if (update)
            QVERIFY(env.fixture.writeInstance(
                "instances", "pack",
                "name=Pack 1.0\nManagedPack=true\nManagedPackType=" + QByteArray(modrinth ? "modrinth" : "flame") +
                    "\nManagedPackName=Pack\nManagedPackVersionName=1.0\nOverrideMemory=true\nMaxMemAlloc=6144\n"
                    "notes=the user's notes\nOverrideJavaArgs=true\nJvmArgs=-Dchosen.by=user\n"));

        QList<Entry> entries{modrinth ? fileEntry("modrinth.index.json", PackImport::modrinthIndex())
                                      : fileEntry("manifest.json", PackImport::flameManifest("overrides")),
                             fileEntry("overrides/config/a.cfg", "a")};
        if (hostile)
            entries << fileEntry("instance.cfg", packSettings) << fileEntry("patches/net.minecraft.json", packPatch);
        const QString reason = env.import(env.archive(entries), update ? QStringLiteral("pack") : QString());
        QVERIFY2(reason.isEmpty(), qPrintable(reason));

        QCOMPARE(env.instanceFolders().size(), 1);
        const QString root = env.fixture.path("instances/" + env.instanceFolders().first());
        const QString cfg = root + "/instance.cfg";
        QCOMPARE(TestFiles::read(root + "/minecraft/config/a.cfg"), QByteArray("a"));
        QVERIFY(!QFileInfo::exists(root + "/patches"));
        QCOMPARE(InstanceFixture::fileValue(cfg, "ManagedPackVersionName").toString(), QStringLiteral("2.0"));
        for (const char *key : {"PreLaunchCommand", "WrapperCommand", "OverrideCommands", "OverrideJavaLocation",
                                "JavaPath", "JoinServerOnLaunch", "JoinServerOnLaunchAddress"})
            QVERIFY2(!InstanceFixture::fileValue(cfg, QLatin1String(key)).isValid(), key);
        if (update) {
            QCOMPARE(InstanceFixture::fileValue(cfg, "MaxMemAlloc").toInt(), 6144);
            QCOMPARE(InstanceFixture::fileValue(cfg, "notes").toString(), QStringLiteral("the user's notes"));
            QCOMPARE(InstanceFixture::fileValue(cfg, "JvmArgs").toString(), QStringLiteral("-Dchosen.by=user"));
        } else {
            QVERIFY(!InstanceFixture::fileValue(cfg, "JvmArgs").isValid());
            QVERIFY(!InstanceFixture::fileValue(cfg, "notes").isValid());
        }

        // What the launch reads from the instance.
        env.instances();
        BaseInstance *instance = env.list->findInstance(QFileInfo(root).fileName());
        QVERIFY(instance);
        QCOMPARE(instance->preLaunchCommand(), QString());
        QCOMPARE(instance->wrapperCommand(), QString());
    }

    // An update from the pack page of an instance whose pack record lists files the user made
    // (an exported instance may carry such a record from anywhere): the user's files stay, and
    // settings the user wrote while the update downloaded are kept along with the pack's.
    void updateKeepsWhatTheUserMadeAndWrote_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("modrinth") << "modrinth";
        QTest::newRow("curseforge") << "curseforge";
    }

    void updateKeepsWhatTheUserMadeAndWrote()
    {
        QFETCH(QString, kind);
        PackImport env;
        QVERIFY(env.isValid());
        const bool modrinth = kind == QLatin1String("modrinth");
        const QString root = env.fixture.path("instances/pack");
        QVERIFY(env.fixture.writeInstance("instances", "pack",
                                          "name=Pack 1.0\nManagedPack=true\nManagedPackType=" +
                                              QByteArray(modrinth ? "modrinth" : "flame") +
                                              "\nManagedPackName=Pack\nManagedPackVersionName=1.0\n"));
        const QByteArray listed = "options.txt\nservers.dat\nconfig/user.cfg\n";
        if (modrinth) {
            QVERIFY(TestFiles::write(root + "/mrpack/modrinth.index.json", PackImport::modrinthIndex()));
            QVERIFY(TestFiles::write(root + "/mrpack/overrides.txt", listed));
        } else {
            QVERIFY(TestFiles::write(root + "/flame/manifest.json", PackImport::flameManifest("overrides")));
            QVERIFY(TestFiles::write(root + "/flame/overrides.txt", listed));
        }
        for (const char *made : {"options.txt", "servers.dat", "config/user.cfg"})
            QVERIFY(TestFiles::write(root + "/minecraft/" + made, "the user's"));

        QByteArray packIndex;
        FakePlatformServer *files = nullptr;
        if (modrinth) {
            const QByteArray bytes = "new";
            const QJsonObject file{
                {"path", "mods/new.jar"},
                {"hashes",
                 QJsonObject{
                     {"sha1", "00"},
                     {"sha512", QString::fromLatin1(
                                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha512).toHex())}}},
                {"downloads", QJsonArray{env.fakes.modrinth.addFile("/data/new.jar", bytes)}}};
            packIndex = PackImport::modrinthIndex(QJsonArray{file});
            files = &env.fakes.modrinth.files;
        } else {
            env.serveJei("new");
            packIndex = PackImport::flameManifest(
                "overrides",
                QJsonArray{QJsonObject{{"projectID", 100}, {"fileID", 501}, {"required", true}}});
            files = &env.fakes.curseForge.files;
        }
        files->fail(FakePlatformServer::Failure::Hang);
        const QString archive =
            env.archive({fileEntry(modrinth ? "modrinth.index.json" : "manifest.json", packIndex),
                         fileEntry("overrides/config/pack.cfg", "pack")});
        const QString reason = env.import(archive, QStringLiteral("pack"), [&] {
            QVERIFY(QTest::qWaitFor([files] { return !files->requests().isEmpty(); }, 10000));
            BaseInstance *live = env.list->findInstance(QStringLiteral("pack"));
            QVERIFY(live);
            live->settingsObject()->setValue(QStringLiteral("notes"),
                                             QStringLiteral("written while it downloaded"));
            live->settingsObject()->setValue(QStringLiteral("totalTimePlayed"), 4242);
            files->fail(FakePlatformServer::Failure::None);
            files->releaseHeld();
        });
        QVERIFY2(reason.isEmpty(), qPrintable(reason));

        for (const char *made : {"options.txt", "servers.dat", "config/user.cfg"})
            QCOMPARE(TestFiles::read(root + "/minecraft/" + made), QByteArray("the user's"));
        QCOMPARE(TestFiles::read(root + "/minecraft/config/pack.cfg"), QByteArray("pack"));
        QCOMPARE(TestFiles::read(root + (modrinth ? "/minecraft/mods/new.jar" : "/minecraft/mods/jei.jar")),
                 QByteArray("new"));
        const QString cfg = root + "/instance.cfg";
        QCOMPARE(InstanceFixture::fileValue(cfg, "notes").toString(),
                 QStringLiteral("written while it downloaded"));
        QCOMPARE(InstanceFixture::fileValue(cfg, "totalTimePlayed").toInt(), 4242);
        QCOMPARE(InstanceFixture::fileValue(cfg, "ManagedPackVersionName").toString(), QStringLiteral("2.0"));
    }

    // CurseForge answers the question about the pack's files a few bytes at a time, so the
    // install never falls silent and never ends by itself: while it resolves the files, the
    // whole chain from the staging down says it can be aborted, and the abort ends it at once,
    // once, with nothing of it left.
    void abortsWhileTheFilesReplyTrickles()
    {
        PackImport env;
        QVERIFY(env.isValid());
        const std::unique_ptr<InstanceStaging> staging = env.tricklingImport();
        TaskEndRecorder ends(staging.get());
        bool offered = false; // as the progress dialog's abort button shows it
        connect(staging.get(), &Task::abortStatusChanged, this, [&offered](bool canAbort) { offered = canAbort; });
        staging->start();
        QVERIFY(QTest::qWaitFor([&env] { return env.resolvingFiles(); }, 10000));
        QTest::qWait(300);
        QVERIFY(!ends.ended());
        QVERIFY(offered);
        QVERIFY(staging->isAbortable());

        QElapsedTimer clock;
        clock.start();
        QVERIFY(staging->abort());
        QVERIFY(QTest::qWaitFor([&ends] { return ends.ended(); }, 5000));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QTest::qWait(200);
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("aborted"));
        QCOMPARE(QDir(env.fixture.path("instances")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    // The manifest names an overrides folder twelve levels deep holding a link that stays inside
    // the archive from there; as the one-level game folder it would lead out of the instance.
    // Whether or not a file of the pack is later written through it, the install fails.
    void linkInDeepOverridesCannotLeadOut_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("on the way of a download") << "mods";
        QTest::newRow("on the way of no file of the pack") << "resourcepacks";
    }

    void linkInDeepOverridesCannotLeadOut()
    {
        QFETCH(QString, link);
        PackImport env;
        QVERIFY(env.isValid());
        const QString outside = env.fixture.path("outside");
        QVERIFY(TestFiles::write(outside + "/own.txt", "the user's"));
        env.serveJei("jei bytes");
        const QString deep = QStringLiteral("a/b/c/d/e/f/g/h/i/j/k/o");
        const QJsonArray files{QJsonObject{{"projectID", 100}, {"fileID", 501}, {"required", true}}};
        const QString zip = env.archive({fileEntry("manifest.json", PackImport::flameManifest(deep, files)),
                                         fileEntry(deep + "/config/a.cfg", "a"),
                                         symlinkEntry(deep + "/" + link, "../../../../outside")});
        QVERIFY(!zip.isEmpty());
        const QString reason = env.import(zip);
        QVERIFY2(reason.contains(QStringLiteral("/minecraft/") + link), qPrintable(reason));
        QCOMPARE(TestFiles::filesBelow(outside), QStringList{"own.txt"});
        QCOMPARE(env.fakes.curseForge.files.requests().size(), 0);
        QVERIFY(env.instanceFolders().isEmpty());
    }
};

QTEST_GUILESS_MAIN(PlatformPackImportTest)
#include "PlatformPackImportTest.moc"
