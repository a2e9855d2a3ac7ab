/*
 * Checks how Fabric and Quilt mod descriptors are turned into ModDetails. The two readers report
 * differently: readFabricModJson returns the details by value and answers bad input with details
 * left at their defaults, while readQuiltModJson fills a caller's object and returns a result that
 * carries an error text. Because of that the Quilt rows also pin down what has already been filled
 * in when reading stops. The icon test sends the same JSON through both readers, as they have to
 * choose alike.
 */
#include "minecraft/mod/ModUtils.h"

#include "tests/minecraft/mod/ModDetailsPrinting.h"

#include <QTest>

using ModPlatform::Fabric;
using ModPlatform::Quilt;

class FabricModDescriptorsTest : public QObject {
    Q_OBJECT

private slots:
    void readsFabricModJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<ModDetails>("details");

        ModDetails full = modDetails(Fabric, "foo", "Foo", "1.0");
        full.description = "Does things";
        // Each entry of the authors array yields one author, usable or not: the object without a
        // name and the number 3 become the two empty strings.
        full.authors = QStringList{"Ann", "Bob", "", ""};
        full.homeUrl = "https://foo.example";
        full.issueTracker = "https://foo.example/issues";
        // A licence given as plain text fills name, id and description with that text and leaves
        // the address empty. An object fills the four fields from its own keys, and the number 5
        // is dropped.
        full.licenses = {ModLicense{"MIT", "MIT", {}, "MIT"}, ModLicense{"Own", "own", "https://l.example", "d"}};
        full.iconFile = "assets/foo/icon.png";
        // Of the four entries under depends, the loader, fabric-api and minecraft are left out, so
        // only sodium remains.
        full.dependencies = QStringList{"sodium"};
        QTest::newRow("every field")
            << QByteArray(R"({"schemaVersion":1,"id":"foo","version":"1.0","name":"Foo","description":"Does things",)"
                R"("authors":["Ann",{"name":"Bob"},{"contact":"x"},3],)"
                R"("contact":{"homepage":"https://foo.example","issues":"https://foo.example/issues"},)"
                R"("license":["MIT",{"name":"Own","id":"own","url":"https://l.example","description":"d"},5],)"
                R"("icon":"assets/foo/icon.png",)"
                R"("depends":{"fabricloader":"*","fabric-api":"*","minecraft":"1.20","sodium":"*"}})")
            << full;
        // Keys in reverse order read the same.
        QTest::newRow("keys in another order")
            << QByteArray(R"({"depends":{"sodium":"*","minecraft":"1.20","fabric-api":"*","fabricloader":"*"},)"
                R"("icon":"assets/foo/icon.png",)"
                R"("license":["MIT",{"description":"d","url":"https://l.example","id":"own","name":"Own"},5],)"
                R"("contact":{"issues":"https://foo.example/issues","homepage":"https://foo.example"},)"
                R"("authors":["Ann",{"name":"Bob"},{"contact":"x"},3],)"
                R"("description":"Does things","name":"Foo","version":"1.0","id":"foo","schemaVersion":1})")
            << full;

        // Without schemaVersion just id, version and name are taken; the authors and depends in
        // the row's JSON must leave no trace.
        ModDetails old = modDetails(Fabric, "foo", "Foo", "1.0");
        QTest::newRow("old format reads the basics only")
            << QByteArray(R"({"id":"foo","version":"1.0","name":"Foo","authors":["Ann"],"depends":{"bar":"*"}})")
            << old;
        QTest::newRow("name defaults to the id")
            << QByteArray(R"({"id":"foo","version":"1.0"})") << modDetails(Fabric, "foo", "foo", "1.0");
        // The id stands in for a name that is absent, not for one of the wrong type: the number 7
        // gives an empty name.
        QTest::newRow("name of the wrong type stays empty")
            << QByteArray(R"({"id":"foo","version":"1.0","name":7})") << modDetails(Fabric, "foo", {}, "1.0");
        QTest::newRow("depends as an array adds nothing")
            << QByteArray(R"({"schemaVersion":1,"id":"foo","name":"foo","depends":["bar"]})")
            << modDetails(Fabric, "foo", "foo");
        // The id comes before the point where the text breaks off, yet it must not show up: either
        // the whole document parses or nothing is taken from it.
        QTest::newRow("malformed json") << QByteArray(R"({"id":"foo",)") << modDetails(Fabric);
        QTest::newRow("a list") << QByteArray(R"([{"id":"foo"}])") << modDetails(Fabric);
    }

    void readsFabricModJson()
    {
        QFETCH(QByteArray, json);
        QTEST(ModUtils::readFabricModJson(json), "details");
    }

    // Both formats choose a logo from a map of sizes alike.
    void choosesIcon_data()
    {
        QTest::addColumn<QByteArray>("icon");
        QTest::addColumn<QString>("path");
        QTest::newRow("path") << QByteArray(R"("a.png")") << "a.png";
        // Sizes are compared as numbers. Compared as text, 64 would come after 128 and m.png would
        // win.
        QTest::newRow("largest size") << QByteArray(R"({"16":"s.png","128":"l.png","64":"m.png"})") << "l.png";
        QTest::newRow("sizes with x") << QByteArray(R"({"16x16":"s.png","128x128":"l.png"})") << "l.png";
        // First means first in sorted order, since QJsonObject keeps its keys sorted: big comes
        // before small although it is written second.
        QTest::newRow("no size falls back to the first key")
            << QByteArray(R"({"small":"s.png","big":"b.png"})") << "b.png";
        // Size 32 is larger but its value is no path, so the choice passes to the next usable
        // entry, 16.
        QTest::newRow("largest is no text") << QByteArray(R"({"16":"s.png","32":5})") << "s.png";
        QTest::newRow("empty map") << QByteArray("{}") << "";
        QTest::newRow("a number") << QByteArray("5") << "";
    }

    void choosesIcon()
    {
        QFETCH(QByteArray, icon);
        QFETCH(QString, path);
        const ModDetails fabric =
            ModUtils::readFabricModJson(R"({"schemaVersion":1,"id":"foo","icon":)" + icon + "}");
        QCOMPARE(fabric.iconFile, path);
        ModDetails quilt;
        // The icon is pasted in as raw JSON, so a row can hold a string, a map or a number. Here
        // id and version are required as well, because the Quilt reader stops with an error before
        // the metadata if either is missing.
        const auto read = ModUtils::readQuiltModJson(
            quilt, R"({"schema_version":1,"quilt_loader":{"id":"foo","version":"1","metadata":{"icon":)" + icon + "}}}");
        QVERIFY2(read, qPrintable(read.error()));
        QCOMPARE(quilt.iconFile, path);
    }

    void readsQuiltModJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<ModDetails>("details");
        QTest::addColumn<QString>("error");

        ModDetails full = modDetails(Quilt, "foo", "Foo", "1.0");
        full.description = "Does things";
        // The names are the keys of the contributors object and their roles are dropped. They
        // arrive sorted, not in the written order of Cat, Ann, Bob.
        full.authors = QStringList{"Ann", "Bob", "Cat"};
        full.homeUrl = "https://foo.example";
        full.issueTracker = "https://foo.example/issues";
        full.licenses = {ModLicense{"MIT", "MIT", {}, "MIT"}};
        full.iconFile = "icon.png";
        // Plain strings and objects with an id both count. Left out are quilt_loader, quilt_base
        // and minecraft, the optional entry and the number 7.
        full.dependencies = QStringList{"bar", "baz"};
        QTest::newRow("every field")
            << QByteArray(R"({"schema_version":1,"quilt_loader":{"id":"foo","version":"1.0",)"
                R"("metadata":{"name":"Foo","description":"Does things",)"
                  R"("contributors":{"Cat":"Owner","Ann":"Artist","Bob":"Coder"},)"
                  R"("contact":{"homepage":"https://foo.example","issues":"https://foo.example/issues"},)"
                  R"("license":"MIT","icon":"icon.png"},)"
                R"("depends":["quilt_loader","minecraft","bar",{"id":"baz"},{"id":"opt","optional":true},)"
                  R"({"id":"quilt_base"},7]}})")
            << full << "";

        // An unknown schema version is not an error: reading ends quietly with nothing filled in.
        QTest::newRow("other schema version")
            << QByteArray(R"({"schema_version":2,"quilt_loader":{"id":"foo","version":"1.0"}})") << modDetails(Quilt)
            << "";
        // Metadata of the wrong type is tolerated, unlike a wrong id or version, and the name
        // falls back to the id.
        QTest::newRow("name defaults to the id")
            << QByteArray(R"({"schema_version":1,"quilt_loader":{"id":"foo","version":"1.0","metadata":5}})")
            << modDetails(Quilt, "foo", "foo", "1.0") << "";
        QTest::newRow("loader block missing")
            << QByteArray(R"({"schema_version":1})") << modDetails(Quilt) << "Quilt mod info is not an object";
        QTest::newRow("id not a string")
            << QByteArray(R"({"schema_version":1,"quilt_loader":{"id":5,"version":"1.0"}})") << modDetails(Quilt)
            << "Mod ID is not a string";
        // The id is stored before the version is looked at, so it stays in the details although
        // the call fails.
        QTest::newRow("version missing")
            << QByteArray(R"({"schema_version":1,"quilt_loader":{"id":"foo"}})") << modDetails(Quilt, "foo")
            << "Mod version is not a string";

        // Reading stops at the homepage, and the fields set before it remain. The licence is
        // expected to be empty even though the JSON has one, because it is read after the contact
        // block.
        ModDetails partial = modDetails(Quilt, "foo", "Foo", "1.0");
        partial.description = "d";
        partial.authors = QStringList{"Ann"};
        QTest::newRow("homepage not a string keeps what came before")
            << QByteArray(R"({"schema_version":1,"quilt_loader":{"id":"foo","version":"1.0","metadata":{)"
                R"("name":"Foo","description":"d","contributors":{"Ann":"Owner"},)"
                R"("contact":{"homepage":{"url":"x"}},"license":"MIT"}}})")
            << partial << "Value is not a string";
        QTest::newRow("not an object") << QByteArray("[]") << modDetails(Quilt) << "quilt.mod.json is not an object";
    }

    void readsQuiltModJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        ModDetails details;
        // Set by the caller, since the expected details name Quilt even in rows where reading
        // fails at the very start.
        details.loaders = Quilt;
        const auto read = ModUtils::readQuiltModJson(details, json);
        // error() is asked for only after a failure; an empty error column therefore means that
        // the read must succeed.
        QCOMPARE(read ? QString() : read.error(), error);
        QTEST(details, "details");
    }

    void quiltParseErrorNamesTheFile()
    {
        ModDetails details;
        const auto read = ModUtils::readQuiltModJson(details, "{");
        QVERIFY(!read);
        // Only the start is compared, as the rest of the message is the JSON parser's own wording.
        QVERIFY2(read.error().startsWith("quilt.mod.json: Error parsing JSON"), qPrintable(read.error()));
    }
};

QTEST_GUILESS_MAIN(FabricModDescriptorsTest)
#include "FabricModDescriptorsTest.moc"
