#include "modplatform/modpacks/PlatformPackHandOver.h"

#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/discovery/InstanceFactory.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstanceImportTask.h"
#include "minecraft/instances/tasks/InstanceStaging.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/ScriptedInstancePrompter.h"
#include "tests/modplatform/fakes/PlatformFakes.h"
#include "tests/modplatform/fakes/ScriptedModpackPrompter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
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

struct PackImport {
    InstanceFixture fixture;
    QNetworkAccessManager network;
    PlatformFakes fakes;
    ScriptedModpackPrompter prompter;
    ScriptedInstancePrompter instancePrompter;
    std::unique_ptr<InstanceList> list;
    std::unique_ptr<PlatformPackHandOver> handOver;

    PackImport()
    {
        TestHttpServer::trustCertificate();
        fixture.services().settings = &fixture.global();
        fixture.services().networkManager = &network;
        fakes.install(fixture.services());
        fakes.curseForge.addMod(FakeCurseForge::mod(100, QStringLiteral("jei"), QStringLiteral("JEI")));
        InstanceFactory::setGameCreator(
            [](SettingsObject *global, std::unique_ptr<SettingsObject> settings, const QString &root) {
                return std::unique_ptr<BaseInstance>(std::make_unique<MinecraftInstance>(global, std::move(settings), root));
            });
    }

    ~PackImport()
    {
        ModpackHandOver::install(nullptr);
        InstanceFactory::setGameCreator({});
        for (int round = 0; round < 4; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool isValid() const { return fixture.isValid() && fakes.isListening(); }

    // The instance list as it is on disk now, with the platform installers handed to imports.
    InstanceList &instances()
    {
        ModpackHandOver::install(nullptr);
        handOver.reset();
        list = std::make_unique<InstanceList>(&fixture.global(), QStringList{QStringLiteral("instances")});
        list->reloadInstances();
        handOver = std::make_unique<PlatformPackHandOver>(list.get());
        ModpackHandOver::install(handOver.get());
        return *list;
    }

    QString archive(const QList<Entry> &entries)
    {
        const QString path = fixture.path(QStringLiteral("downloads/pack.zip"));
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        return ArchiveFixtures::makeArchive(path, entries) ? path : QString();
    }

    // Imports the archive through the staging, as the new-instance dialog or the managed-pack
    // page does (replacing: the id of the instance the update is for); the failure reason, empty
    // on success.
    QString import(const QString &archivePath, const QString &replacing = QString())
    {
        auto extra = std::make_shared<QMap<QString, QString>>();
        extra->insert(QStringLiteral("pack_id"), QStringLiteral("1234"));
        extra->insert(QStringLiteral("pack_version_id"), QStringLiteral("5678"));
        if (!replacing.isEmpty())
            extra->insert(QStringLiteral("original_instance_id"), replacing);
        auto task = makeShared<InstanceImportTask>(QUrl::fromLocalFile(archivePath), true, nullptr, extra);
        task->setBaseName(QStringLiteral("Pack"));
        task->setBaseVersion(QStringLiteral("2.0"));
        task->setIconKey(QStringLiteral("default"));
        task->setAskSimilarPack(false);
        InstanceStaging staging(&instances(), task, &fixture.global());
        TaskEndRecorder ends(&staging);
        staging.start();
        if (!QTest::qWaitFor([&ends] { return ends.ended(); }, 10000))
            return QStringLiteral("timed out");
        if (ends.events.size() != 2)
            return QStringLiteral("ended more than once: ") + ends.events.join(QLatin1Char(','));
        return staging.wasSuccessful() ? QString() : staging.failReason();
    }

    // The folders of the instances on disk.
    QStringList instanceFolders() const
    {
        return QDir(fixture.path(QStringLiteral("instances"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    static QByteArray modrinthIndex()
    {
        return QJsonDocument(QJsonObject{{"formatVersion", 1},
                                         {"game", "minecraft"},
                                         {"name", "Pack"},
                                         {"versionId", "v2"},
                                         {"dependencies", QJsonObject{{"minecraft", "1.20.1"}}},
                                         {"files", QJsonArray{}}})
            .toJson();
    }

    static QByteArray flameManifest(const QString &overrides, const QJsonArray &files = {})
    {
        return QJsonDocument(QJsonObject{{"manifestType", "minecraftModpack"},
                                         {"manifestVersion", 1},
                                         {"name", "Pack"},
                                         {"version", "2.0"},
                                         {"overrides", overrides},
                                         {"minecraft", QJsonObject{{"version", "1.20.1"}}},
                                         {"files", files}})
            .toJson();
    }

    // CurseForge's record of file 501 of project 100, "jei.jar", served with these bytes.
    void serveJei(const QByteArray &bytes)
    {
        QJsonObject file = FakeCurseForge::file(
            501, 100, QStringLiteral("jei.jar"), fakes.curseForge.addDownload(QStringLiteral("/files/501"), bytes), 1);
        const QString sha1 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
        file.insert(QStringLiteral("hashes"), QJsonArray{QJsonObject{{"value", sha1}, {"algo", 1}}});
        fakes.curseForge.addFile(file);
    }
};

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
