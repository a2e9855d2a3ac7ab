/*
 * Runs the legacy FTB install task against a fake server and checks what it leaves in a staging
 * folder. Each data row names a pack type, a pack folder, the files of its archive and either an
 * error or the components to expect. The test zips those files, serves them where the task should
 * ask for them, fills in the services and runs the task to its end. Rows with an error check the
 * failure text and the leftovers. The others check the component list, the settings and the game
 * files.
 */
#include "modplatform/legacy_ftb/PackInstallTask.h"

#include "net/cache/HttpMetaCache.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/PackFileComponents.h"
#include "tests/modplatform/fakes/FakeLegacyFtb.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTest>

using namespace ArchiveFixtures;
using namespace LegacyFTB;

using Files = QMap<QString, QByteArray>;
// QTest keeps column values in a QVariant, which needs the enum as a known metatype.
Q_DECLARE_METATYPE(PackType)

namespace {

// The library before the Forge entries must be passed over. Of the two Forge entries the first
// counts: "1.7.10-10.13.4.1614-1.7.10" loses the game version on both sides and leaves
// 10.13.4.1614.
const QByteArray forgePackJson =
    R"({"libraries":[{"name":"com.example:other:1"},)"
    R"({"name":"net.minecraftforge:forge:1.7.10-10.13.4.1614-1.7.10"},)"
    R"({"name":"net.minecraftforge:forge:1.7.10-10.13.2.1291-1.7.10"}]})";

} // namespace

class PackInstallTaskTest : public QObject {
    Q_OBJECT

private slots:
    void installsPack_data()
    {
        QTest::addColumn<PackType>("type");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<Files>("archive"); // empty: not an archive
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("components");

        const Files forge{{"minecraft/pack.json", forgePackJson}, {"minecraft/mods/a.jar", "a"}, {"readme.txt", "x"}};
        QTest::newRow("public pack with forge") << PackType::Public << "TestPack" << forge << ""
                                                << QStringList{"net.minecraft@1.7.10!", "net.minecraftforge@10.13.4.1614"};
        QTest::newRow("private pack") << PackType::Private << "TestPack" << forge << ""
                                      << QStringList{"net.minecraft@1.7.10!", "net.minecraftforge@10.13.4.1614"};
        // Without a pack.json there is no Forge to find, yet a file in instMods is enough for an
        // install.
        QTest::newRow("jar mods only") << PackType::ThirdParty << "TestPack" << Files{{"instMods/patch.zip", "p"}} << ""
                                       << QStringList{"net.minecraft@1.7.10!", "jarmod"};
        // The pack.json can be read, but it names no Forge and there is no instMods folder.
        QTest::newRow("no installation method")
            << PackType::Public << "TestPack"
            << Files{{"minecraft/pack.json", R"({"libraries":[{"name":"com.example:other:1"}]})"}}
            << "No installation method found!" << QStringList{};
        // The archive is still served under TestPack, so the failure comes from the folder's name.
        QTest::newRow("folder that leaves the cache") << PackType::Public << ".." << forge << "no plain folder or file name"
                                                      << QStringList{};
        // The download itself works here, as the server sends plain text, and only unpacking
        // fails.
        QTest::newRow("archive that is none") << PackType::Public << "TestPack" << Files{} << "Failed to extract modpack: "
                                              << QStringList{};
    }

    void installsPack()
    {
        QFETCH(PackType, type);
        QFETCH(QString, dir);
        QFETCH(Files, archive);
        QFETCH(QString, error);
        QFETCH(QStringList, components);

        // Declared first and so destroyed last, after the objects below that use its paths and
        // settings.
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        QNetworkAccessManager network;
        HttpMetaCache cache(fixture.path("cache/index.json"));
        cache.registerBase("FTBPacks", fixture.path("cache/FTBPacks"));
        FakeLegacyFtb server;
        QVERIFY(server.isListening());
        fixture.services().settings = &fixture.global();
        fixture.services().cache = &cache;
        fixture.services().networkManager = &network;
        server.install(fixture.services().platforms);

        QByteArray bytes = "not a zip";
        if (!archive.isEmpty()) {
            QList<Entry> entries;
            for (auto it = archive.cbegin(); it != archive.cend(); ++it)
                entries << fileEntry(it.key(), it.value());
            QVERIFY(makeArchive(fixture.path("made.zip"), entries));
            bytes = TestFiles::read(fixture.path("made.zip"));
        }
        // Private packs live elsewhere; the version's dots become underscores.
        server.servePack(type == PackType::Private ? "privatepacks" : "modpacks", "TestPack/1_2_3/TestPack.zip", bytes);

        Modpack pack;
        pack.name = "Test Pack";
        pack.dir = dir;
        pack.file = "TestPack.zip";
        pack.mcVersion = "1.7.10";
        pack.type = type;
        PackInstallTask task(&network, pack, "1.2.3");
        const QString staging = fixture.path("instances/.tmp/new");
        QVERIFY(QDir().mkpath(staging));
        task.setStagingPath(staging);
        task.setGlobalSettings(&fixture.global());
        task.setBaseName("Test Pack");
        task.setIconKey("default");
        // Both listeners are connected before the start, so an early failure is not missed.
        TaskEndRecorder ends(&task);
        QString reason;
        connect(&task, &Task::failed, this, [&reason](const QString &why) { reason = why; });
        task.start();
        QTRY_VERIFY_WITH_TIMEOUT(ends.ended(), 10000);
        // Exactly two events make up one ending, so a task that ended twice would be caught here.
        QCOMPARE(ends.events.size(), 2);

        if (!error.isEmpty()) {
            QVERIFY2(reason.contains(error), qPrintable(reason));
            // The unpacking folder has to go after a failure as well.
            QVERIFY(!QFileInfo::exists(staging + "/unzip"));
            // The game files were moved into place before the install found nothing to install.
            if (archive.contains("minecraft/pack.json"))
                QCOMPARE(QFileInfo::exists(staging + "/minecraft/pack.json"), dir == "TestPack");
            return;
        }
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QStringList read = PackFileComponents::describe(staging + "/zlr-pack.json");
        // The rest of a jar mod's id is not known beforehand, so the table's "jarmod" stands for
        // whatever follows the prefix.
        for (QString &entry : read)
            if (entry.startsWith("custom.jarmod."))
                entry = "jarmod";
        QCOMPARE(read, components);
        QVERIFY(!QFileInfo::exists(staging + "/unzip"));
        // The task was given the icon "default", which gives way to the platform's own icon.
        QCOMPARE(InstanceFixture::fileValue(staging + "/instance.cfg", "iconKey").toString(), QString("ftb_logo"));
        // After a successful install the mods stay but pack.json is gone, unlike after the failure
        // above, where it is still there.
        if (archive.contains("minecraft/mods/a.jar")) {
            QVERIFY(QFileInfo::exists(staging + "/minecraft/mods/a.jar"));
            QVERIFY(!QFileInfo::exists(staging + "/minecraft/pack.json"));
        }
    }
};

QTEST_GUILESS_MAIN(PackInstallTaskTest)
#include "PackInstallTaskTest.moc"
