/*
 * Checks how the two Solder readers turn a JSON object into a struct, and which error text they
 * give for a bad one. Each data slot supplies rows to the slot it is named after, which parses the
 * row's JSON, calls the reader on a fresh struct and compares both the error and the fields.
 * Fields are compared after a failure too, so the rows also fix the order of reading and what is
 * left filled when it stops.
 */
#include "modplatform/technic/SolderPackManifest.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Text that is not JSON also ends up as an empty object, so a typo in a row's JSON shows as a
// "missing" error rather than a parse error.
QJsonObject parsed(const QByteArray &json)
{
    // A top-level array reaches the readers as an empty object, as the install task hands it on.
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class SolderPackManifestTest : public QObject {
    Q_OBJECT

private slots:
    void readsPack_data()
    {
        // Each row's list starts with two entries even when nothing was read, because an unset
        // QString compares equal to "".
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("read"); // recommended, latest, builds...
        QTest::addColumn<QString>("error");    // empty: must succeed

        QTest::newRow("three builds") << QByteArray(R"({"recommended":"1.0","latest":"1.2","builds":["1.0","1.1","1.2"]})")
                                      << QStringList{"1.0", "1.2", "1.0", "1.1", "1.2"} << "";
        QTest::newRow("no builds") << QByteArray(R"({"recommended":"1.0","latest":"1.0","builds":[]})")
                                   << QStringList{"1.0", "1.0"} << "";
        // Reading stops at the first fault: recommended is already stored, latest stays empty.
        QTest::newRow("missing latest keeps recommended")
            << QByteArray(R"({"recommended":"1.0","builds":[]})") << QStringList{"1.0", ""}
            << "'latest' is missing from its parent object";
        // Builds are appended one at a time, so "1" stays in the list when the number 2 after it
        // is refused.
        QTest::newRow("number among builds") << QByteArray(R"({"recommended":"1","latest":"2","builds":["1",2]})")
                                             << QStringList{"1", "2", "1"} << "Value is not a string";
        QTest::newRow("builds as object") << QByteArray(R"({"recommended":"1","latest":"2","builds":{}})")
                                          << QStringList{"1", "2"} << "'builds' is not an array";
        // A null value counts as present but of the wrong kind, hence another message than for a
        // missing key. The valid latest "2" is not reached.
        QTest::newRow("null recommended") << QByteArray(R"({"recommended":null,"latest":"2","builds":[]})")
                                          << QStringList{"", ""} << "'recommended' is not a string";
        QTest::newRow("top-level array") << QByteArray("[]") << QStringList{"", ""}
                                         << "'recommended' is missing from its parent object";
    }

    void readsPack()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, read);
        QFETCH(QString, error);
        Technic::SolderPack pack;
        const auto result = Technic::readSolderPack(pack, parsed(json));
        QCOMPARE(result.has_value(), error.isEmpty());
        QCOMPARE(result.error(), error);
        QCOMPARE(QStringList({pack.recommended, pack.latest}) + pack.builds, read);
    }

    void readsBuild_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("minecraft");
        QTest::addColumn<QStringList>("mods"); // name|version|md5|url
        QTest::addColumn<QString>("error");

        // The second mod has no version and an empty md5. Both read as empty and the mod is
        // accepted, giving "extra", two empty fields and "b.zip": "extra|||b.zip".
        QTest::newRow("two mods in order")
            << QByteArray(R"({"minecraft":"1.12.2","mods":[)"
                          R"({"name":"base","version":"1","md5":"900150983cd24fb0d6963f7d28e17f72","url":"a.zip"},)"
                          R"({"name":"extra","md5":"","url":"b.zip"}]})")
            << "1.12.2" << QStringList{"base|1|900150983cd24fb0d6963f7d28e17f72|a.zip", "extra|||b.zip"} << "";
        // Unlike the required keys, a version of the wrong kind is no error. The upper-case hash
        // passes and keeps its case.
        QTest::newRow("version of another kind reads empty")
            << QByteArray(R"({"minecraft":"","mods":[{"name":"a","version":3,"md5":"900150983CD24FB0D6963F7D28E17F72","url":"u"}]})")
            << "" << QStringList{"a||900150983CD24FB0D6963F7D28E17F72|u"} << "";
        QTest::newRow("md5 too short")
            << QByteArray(R"({"minecraft":"1.7.10","mods":[{"name":"a","md5":"zz","url":"u"}]})") << "1.7.10"
            << QStringList{} << "The md5 hash of a is not 32 hexadecimal digits: \"zz\"";
        // This text has the full 32 characters, so a check of the length alone would accept it;
        // only the final "g" is at fault.
        QTest::newRow("md5 with a letter past f")
            << QByteArray(R"({"minecraft":"1.7.10","mods":[{"name":"a","md5":"900150983cd24fb0d6963f7d28e17f7g","url":"u"}]})")
            << "1.7.10" << QStringList{} << "The md5 hash of a is not 32 hexadecimal digits: \"900150983cd24fb0d6963f7d28e17f7g\"";
        // An absent md5 is an error, while an empty one is accepted as in the first row.
        QTest::newRow("mod without md5")
            << QByteArray(R"({"minecraft":"1.7.10","mods":[{"name":"a","url":"u"}]})") << "1.7.10" << QStringList{}
            << "'md5' is missing from its parent object";
        QTest::newRow("mod without url")
            << QByteArray(R"({"minecraft":"1.7.10","mods":[{"name":"a","md5":""}]})") << "1.7.10" << QStringList{}
            << "'url' is missing from its parent object";
        QTest::newRow("mod that is a string") << QByteArray(R"({"minecraft":"1.7.10","mods":["a"]})") << "1.7.10"
                                              << QStringList{} << "Value is not an object";
        QTest::newRow("top-level array") << QByteArray("[]") << "" << QStringList{}
                                         << "'minecraft' is missing from its parent object";
    }

    void readsBuild()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, minecraft);
        QFETCH(QStringList, mods);
        QFETCH(QString, error);
        Technic::SolderPackBuild build;
        const auto result = Technic::readSolderPackBuild(build, parsed(json));
        QCOMPARE(result.error(), error);
        QCOMPARE(build.minecraft, minecraft);
        // One joined string per mod lets a single comparison cover order, count and fields.
        QStringList read;
        for (const auto &mod : build.mods)
            read << QStringList{mod.name, mod.version, mod.md5, mod.url}.join('|');
        QCOMPARE(read, mods);
    }
};

QTEST_GUILESS_MAIN(SolderPackManifestTest)
#include "SolderPackManifestTest.moc"
