/*
 * Feeds descriptor text to the ModUtils readers for mods.toml, mcmod.info, Forge version
 * properties and jar manifests, and compares what comes back. Qt Test runs each _data slot first
 * to fill a table, then runs the slot of the same name once per row, which fetches its columns by
 * name. The readers take byte arrays, so no jar or folder is needed. Expected records start from
 * modDetails() with loader, id, name and version, and rows set further fields on them.
 */
#include "minecraft/mod/ModUtils.h"

#include "tests/common/LogCapture.h"
#include "tests/minecraft/mod/ModDetailsPrinting.h"

#include <QTest>

using ModPlatform::Forge;

class ForgeModDescriptorsTest : public QObject {
    Q_OBJECT

private slots:
    void readsModsToml_data()
    {
        QTest::addColumn<QByteArray>("toml");
        QTest::addColumn<ModDetails>("details");

        // Ends inside the [[mods]] entry, so key lines appended to it belong to that entry, while
        // text put in front of it belongs to the root table. The rows below rely on both.
        const QByteArray mod = "[[mods]]\nmodId=\"foo\"\nversion=\"1.0\"\ndisplayName=\"Foo\"\n";
        QTest::newRow("basic") << mod << modDetails(Forge, "foo", "Foo", "1.0");

        ModDetails full = modDetails(Forge, "foo", "Foo", "1.0");
        full.description = "Does things";
        // The authors value stays one list element; it is not split at the comma.
        full.authors = QStringList{"Ann, Bob"};
        full.homeUrl = "https://foo.example";
        full.issueTracker = "https://foo.example/issues";
        // The single license string is expected in three of the four initializers; the third stays
        // empty.
        full.licenses = {ModLicense{"MIT", "MIT", {}, "MIT"}};
        full.iconFile = "foo.png";
        QTest::newRow("every field in the mods table")
            << mod + "description=\"Does things\"\nauthors=\"Ann, Bob\"\ndisplayURL=\"https://foo.example\"\n"
                     "issueTrackerURL=\"https://foo.example/issues\"\nlicense=\"MIT\"\nlogoFile=\"foo.png\"\n"
            << full;

        // Both keys appear twice: before [[mods]], hence in the root table, and again inside the
        // entry. Root and MIT are expected, so Inner and GPL are passed over.
        ModDetails rootFirst = modDetails(Forge, "foo", "Foo", "1.0");
        rootFirst.authors = QStringList{"Root"};
        rootFirst.licenses = {ModLicense{"MIT", "MIT", {}, "MIT"}};
        QTest::newRow("root table answers before the mods table")
            << "authors=\"Root\"\nlicense=\"MIT\"\n" + mod + "authors=\"Inner\"\nlicense=\"GPL\"\n" << rootFirst;

        ModDetails schemeless = modDetails(Forge, "foo", "Foo", "1.0");
        schemeless.homeUrl = "http://foo.example";
        QTest::newRow("address without scheme") << mod + "displayURL=\"foo.example\"\n" << schemeless;
        ModDetails capitals = modDetails(Forge, "foo", "Foo", "1.0");
        capitals.homeUrl = "http://HTTPS://foo.example";
        QTest::newRow("scheme in capitals") << mod + "displayURL=\"HTTPS://foo.example\"\n" << capitals;

        // version=3 is a TOML integer, not a string. The expected version is empty rather than
        // "3", and the rest of the entry is still read.
        QTest::newRow("integer version counts as absent")
            << QByteArray("[[mods]]\nmodId=\"foo\"\nversion=3\ndisplayName=\"Foo\"\n") << modDetails(Forge, "foo", "Foo");
        // Where no mod entry can be read the result is a default ModDetails, which does not even
        // carry the Forge loader that modDetails(Forge, ...) sets.
        QTest::newRow("syntax error") << QByteArray("[[mods]\nmodId=") << ModDetails();
        QTest::newRow("no mods array") << QByteArray("modId=\"foo\"\n") << ModDetails();
        QTest::newRow("mods not an array") << QByteArray("mods=\"foo\"\n") << ModDetails();
        QTest::newRow("empty mods array") << QByteArray("mods=[]\n") << ModDetails();
        QTest::newRow("mods element not a table") << QByteArray("mods=[1]\n") << ModDetails();

        // Of the nine entries below only bar and baz remain. forge, minecraft and neoforge are
        // dropped although they are required, and opt is optional. "Required" with a capital does
        // not match, and neither a numeric modId nor mandatory given as the string "true" counts.
        ModDetails required = modDetails(Forge, "foo", "Foo", "1.0");
        required.dependencies = QStringList{"bar", "baz"};
        const QByteArray dependencies =
            "[[dependencies.foo]]\nmodId=\"forge\"\nmandatory=true\n"
            "[[dependencies.foo]]\nmodId=\"minecraft\"\ntype=\"required\"\n"
            "[[dependencies.foo]]\nmodId=\"neoforge\"\ntype=\"required\"\n"
            "[[dependencies.foo]]\nmodId=\"bar\"\nmandatory=true\n"
            "[[dependencies.foo]]\nmodId=\"opt\"\ntype=\"optional\"\n"
            "[[dependencies.foo]]\nmodId=\"baz\"\ntype=\"required\"\n"
            "[[dependencies.foo]]\nmodId=\"typo\"\ntype=\"Required\"\n"
            "[[dependencies.foo]]\nmodId=42\nmandatory=true\n"
            "[[dependencies.foo]]\nmodId=\"stringy\"\nmandatory=\"true\"\n";
        QTest::newRow("dependencies under the own id") << mod + dependencies << required;
        // No key equals the mod's id foo, so another key stands in. zzz comes first in the text
        // but aaa is used, so sorted key order decides, not file order, and late is absent from
        // the result.
        QTest::newRow("dependencies under another id take the first key")
            << mod + "[[dependencies.zzz]]\nmodId=\"late\"\nmandatory=true\n"
                     "[[dependencies.aaa]]\nmodId=\"bar\"\nmandatory=true\n"
                     "[[dependencies.aaa]]\nmodId=\"baz\"\nmandatory=true\n"
            << required;
        // dependencies is itself the array here, with no mod id as key. An entry still counts by
        // either mandatory=true or type="required".
        QTest::newRow("dependencies as a root array")
            << mod + "[[dependencies]]\nmodId=\"bar\"\nmandatory=true\n[[dependencies]]\nmodId=\"baz\"\ntype=\"required\"\n"
            << required;
    }

    void readsModsToml()
    {
        QFETCH(QByteArray, toml);
        // QTEST fetches the expected value itself from the column named in its second argument, so
        // that column has no QFETCH.
        QTEST(ModUtils::readModsToml(toml), "details");
    }

    void readsMcmodInfo_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<ModDetails>("details");
        QTest::addColumn<int>("warnings");

        ModDetails full = modDetails(Forge, "Foo", "Foo Mod", "1.2");
        full.homeUrl = "http://foo.example";
        full.description = "Does things";
        // The number 7 in authorList is not dropped: it becomes an empty string and keeps its
        // place between Ann and Bob.
        full.authors = QStringList{"Ann", "", "Bob"};
        full.iconFile = "logo.png";
        // Five requiredMods entries come down to three. "loader:Bar@[1,)" loses the part up to the
        // colon and the part from the @, mod_Baz loses its prefix, and the last three entries
        // leave a single Forge.
        full.dependencies = QStringList{"Bar", "Baz", "Forge"};
        QTest::newRow("array form")
            << QByteArray(R"([{"modid":"mod_Foo","name":"Foo Mod","version":"1.2","url":"  foo.example ",)"
                R"("description":"Does things","authorList":["Ann",7,"Bob"],"logoFile":"logo.png",)"
                "\"requiredMods\":[\"loader:Bar@[1,)\",\"mod_Baz\",\"Forge\",\"mod_MinecraftForge\",\"loader:Forge@[1,)\"]},"
                R"({"modid":"second"}])")
            << full << 0;

        // authorList is present but empty, and that is enough to fall back to authors.
        // dependencies is read here because there is no requiredMods.
        ModDetails authors = modDetails(Forge, "foo");
        authors.authors = QStringList{"Cat"};
        authors.dependencies = QStringList{"dep"};
        QTest::newRow("authors and dependencies under their second keys")
            << QByteArray(R"([{"modid":"foo","authorList":[],"authors":["Cat"],"dependencies":["dep"]}])") << authors
            << 0;
        // The name "Example Mod" counts as no name, so the expected record has the id alone.
        QTest::newRow("example name") << QByteArray(R"([{"modid":"foo","name":"Example Mod"}])")
                                      << modDetails(Forge, "foo") << 0;
        QTest::newRow("object form") << QByteArray(R"({"modListVersion":2,"modList":[{"modid":"foo"}]})")
                                     << modDetails(Forge, "foo") << 0;
        // The lower-case spellings of both keys are accepted, as is a version given as the string
        // "2", and neither causes a warning.
        QTest::newRow("object form with lower-case keys")
            << QByteArray(R"({"modinfoversion":"2","modlist":[{"modid":"foo"}]})") << modDetails(Forge, "foo") << 0;
        // Version 1 does not stop the reading: the mod is returned in full, but three warnings are
        // logged on the way.
        QTest::newRow("old format number still read")
            << QByteArray(R"({"modListVersion":1,"modList":[{"modid":"foo"}]})") << modDetails(Forge, "foo") << 3;
        QTest::newRow("object form without a list") << QByteArray(R"({"modListVersion":2})") << ModDetails() << 0;
        // Only the first element is looked at. The valid object behind the 1 is not used instead,
        // and nothing is logged about it.
        QTest::newRow("first entry not an object") << QByteArray(R"([1, {"modid":"foo"}])") << ModDetails() << 0;
        QTest::newRow("not json") << QByteArray("{modid: foo") << ModDetails() << 0;
        QTest::newRow("a number") << QByteArray("3") << ModDetails() << 0;
    }

    void readsMcmodInfo()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, warnings);
        // Has to exist before the reader runs, because the warnings column counts what is logged
        // during the call.
        LogCapture log;
        QTEST(ModUtils::readMcmodInfo(json), "details");
        QCOMPARE(log.messages(QtWarningMsg).size(), warnings);
    }

    void readsForgeVersionProperties_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<QString>("version");
        // The numbers are joined with dots in the order major, minor, revision, build. The next
        // row leaves out the last two and still gets four parts, 14.23.0.0.
        QTest::newRow("all four") << QByteArray("forge.major.number=14\nforge.minor.number=23\n"
                                                "forge.revision.number=5\nforge.build.number=2860\n")
                                  << "14.23.5.2860";
        QTest::newRow("missing numbers are 0") << QByteArray("forge.major.number=14\nforge.minor.number=23\n")
                                               << "14.23.0.0";
    }

    void readsForgeVersionProperties()
    {
        QFETCH(QByteArray, properties);
        // Only the version comes from the input; the loader, id, name and address are the same for
        // each row.
        ModDetails expected = modDetails(Forge, "Forge", "Minecraft Forge");
        QFETCH(QString, version);
        expected.version = version;
        expected.homeUrl = "http://www.minecraftforge.net/forum/";
        QCOMPARE(ModUtils::readForgeVersionProperties(properties), expected);
    }

    void readsManifestVersion_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("version");
        // Together the rows cover three line endings: CRLF here, LF in the next row and a lone CR
        // in the one after it.
        QTest::newRow("plain") << QByteArray("Manifest-Version: 1.0\r\nImplementation-Version: 1.2.3\r\n") << "1.2.3";
        QTest::newRow("lower-case key") << QByteArray("implementation-version: 4.5\n") << "4.5";
        QTest::newRow("first of two") << QByteArray("Implementation-Version: 1\rImplementation-Version: 2\r") << "1";
        // NONE stands for the lack of a usable version: no such line, a key with nothing after it,
        // or the text of a build property that was never replaced by its value.
        QTest::newRow("no such line") << QByteArray("Manifest-Version: 1.0\n") << "NONE";
        QTest::newRow("key without value") << QByteArray("Implementation-Version: \n") << "NONE";
        QTest::newRow("unexpanded build property")
            << QByteArray("Implementation-Version: task ':jar' property 'archiveVersion'\n") << "NONE";
    }

    void readsManifestVersion()
    {
        QFETCH(QByteArray, manifest);
        QTEST(ModUtils::readManifestVersion(manifest), "version");
    }
};

// Creates a QCoreApplication, which is enough for readers that only handle bytes. The moc include
// has to follow, since the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ForgeModDescriptorsTest)
#include "ForgeModDescriptorsTest.moc"
