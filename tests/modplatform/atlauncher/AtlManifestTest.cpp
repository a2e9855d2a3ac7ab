/*
 * Qt Test suite that feeds small JSON manifests to the ATLauncher readers and compares the parsed
 * structures, or the error text, with expected values. It then checks the helpers that turn parsed
 * data into library coordinates, tweak classes, a version file, cache names and target folders.
 * Most tests are table driven: a slot ending in _data fills rows, and Qt Test runs the slot of the
 * same name without that suffix once per row, where QFETCH takes the columns by name. The tests
 * share no state, so a row can be added or removed without affecting the others.
 */
#include "modplatform/atlauncher/ModPlacement.h"
#include "modplatform/atlauncher/PackComponents.h"
#include "modplatform/atlauncher/PackVersion.h"

#include "tests/common/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace ATLauncher;

namespace {

// Text that does not parse gives a null document and so an empty object. A typo in a test's JSON
// therefore shows up as an error about missing members or as a wrong value, not as a parse error.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// A manifest with one mod made of the base members and the extra ones given.
QByteArray withMod(const QByteArray &extra, const QByteArray &file = "\"a.jar\"")
{
    // Both arguments are pasted in as raw JSON: file must bring its own quotes, and extra must be
    // empty or start with a comma. The game version is fixed at 1.12.2, so a row that needs
    // another one has to write out its whole manifest.
    return R"({"version":"1","minecraft":"1.12.2","mods":[{"name":"A","version":"1","url":"u","file":)" + file +
           R"(,"download":"server","type":"mods")" + extra + "}]}";
}

} // namespace

// Column types and names in a _data slot must match the QFETCH calls of its partner exactly, since
// Qt Test checks them when the test runs, not when it is compiled.
class AtlManifestTest : public QObject {
    Q_OBJECT

private slots:
    void readsRealisticManifest()
    {
        PackVersion version;
        const auto read = readPackVersion(version, object(TestFiles::read(QFINDTESTDATA("atlauncher/data/Configs.json"))));
        QVERIFY2(read, qPrintable(read.error()));
        QCOMPARE(version.minecraft, QString("1.12.2"));
        // QCOMPARE needs the same type on both sides, so the single Forge flag is wrapped in the
        // flags type.
        QCOMPARE(version.loader.type, ModPlatform::ModLoaderTypes(ModPlatform::Forge));
        QCOMPARE(version.loader.version, QString("14.23.5.2860"));
        QCOMPARE(version.libraries.size(), 3);
        QCOMPARE(version.libraries.at(0).downloadType, DownloadType::Server);
        QCOMPARE(version.mods.size(), 6);
        // Mods are checked by index, so reordering the entries of Configs.json breaks the checks
        // below.
        const VersionMod &forge = version.mods.at(0);
        QCOMPARE(forge.type, ModType::Forge);
        QCOMPARE(forge.typeRaw, QString("forge"));
        const VersionMod &map = version.mods.at(1);
        QVERIFY(map.optional && map.recommended && map.selected && map.client);
        QCOMPARE(map.depends, QStringList{"Mod Loader Bits"});
        QCOMPARE(map.group, QString("maps"));
        QVERIFY(!map.effectivelyHidden);
        QCOMPARE(version.mods.at(2).type, ModType::Dependency);
        QVERIFY(version.mods.at(2).effectivelyHidden);
        QVERIFY(version.mods.at(2).md5.isEmpty());
        QVERIFY(!version.mods.at(3).client);
        QCOMPARE(version.mods.at(4).extractTo, ModType::ShaderPack);
        QCOMPARE(version.mods.at(4).extractFolder, QString("/pack/"));
        QCOMPARE(version.mods.at(5).decompFile, QString("Tex.zip"));
        QCOMPARE(version.configs.filesize, 1024);
        // The extra parentheses are needed because the preprocessor splits macro arguments at
        // commas inside braces.
        QCOMPARE(version.colours.keys(), (QStringList{"blue", "green"}));
        QCOMPARE(version.warnings.value("heavy"), QString("This mod needs much memory."));
        QCOMPARE(version.messages.install, QString("Welcome!"));
        // The target keeps its %s% marker after reading. The row "keep climbing out" shows that
        // the path check still counts that marker as a separator.
        QCOMPARE(version.keeps.folders.first().target, QString("journeymap%s%data"));
        QCOMPARE(version.deletes.files.size(), 1);
    }

    void readsMinimalManifestWithDefaults()
    {
        PackVersion version;
        // Only version and minecraft are given, so this pins down which members may be left out
        // and the values they then take.
        QVERIFY(readPackVersion(version, object(R"({"version":"1","minecraft":"1.20.1"})")));
        QVERIFY(!version.noConfigs);
        QVERIFY(!version.loader.type);
        QVERIFY(version.libraries.isEmpty() && version.mods.isEmpty());
        QCOMPARE(version.configs.filesize, 0);
        QVERIFY(version.configs.sha1.isEmpty() && version.messages.install.isEmpty());
    }

    void readsEdgeCases_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error"); // empty: must succeed

        // Ends in a comma with the object still open, so each row must add at least one member and
        // the closing brace.
        const QByteArray base = R"({"version":"1","minecraft":"1.12.2",)";
        QTest::newRow("mod that is a number") << base + R"("mods":[1]})" << "Value is not an object";
        // decompFile is required once decompType is present; the plain mods of other rows have
        // neither and are read without error.
        QTest::newRow("decompType without decompFile") << withMod(R"(,"decompType":"mods")")
                                                       << "'decompFile' is missing from its parent object";
        QTest::newRow("depends holding a number") << withMod(R"(,"depends":[1])") << "Value is not a string";
        QTest::newRow("library without md5")
            << base + R"("libraries":[{"url":"u","file":"f.jar","download":"server"}]})"
            << "'md5' is missing from its parent object";
        QTest::newRow("quilt loader") << base + R"("loader":{"type":"quilt","metadata":{}}})" << "unknown launcher: quilt";
        QTest::newRow("loader without metadata") << base + R"("loader":{"type":"forge"}})"
                                                 << "'metadata' is missing from its parent object";
        // An empty loader type is accepted, whereas an unknown one such as quilt is refused.
        QTest::newRow("loader of empty type") << base + R"("loader":{"type":"","metadata":{}}})" << "";
        QTest::newRow("colour that is a number") << base + R"("colours":{"a":1}})" << "colour is not a string";
        QTest::newRow("keeps files that is an object") << base + R"("keeps":{"files":{}}})" << "'files' is not an array";
        // Accepted although the folder climbs out, because without extractTo it is not put to use.
        // The row "extractFolder climbing out" adds extractTo and must fail.
        QTest::newRow("extractFolder without extractTo") << withMod(R"(,"extractFolder":"..%s%..")") << "";
        QTest::newRow("dependency in a plain game version") << withMod(R"(,"type":"dependency")") << "";

        // Every field that names a place must stay inside the instance.
        QTest::newRow("file climbing out") << withMod({}, "\"../../evil.jar\"") << "'file' leads outside the instance";
        QTest::newRow("absolute file") << withMod({}, "\"/etc/passwd\"") << "'file' leads outside the instance";
        // Holds neither a slash nor two dots, so a check for those alone would let it through.
        QTest::newRow("file on a drive") << withMod({}, "\"C:evil.jar\"") << "'file' leads outside the instance";
        QTest::newRow("mod with an empty file") << withMod({}, "\"\"") << "mod A names no file";
        // With no file name to show, the message identifies the library by its url.
        QTest::newRow("library with an empty file")
            << base + R"("libraries":[{"url":"libs/x.jar","file":"","md5":"m","download":"server"}]})"
            << "library libs/x.jar names no file";
        // The doubled backslash is a JSON escape, so the reader sees one backslash. It gets a
        // message of its own instead of the one for leaving the instance.
        QTest::newRow("file with a backslash") << withMod({}, R"("..\\evil.jar")") << "'file' holds a backslash";
        // The first ".." only cancels "a"; the second one leaves the folder.
        QTest::newRow("decompFile climbing out") << withMod(R"(,"decompType":"mods","decompFile":"a/../../x")")
                                                 << "'decompFile' leads outside the instance";
        // Reads as "/../../". The leading separator is not the fault, as the realistic manifest
        // has "/pack/" accepted for the same member; the dots are.
        QTest::newRow("extractFolder climbing out")
            << withMod(R"(,"extractTo":"root","extractFolder":"%s%..%s%..%s%")")
            << "'extractFolder' leads outside the instance";
        QTest::newRow("keep climbing out") << base + R"("keeps":{"files":[{"base":"root","target":"..%s%x"}]}})"
                                           << "'target' leads outside the instance";
        QTest::newRow("delete climbing out") << base + R"("deletes":{"folders":[{"base":"config","target":"/home"}]}})"
                                             << "'target' leads outside the instance";
        QTest::newRow("library file climbing out")
            << base + R"("libraries":[{"url":"u","file":"../x.jar","md5":"m","download":"server"}]})"
            << "'file' leads outside the instance";
        // Nothing follows the hyphen, so the version part of the coordinate is empty and the name
        // is refused.
        QTest::newRow("library named without a version")
            << base + R"("libraries":[{"url":"u","file":"guava-","md5":"d41d8cd98f00b204e9800998ecf8427e","download":"server"}]})"
            << "library guava- makes no usable library name com.google.guava:guava:";
        // No server path, no known prefix and no md5: the fallback coordinate, which uses the md5
        // as its artifact name, has nothing to put there.
        QTest::newRow("library without md5 or known name")
            << base + R"("libraries":[{"url":"u","file":"x.jar","md5":"","download":"server"}]})"
            << "library x.jar makes no usable library name";
        // Split as group, artifact, version and file, the path gives "org", an empty artifact,
        // "1.0" and "x.jar".
        QTest::newRow("library server path with an empty folder")
            << base + R"("libraries":[{"url":"u","file":"x.jar","md5":"m","server":"org//1.0/x.jar","download":"server"}]})"
            << "library x.jar makes no usable library name";
        QTest::newRow("library md5 naming a folder")
            << base + R"("libraries":[{"url":"u","file":"x.jar","md5":"..","download":"server"}]})"
            << "makes no usable library name";
        // Dependency mods go to mods/ plus the game version, so ".." would point back above mods.
        // The QByteArray is spelled out because Qt Test stores a bare literal as a QString, which
        // does not fit the json column.
        QTest::newRow("dependency folder from the game version")
            << QByteArray(R"({"version":"1","minecraft":"..","mods":[{"name":"A","version":"1","url":"u","file":"a.jar","download":"server","type":"dependency"}]})")
            << "'minecraft' cannot name the folder of dependency mods";
    }

    void readsEdgeCases()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        PackVersion version;
        const auto read = readPackVersion(version, object(json));
        // The expected text need only be part of the message, so rows may leave out its variable
        // start or end.
        if (error.isEmpty())
            QVERIFY2(read, qPrintable(read.error()));
        else
            QVERIFY2(!read && read.error().contains(error), qPrintable(read.error()));
    }

    void readsModTypes_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typeRaw");
        // Enums travel as int, which spares registering them with the meta type system.
        QTest::addColumn<int>("download");

        // The name together with type "jar" turns the mod into Forge, and typeRaw is rewritten to
        // "forge" too. With type "mods", as in the next row, the name has no effect.
        QTest::newRow("forge jar") << QByteArray(R"(,"name":"Minecraft Forge","type":"jar")") << int(ModType::Forge) << "forge"
                                   << int(DownloadType::Server);
        QTest::newRow("forge as mods") << QByteArray(R"(,"name":"Minecraft Forge","type":"mods")") << int(ModType::Mods)
                                       << "mods" << int(DownloadType::Server);
        // The misspelling counts as a dependency, but typeRaw keeps it as written.
        QTest::newRow("misspelt dependency") << QByteArray(R"(,"type":"depandency")") << int(ModType::Dependency)
                                             << "depandency" << int(DownloadType::Server);
        // Matching is case sensitive here and for "Mods" below. Both give Unknown while the read
        // itself still succeeds.
        QTest::newRow("capital Server") << QByteArray(R"(,"download":"Server")") << int(ModType::Mods) << "mods"
                                        << int(DownloadType::Unknown);
        QTest::newRow("unknown type") << QByteArray(R"(,"type":"Mods")") << int(ModType::Unknown) << "Mods"
                                      << int(DownloadType::Server);
    }

    void readsModTypes()
    {
        QFETCH(QByteArray, extra);
        QFETCH(int, type);
        QFETCH(QString, typeRaw);
        QFETCH(int, download);
        // Later members of the same name win in the JSON reader.
        QJsonObject mod = object(withMod({})).value("mods").toArray().first().toObject();
        // Dropping the leading comma makes extra an object of its own: ,"download":"Server"
        // becomes {"download":"Server"}. Its members then replace those of the base mod.
        const QJsonObject changes = object("{" + extra.mid(1) + "}");
        for (auto it = changes.begin(); it != changes.end(); ++it)
            mod.insert(it.key(), it.value());
        VersionMod read;
        QVERIFY(readVersionMod(read, mod));
        QCOMPARE(int(read.type), type);
        QCOMPARE(read.typeRaw, typeRaw);
        QCOMPARE(int(read.downloadType), download);
        QVERIFY(!read.client);
    }

    void readsFabricLoaderVersion()
    {
        VersionLoader loader;
        // For fabric the version comes from metadata.loader, so the "x" in metadata.version must
        // be ignored. choose sits beside metadata, latest inside it.
        QVERIFY(readVersionLoader(loader, object(R"({"type":"fabric","choose":true,"metadata":{"loader":"0.15.0","version":"x","latest":true}})")));
        QCOMPARE(loader.version, QString("0.15.0"));
        QVERIFY(loader.choose && loader.latest && !loader.recommended);
    }

    void makesLibraryCoordinates_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("coordinate");
        // The last folder is the version, the one before it the artifact, and the rest joined by
        // dots the group.
        QTest::newRow("maven path") << "org/ow2/asm/asm-all/5.2/asm-all-5.2.jar" << "asm-all-5.2.jar" << "org.ow2.asm:asm-all:5.2";
        QTest::newRow("guava") << "" << "guava-21.0.jar" << "com.google.guava:guava:21.0";
        // The artifact name holds a hyphen itself, so cutting at the first one would give the
        // wrong version.
        QTest::newRow("commons-lang3") << "" << "commons-lang3-3.5.jar" << "org.apache.commons:commons-lang3:3.5";
        // The final 1 is a constant, not taken from "foo-1": the row "no hyphen" ends in it as
        // well.
        QTest::newRow("other with a hyphen") << "" << "foo-1.jar" << "org.zephlor.atlauncher:d41d8cd98f00b204e9800998ecf8427e:1";
        // The path a/b is too short to give group, artifact and version, so it falls back to the
        // md5.
        QTest::newRow("no hyphen") << "a/b" << "foo.jar" << "org.zephlor.atlauncher:d41d8cd98f00b204e9800998ecf8427e:1";
    }

    void makesLibraryCoordinates()
    {
        QFETCH(QString, server);
        QFETCH(QString, file);
        QFETCH(QString, coordinate);
        VersionLibrary library;
        library.server = server;
        library.file = file;
        library.md5 = "d41d8cd98f00b204e9800998ecf8427e";
        QCOMPARE(libraryCoordinate(library), coordinate);
    }

    void findsTweakClasses_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QStringList>("classes");
        QTest::newRow("both forms") << "--tweakClass a.B --width 3 --tweakClass=c.D" << QStringList{"a.B", "c.D"};
        QTest::newRow("none") << "--width 3" << QStringList{};
        // The argument is split at single spaces, so the part right after --tweakClass is empty
        // and is taken as the class; a.B is passed over.
        QTest::newRow("double space keeps the empty part") << "--tweakClass  a.B" << QStringList{""};
    }

    void findsTweakClasses()
    {
        QFETCH(QString, arguments);
        QFETCH(QStringList, classes);
        QCOMPARE(PackComponents::tweakClasses(arguments), classes);
    }

    void makesPackComponent_data()
    {
        QTest::addColumn<QString>("mainDepends");
        QTest::addColumn<QString>("argumentsDepends");
        QTest::addColumn<QString>("mainClass"); // expected; empty with no tweakers: no file
        QTest::addColumn<QStringList>("tweakers");
        QTest::newRow("no depends") << "" << "" << "a.Main" << QStringList{"a.T"};
        // The named mod is optional, yet being listed in the pack is enough to satisfy the
        // dependency.
        QTest::newRow("depends on a mod of the pack") << "Optional" << "Optional" << "a.Main" << QStringList{"a.T"};
        // The main class and the extra arguments have separate dependencies, so losing one leaves
        // the other in the file.
        QTest::newRow("main class depends on an absent mod") << "Absent" << "" << "" << QStringList{"a.T"};
        QTest::newRow("everything depends on an absent mod") << "Absent" << "Absent" << "" << QStringList{};
    }

    void makesPackComponent()
    {
        QFETCH(QString, mainDepends);
        QFETCH(QString, argumentsDepends);
        QFETCH(QString, mainClass);
        QFETCH(QStringList, tweakers);
        PackVersion version;
        VersionMod optional;
        optional.name = "Optional";
        optional.optional = true;
        version.mods = {optional};
        version.mainClass = {"a.Main", mainDepends};
        version.extraArguments = {"--tweakClass a.T", argumentsDepends};
        const VersionFile::Ptr file = PackComponents::packFile(version, "P 1", {});
        // A null file is right just when neither a main class nor a tweaker is left; the return
        // below then avoids dereferencing it.
        QCOMPARE(bool(file), !mainClass.isEmpty() || !tweakers.isEmpty());
        if (!file)
            return;
        QCOMPARE(file->name, QString("P 1"));
        QCOMPARE(file->mainClass, mainClass);
        QCOMPARE(file->tweakers, tweakers);
    }

    void knowsLiteLoaderJars()
    {
        QCOMPARE(PackComponents::liteLoaderVersion("1420785ecbfed5aff4a586c5c9dd97eb"), QString("1.12.2-SNAPSHOT"));
        QCOMPARE(PackComponents::liteLoaderVersion("b9bef8abc8dc309069aeba6fbbe58980"), QString("1.12.1-SNAPSHOT"));
        // The first key again in upper case: the lookup is case sensitive and gives an empty
        // string for a key it does not know.
        QVERIFY(PackComponents::liteLoaderVersion("1420785ECBFED5AFF4A586C5C9DD97EB").isEmpty());
    }

    void namesCacheEntries_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("md5");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "a.jar" << "0123456789abcdef0123456789abcdef" << "a-0123456789abcdef0123456789abcdef.jar";
        // The md5 goes before the last dot, so earlier dots stay in the base name.
        QTest::newRow("two dots") << "a.b.jar" << "0123456789abcdef0123456789abcdef" << "a.b-0123456789abcdef0123456789abcdef.jar";
        QTest::newRow("no md5") << "a.jar" << "" << "a-.jar";
        // An md5 that is not a plain hash is dropped, giving the same name as no md5, so its
        // slashes cannot move the entry to another folder.
        QTest::newRow("md5 that is a path") << "a.jar" << "../../x" << "a-.jar";
    }

    void namesCacheEntries()
    {
        QFETCH(QString, file);
        QFETCH(QString, md5);
        QFETCH(QString, name);
        QCOMPARE(ModPlacement::cacheName(file, md5), name);
    }

    void placesModTypes_data()
    {
        QTest::addColumn<int>("type");
        // An error needs its own mark because an empty folder is a valid result, as for root and
        // millenaire.
        QTest::addColumn<QString>("folder"); // "!": an error
        QTest::newRow("jar") << int(ModType::Jar) << "jarmods";
        QTest::newRow("dependency") << int(ModType::Dependency) << "mods/1.12.2";
        QTest::newRow("ic2lib") << int(ModType::Ic2Lib) << "mods/ic2";
        QTest::newRow("flan") << int(ModType::Flan) << "Flan";
        QTest::newRow("root") << int(ModType::Root) << "";
        QTest::newRow("millenaire") << int(ModType::Millenaire) << "";
        QTest::newRow("unknown") << int(ModType::Unknown) << "!";
    }

    void placesModTypes()
    {
        QFETCH(int, type);
        QFETCH(QString, folder);
        // "weird" stands for the raw type text and shows up only in the error message; the game
        // version forms the dependency folder.
        const auto placed = ModPlacement::folderForModType(ModType(type), "weird", "1.12.2");
        if (folder == "!")
            QCOMPARE(placed.error(), QString("Unknown mod type: weird"));
        else
            QCOMPARE(*placed, folder);
    }

    void detectsEscapes_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("escapes");
        QTest::newRow("inside") << "config/a" << false;
        QTest::newRow("folder itself") << "" << false;
        QTest::newRow("climbing") << "../x" << true;
        QTest::newRow("climbing through a name") << "a/../../x" << true;
        // Resolves to /tmp/staging/game2/x, which begins with the text /tmp/staging/game.
        // Comparing plain string prefixes would take it for inside.
        QTest::newRow("sibling with a common prefix") << "../game2/x" << true;
    }

    void detectsEscapes()
    {
        QFETCH(QString, relative);
        QFETCH(bool, escapes);
        QCOMPARE(ModPlacement::escapesFolder("/tmp/staging/game", relative), escapes);
    }
};

// Starts a QCoreApplication, so the tests run without a display. The moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(AtlManifestTest)
#include "AtlManifestTest.moc"
