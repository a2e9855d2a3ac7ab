/*
 * Runs the pack processor directly on a staging folder laid out by hand, with no download or
 * install task involved. The rows vary where the game version and the loader come from: a
 * description inside bin/modpack.jar, one beside it, property files in the jar, or the version
 * passed by the caller. The processor reports by signal, so the tests attach spies, call it once
 * and then read the component list and instance.cfg, or the failure reason.
 */
#include "modplatform/technic/TechnicPackProcessor.h"

#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/PackFileComponents.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace ArchiveFixtures;

using Files = QMap<QString, QByteArray>;

namespace {

// A "version.json" inheriting from the game version, with these library names.
QByteArray description(const QString &inheritsFrom, const QStringList &libraries,
                       const QStringList &gameArguments = {})
{
    // The JSON is put together without escaping, so names and arguments must not hold quotes or
    // backslashes. An empty argument leaves its key out: description("", {}) gives
    // {"libraries":[7]}.
    QByteArray json = "{";
    if (!inheritsFrom.isEmpty())
        json += "\"inheritsFrom\":\"" + inheritsFrom.toUtf8() + "\",";
    if (!gameArguments.isEmpty())
        json += "\"arguments\":{\"game\":[\"" + gameArguments.join("\",\"").toUtf8() + "\"]},";
    // A library that is no object is passed over.
    QStringList objects{"7"};
    for (const QString &name : libraries)
        objects << "{\"name\":\"" + name + "\"}";
    json += "\"libraries\":[" + objects.join(',').toUtf8() + "]}";
    return json;
}

// The components of the written list; a jar mod's generated uid reads as "jarmod".
QStringList components(const QString &packFile)
{
    // A jar mod's uid is generated and cannot be written into a row, so the whole entry is
    // replaced, version included.
    QStringList result = PackFileComponents::describe(packFile);
    for (QString &entry : result)
        if (entry.startsWith(QLatin1String("custom.jarmod.")))
            entry = QStringLiteral("jarmod");
    return result;
}

} // namespace

class TechnicPackProcessorTest : public QObject {
    Q_OBJECT

private slots:
    void processesPack_data()
    {
        QTest::addColumn<bool>("hasJar");
        // An empty map alone could not tell a missing jar from a jar without entries, hence the
        // separate hasJar.
        QTest::addColumn<Files>("jar");        // entries of bin/modpack.jar
        QTest::addColumn<QByteArray>("beside"); // bin/version.json; empty: none
        QTest::addColumn<QString>("gameVersion");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("error"); // empty: must succeed

        const QString forge1710 = "net.minecraftforge:forge:1.7.10-10.13.4.1614-1.7.10";
        const QString fabric = "net.fabricmc:fabric-loader:0.15.0";
        const QString quilt = "org.quiltmc:quilt-loader:0.21.0";
        const QString neo = "net.neoforged.fancymodloader:loader:2.0.1";

        // The game version is cut from both ends of the library's version:
        // "1.7.10-10.13.4.1614-1.7.10" becomes "10.13.4.1614".
        QTest::newRow("forge of 1.7.10") << false << Files{} << description("1.7.10", {forge1710}) << ""
                                         << QStringList{"net.minecraft@1.7.10!", "net.minecraftforge@10.13.4.1614"}
                                         << "";
        QTest::newRow("forge of 1.12.2")
            << false << Files{} << description("1.12.2", {"net.minecraftforge:forge:1.12.2-14.23.5.2860"}) << ""
            << QStringList{"net.minecraft@1.12.2!", "net.minecraftforge@14.23.5.2860"} << "";
        // Without a hyphen there is no Forge part to split off "14". The library is passed over
        // and the scan goes on to Fabric.
        QTest::newRow("forge name without hyphen is no forge")
            << false << Files{} << description("1.12.2", {"net.minecraftforge:forge:14", fabric}) << ""
            << QStringList{"net.minecraft@1.12.2!", "net.fabricmc.fabric-loader@0.15.0"} << "";
        // Fabric does not end the scan, so Forge after it is still found; the next row turns the
        // order round and loses Fabric.
        QTest::newRow("fabric then forge gives both")
            << false << Files{} << description("1.7.10", {fabric, forge1710}) << ""
            << QStringList{"net.minecraft@1.7.10!", "net.fabricmc.fabric-loader@0.15.0",
                           "net.minecraftforge@10.13.4.1614"}
            << "";
        QTest::newRow("forge ends the scan") << false << Files{} << description("1.7.10", {forge1710, fabric}) << ""
                                             << QStringList{"net.minecraft@1.7.10!", "net.minecraftforge@10.13.4.1614"}
                                             << "";
        // Under this older name the whole version is taken as it stands, and the scan continues to
        // Quilt.
        QTest::newRow("old minecraftforge name and quilt")
            << false << Files{} << description("1.6.4", {"net.minecraftforge:minecraftforge:9.11.1.965", quilt}) << ""
            << QStringList{"net.minecraft@1.6.4!", "net.minecraftforge@9.11.1.965", "org.quiltmc.quilt-loader@0.21.0"}
            << "";
        // The library's own 2.0.1 is not used. The version is the argument right after
        // "--fml.neoForgeVersion", and Fabric's absence shows that NeoForge ends the scan.
        QTest::newRow("neoforge version from the arguments")
            << false << Files{}
            << description("1.20.4", {neo, fabric}, {"--launchTarget", "x", "--fml.neoForgeVersion", "20.4.80"}) << ""
            << QStringList{"net.minecraft@1.20.4!", "net.neoforged@20.4.80"} << "";
        QTest::newRow("neoforge without its flag sets nothing and ends the scan")
            << false << Files{} << description("1.20.4", {neo, fabric}, {"--launchTarget", "x"}) << ""
            << QStringList{"net.minecraft@1.20.4!"} << "";
        // The "1.12.2" passed by the caller does not stand in for the missing inheritsFrom: with a
        // description present, that is an error.
        QTest::newRow("description without inheritsFrom") << false << Files{} << description("", {}) << "1.12.2"
                                                          << QStringList{} << "inheritsFrom is missing";
        QTest::newRow("description that is no object") << false << Files{} << QByteArray("[1]") << ""
                                                        << QStringList{} << "Could not understand \"version.json\"";

        QTest::newRow("plain jar with forge properties")
            << true
            << Files{{"net/minecraft/Main.class", "x"},
                     {"forgeversion.properties", "forge.major.number=9\nforge.minor.number=11\n"
                                                 "forge.revision.number=1\nforge.build.number=965\n"}}
            << QByteArray() << "1.6.4" << QStringList{"net.minecraft@1.6.4!", "jarmod", "net.minecraftforge@9.11.1.965"}
            << "";
        // Two of the four numbers are missing, and the pack is refused rather than given a
        // shortened version.
        QTest::newRow("forge properties missing a key")
            << true << Files{{"forgeversion.properties", "forge.major.number=9\nforge.minor.number=11\n"}}
            << QByteArray() << "1.6.4" << QStringList{} << "Invalid \"forgeversion.properties\"!";
        QTest::newRow("plain jar without a game version")
            << true << Files{{"a.class", "x"}} << QByteArray() << "" << QStringList{}
            << "Could not find \"version.json\" inside \"bin/modpack.jar\"";
        // Here a description without inheritsFrom does succeed, because fmlversion.properties in
        // the same jar supplies "1.7.10".
        QTest::newRow("jar description takes the fml game version")
            << true
            << Files{{"version.json", description("", {forge1710})},
                     {"fmlversion.properties", "fmlbuild.mcversion=1.7.10\n"}}
            << QByteArray() << "" << QStringList{"net.minecraft@1.7.10!", "net.minecraftforge@10.13.4.1614"} << "";
        // The two descriptions are not merged: Forge from the one beside the jar must not appear.
        QTest::newRow("the jar's description wins over the one beside it")
            << true << Files{{"version.json", description("1.12.2", {})}} << description("1.7.10", {forge1710})
            << "" << QStringList{"net.minecraft@1.12.2!"} << "";
        // The entry is not treated as absent, which would have made the jar a jar mod of 1.12.2;
        // the row expects a failure to open it.
        QTest::newRow("jar description in another letter case")
            << true << Files{{"VERSION.JSON", description("1.12.2", {})}} << QByteArray() << "1.12.2" << QStringList{}
            << "Unable to open \"version.json\"";
        // With no files to read, the caller's game version is enough for a plain instance; the
        // next row shows that without it the pack fails.
        QTest::newRow("neither jar nor description") << false << Files{} << QByteArray() << "1.12.2"
                                                     << QStringList{"net.minecraft@1.12.2!"} << "";
        QTest::newRow("neither jar nor description nor game version")
            << false << Files{} << QByteArray() << "" << QStringList{} << "Minecraft version is unknown";
    }

    void processesPack()
    {
        QFETCH(bool, hasJar);
        QFETCH(Files, jar);
        QFETCH(QByteArray, beside);
        QFETCH(QString, gameVersion);
        QFETCH(QStringList, expected);
        QFETCH(QString, error);

        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        const QString staging = fixture.path("staging");
        QVERIFY(QDir().mkpath(staging + "/minecraft/bin"));
        // The jar is written only on request, since its mere presence changes which way the
        // processor goes.
        if (hasJar) {
            QList<Entry> entries;
            for (auto it = jar.cbegin(); it != jar.cend(); ++it)
                entries << fileEntry(it.key(), it.value());
            QVERIFY(makeArchive(staging + "/minecraft/bin/modpack.jar", entries));
        }
        if (!beside.isEmpty())
            QVERIFY(TestFiles::write(staging + "/minecraft/bin/version.json", beside));

        Technic::TechnicPackProcessor processor;
        // The spies have to be in place before processPack(), which emits its result before it
        // returns.
        QSignalSpy succeeded(&processor, &Technic::TechnicPackProcessor::succeeded);
        QSignalSpy failed(&processor, &Technic::TechnicPackProcessor::failed);
        processor.processPack(&fixture.global(), "Tekkit", "technic_tekkit", staging, gameVersion);

        // No event loop runs in between, so a result delivered later would count as none. Success
        // and failure together would give 2 and fail as well.
        QCOMPARE(succeeded.count() + failed.count(), 1);
        if (!error.isEmpty()) {
            QCOMPARE(failed.count(), 1);
            const QString reason = failed.first().first().toString();
            QVERIFY2(reason.contains(error), qPrintable(reason));
            return;
        }
        // value(0) yields an empty value on an empty list, where first() would be invalid; the
        // message may be built even when the check passes.
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        QCOMPARE(components(staging + "/zlr-pack.json"), expected);
        QCOMPARE(InstanceFixture::fileValue(staging + "/instance.cfg", "name").toString(), QString("Tekkit"));
        QCOMPARE(InstanceFixture::fileValue(staging + "/instance.cfg", "iconKey").toString(), QString("technic_tekkit"));
    }

    void refusesJarThatIsNoArchive()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        const QString staging = fixture.path("staging");
        // The file exists, so the processor takes it for the pack's jar and fails on opening it,
        // although "1.6.4" would be enough without a jar.
        QVERIFY(TestFiles::write(staging + "/minecraft/bin/modpack.jar", "not a zip"));
        Technic::TechnicPackProcessor processor;
        QSignalSpy failed(&processor, &Technic::TechnicPackProcessor::failed);
        processor.processPack(&fixture.global(), "Tekkit", "default", staging, "1.6.4");
        QCOMPARE(failed.count(), 1);
        // Only the start is fixed, as the reason after the colon comes from the archive reader.
        QVERIFY(failed.first().first().toString().startsWith("Unable to open \"bin/modpack.jar\" file: "));
    }
};

QTEST_GUILESS_MAIN(TechnicPackProcessorTest)
#include "TechnicPackProcessorTest.moc"
