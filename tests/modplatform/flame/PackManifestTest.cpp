/*
 * Checks reading and writing of modpack manifests and the mapping between loader ids and component
 * uids. Reading tests put JSON in a temporary file, since readManifestFile takes a path, and
 * compare the filled PackManifest as one line of text built by summary(). The id tests call
 * parseLoaderId and loaderIdFor directly. The round trip joins these pieces: it serialises a
 * manifest, checks the raw bytes, reads them back from disk and parses the loader id.
 */
#include "modplatform/flame/PackManifest.h"
#include "tests/common/TestFiles.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using Flame::PackManifest;

namespace {

const QByteArray header = R"("manifestType":"minecraftModpack","manifestVersion":1,)";
const QByteArray game = R"("minecraft":{"version":"1.20.1"})";

// "name|version|author|overrides|game|ram|loaders|file:project:required..."
QString summary(const PackManifest &manifest)
{
    // Loaders share one field, with a star on primary ones. Without loaders the field is still
    // there but empty, so the text ends in "|" when no files follow.
    QStringList loaders;
    for (const Flame::LoaderEntry &loader : manifest.game.modLoaders)
        loaders << loader.id + (loader.primary ? QStringLiteral("*") : QString());
    QStringList parts{manifest.name, manifest.version, manifest.author, manifest.overrides, manifest.game.version,
                      QString::number(manifest.game.recommendedRam), loaders.join(QLatin1Char(','))};
    // Each file adds its own field, with the bool printed as 1 or 0. The expected texts rely on
    // manifest.files being walked by ascending file id, whatever the order in the JSON.
    for (const Flame::FileRef &file : manifest.files)
        parts << QStringLiteral("%1:%2:%3").arg(file.fileId).arg(file.projectId).arg(file.required);
    return parts.join(QLatin1Char('|'));
}

} // namespace

class PackManifestTest : public QObject {
    Q_OBJECT

private slots:
    void readsManifest_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("read");  // summary(); empty: not checked
        QTest::addColumn<QString>("error"); // empty: must succeed

        QTest::newRow("defaults") << "{" + header + game + "}"
                                  << "Unnamed||Anonymous|overrides|1.20.1|0|" << "";
        // The file id comes first in the summary, so projectID 1 with fileID 2 reads as 2:1:1.
        // That file has no "required" member and counts as required.
        QTest::newRow("full") << "{" + header +
                                     R"("name":"Pack","version":"2","author":"me","overrides":"extra",)"
                                     R"("minecraft":{"version":"1.20.1","recommendedRam":6144,)"
                                     R"("modLoaders":[{"id":"forge-47.2.0","primary":true},{"id":"x"}]},)"
                                     R"("files":[{"projectID":1,"fileID":2},{"projectID":3,"fileID":4,"required":false}]})"
                              << "Pack|2|me|extra|1.20.1|6144|forge-47.2.0*,x|2:1:1|4:3:0" << "";
        QTest::newRow("same file id twice keeps the later")
            << "{" + header + game + R"(,"files":[{"projectID":1,"fileID":2},{"projectID":9,"fileID":2}]})"
            << "Unnamed||Anonymous|overrides|1.20.1|0||2:9:1" << "";
        // Optional members of the wrong type are treated as absent, not as errors. A
        // recommendedRam of 1.5 becomes 0 and is not rounded; text in place of the loader list
        // gives no loaders.
        QTest::newRow("values of other types take defaults")
            << "{" + header +
                   R"("name":5,"author":null,"overrides":[],"files":{},)"
                   R"("minecraft":{"version":"1.7.10","recommendedRam":1.5,"modLoaders":"forge"}})"
            << "Unnamed||Anonymous|overrides|1.7.10|0|" << "";
        // A value that is not a bool falls back to true, so "no" does not make the file optional.
        QTest::newRow("required of another type") << "{" + header + game +
                                                         R"(,"files":[{"projectID":1,"fileID":2,"required":"no"}]})"
                                                  << "Unnamed||Anonymous|overrides|1.20.1|0||2:1:1" << "";
        // There is no "minecraft" member here either, so the expected message also shows that the
        // type is checked before the game. The two version rows below rely on the same order.
        QTest::newRow("other type") << QByteArray(R"({"manifestType":"x","manifestVersion":1})") << ""
                                    << "Not a modpack manifest!";
        QTest::newRow("fractional version") << QByteArray(R"({"manifestType":"minecraftModpack","manifestVersion":1.5})")
                                            << "" << "'manifestVersion' is not an integer";
        QTest::newRow("version 2") << QByteArray(R"({"manifestType":"minecraftModpack","manifestVersion":2})")
                                   << "" << "Unknown manifest version (2)";
        QTest::newRow("no type") << QByteArray(R"({"manifestVersion":1})") << ""
                                 << "'manifestType' is missing from its parent object";
        QTest::newRow("no minecraft") << "{" + header + R"("name":"x"})" << ""
                                      << "'minecraft' is missing from its parent object";
        QTest::newRow("no game version") << "{" + header + R"("minecraft":{}})" << ""
                                         << "'version' is missing from its parent object";
        QTest::newRow("file not an object") << "{" + header + game + R"(,"files":[1]})" << ""
                                            << "Value is not an object";
        // Tolerance stops at the list itself: a modLoaders that is not an array is ignored, as
        // above, but a bad element inside a real array fails the whole read.
        QTest::newRow("loader not an object")
            << "{" + header + R"("minecraft":{"version":"1","modLoaders":["forge-1"]}})" << ""
            << "Value is not an object";
        QTest::newRow("loader without id")
            << "{" + header + R"("minecraft":{"version":"1","modLoaders":[{"primary":true}]}})" << ""
            << "'id' is missing from its parent object";
        QTest::newRow("file id as text") << "{" + header + game + R"(,"files":[{"projectID":1,"fileID":"2"}]})"
                                         << "" << "'fileID' is not a double";
    }

    void readsManifest()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, read);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString path = dir.filePath(QStringLiteral("manifest.json"));
        QVERIFY(TestFiles::write(path, json));
        PackManifest manifest;
        const auto result = Flame::readManifestFile(manifest, path);
        QVERIFY2(result.has_value() == error.isEmpty(), qPrintable(result.error()));
        QCOMPARE(result.error(), error);
        QCOMPARE(manifest.loaded, error.isEmpty());
        // Rows that expect an error leave this empty, so what a failed read leaves in fields other
        // than loaded is not pinned down.
        if (!read.isEmpty())
            QCOMPARE(summary(manifest), read);
    }

    void unreadableFileNamesIt_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not json") << QByteArray("{\"manifestType\":");
        QTest::newRow("array") << QByteArray("[]");
    }

    void unreadableFileNamesIt()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("manifest.json"));
        if (!content.isEmpty())
            QVERIFY(TestFiles::write(path, content));
        PackManifest manifest;
        const auto result = Flame::readManifestFile(manifest, path);
        QVERIFY(!result);
        // Only the start of the message is compared. A missing file, broken JSON and a valid
        // document whose root is an array share it, unlike the errors about single members tested
        // above.
        QVERIFY2(result.error().startsWith(QStringLiteral("Document")), qPrintable(result.error()));
    }

    void parsesLoaderIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("parsed"); // type|uid|version; empty: not a loader
        // The 1.20.1 belongs to the prefix here and is dropped; matching plain "neoforge-" first
        // would yield 1.20.1-47.1.0. For forge, further down, the same text stays in the version.
        QTest::newRow("neoforge for 1.20.1") << "neoforge-1.20.1-47.1.0" << "neoforge|net.neoforged|47.1.0";
        QTest::newRow("neoforge") << "neoforge-20.4.80" << "neoforge|net.neoforged|20.4.80";
        QTest::newRow("forge") << "forge-47.2.0" << "forge|net.minecraftforge|47.2.0";
        QTest::newRow("forge keeps 1.20.1") << "forge-1.20.1-47.2.0" << "forge|net.minecraftforge|1.20.1-47.2.0";
        QTest::newRow("fabric") << "fabric-0.15.3" << "fabric|net.fabricmc.fabric-loader|0.15.3";
        QTest::newRow("quilt recommended") << "quilt-recommended" << "quilt|org.quiltmc.quilt-loader|recommended";
        // Only the leading prefix goes; removing every "fabric-" would give 0.1-2.
        QTest::newRow("prefix inside the version stays")
            << "fabric-0.1-fabric-2" << "fabric|net.fabricmc.fabric-loader|0.1-fabric-2";
        QTest::newRow("unknown") << "liteloader-1.12" << "";
        QTest::newRow("upper case") << "Forge-47.2.0" << "";
    }

    void parsesLoaderIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, parsed);
        const auto loader = Flame::parseLoaderId(id);
        QCOMPARE(loader.has_value(), !parsed.isEmpty());
        if (loader)
            QCOMPARE(QStringList({loader->type, loader->uid, loader->version}).join(QLatin1Char('|')), parsed);
    }

    void writesOneLoader_data()
    {
        QTest::addColumn<QStringList>("components"); // uid=version
        QTest::addColumn<QString>("id");
        QTest::newRow("none") << QStringList{"net.minecraft=1.20.1"} << "";
        // On game 1.20.1 the id carries the game version, which parseLoaderId strips again; on
        // 1.20.4 it does not. The lookup is therefore needed for net.minecraft as well as for the
        // loaders.
        QTest::newRow("neoforge on 1.20.1")
            << QStringList{"net.minecraft=1.20.1", "net.neoforged=47.1.0"} << "neoforge-1.20.1-47.1.0";
        QTest::newRow("neoforge on 1.20.4")
            << QStringList{"net.minecraft=1.20.4", "net.neoforged=20.4.80"} << "neoforge-20.4.80";
        // When several loaders are present one wins, in the order quilt, fabric, forge, neoforge.
        // These three rows list the losing one first, so picking by position would fail.
        QTest::newRow("quilt before fabric")
            << QStringList{"net.fabricmc.fabric-loader=0.15", "org.quiltmc.quilt-loader=0.20"} << "quilt-0.20";
        QTest::newRow("fabric before forge")
            << QStringList{"net.minecraftforge=47", "net.fabricmc.fabric-loader=0.15"} << "fabric-0.15";
        QTest::newRow("forge before neoforge")
            << QStringList{"net.neoforged=47.1.0", "net.minecraftforge=47.2"} << "forge-47.2";
    }

    void writesOneLoader()
    {
        QFETCH(QStringList, components);
        QFETCH(QString, id);
        QHash<QString, QString> versions;
        for (const QString &component : components)
            versions.insert(component.section(QLatin1Char('='), 0, 0), component.section(QLatin1Char('='), 1));
        // A uid missing from the hash gives an empty string, which is how the lookup reports an
        // absent component. With no loader found the id is empty too.
        QCOMPARE(Flame::loaderIdFor([&versions](const QString &uid) { return versions.value(uid); }), id);
    }

    void roundTrips_data()
    {
        QTest::addColumn<QString>("loader"); // empty: none
        QTest::addColumn<int>("ram");
        QTest::addColumn<QString>("gameVersion");
        QTest::newRow("forge with memory") << "forge-47.2.0" << 4096 << "1.20.1";
        QTest::newRow("no loader, no memory") << "" << 0 << "1.12.2";
        QTest::newRow("neoforge for 1.20.1") << "neoforge-1.20.1-47.1.0" << 0 << "1.20.1";
        // An empty version must still be written as a member; if it were left out, reading would
        // fail with 'version' missing.
        QTest::newRow("empty game version") << "" << 0 << "";
    }

    void roundTrips()
    {
        QFETCH(QString, loader);
        QFETCH(int, ram);
        QFETCH(QString, gameVersion);
        PackManifest written;
        written.name = QStringLiteral("Pack \"one\"");
        written.version = QStringLiteral("1.0");
        written.author = QStringLiteral("me");
        written.overrides = QStringLiteral("overrides");
        written.game.version = gameVersion;
        written.game.recommendedRam = ram;
        if (!loader.isEmpty())
            written.game.modLoaders.append({loader, true});
        // Files go to writeManifest as a separate list and written.files stays empty. That is why
        // summary(written) below has no file part and the expected one is appended by hand.
        QList<Flame::FileRef> files;
        for (const auto &[project, file, required] : {std::tuple{7, 30, true}, {5, 10, false}}) {
            Flame::FileRef ref;
            ref.projectId = project;
            ref.fileId = file;
            ref.required = required;
            files << ref;
        }
        const QByteArray bytes = Flame::writeManifest(written, files);
        QVERIFY(!bytes.contains('\n'));
        // Object keys are expected in alphabetical order, while the array keeps the order of the
        // list, with file 30 before file 10.
        QVERIFY(bytes.startsWith(R"({"author":"me","files":[{"fileID":30,"projectID":7,"required":true},)"));
        // Zero memory is left out and comes back as the default 0. In contrast, modLoaders is
        // written even when there are no loaders.
        QCOMPARE(bytes.contains("recommendedRam"), ram > 0);
        QVERIFY(!bytes.contains("libraries"));
        QVERIFY(bytes.contains(R"("modLoaders":[)"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("manifest.json"));
        QVERIFY(TestFiles::write(path, bytes));
        PackManifest read;
        const auto result = Flame::readManifestFile(read, path);
        QVERIFY2(result, qPrintable(result.error()));
        // Read back, the files are in ascending id order, unlike in the bytes: 10 of project 5,
        // not required, then 30 of project 7.
        QCOMPARE(summary(read), summary(written) +
                                    QStringLiteral("|10:5:0|30:7:1"));
        if (!loader.isEmpty()) {
            const auto parsed = Flame::parseLoaderId(read.game.modLoaders.constFirst().id);
            QVERIFY(parsed);
            // Only the end is compared, since the id also holds the prefix: neoforge-1.20.1-47.1.0
            // parses to version 47.1.0.
            QVERIFY(loader.endsWith(parsed->version));
        }
    }
};

QTEST_GUILESS_MAIN(PackManifestTest)
#include "PackManifestTest.moc"
