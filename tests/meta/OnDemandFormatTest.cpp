/*
 * Reads each JSON document with both the on-demand readers and the JSON document readers, and
 * compares the results as lists of strings. A row's taken flag says whether the on-demand reader
 * must return a result. For a false row nothing more is checked; for a true row documentObject and
 * the matching parse function produce the reference to compare with. The two record helpers decide
 * what counts as equal, so a field they leave out can differ unnoticed. The checksum test instead
 * follows one text through both readers, a merge into a live list, and the index.
 */
#include "meta/OnDemandFormat.h"

#include "meta/Index.h"
#include "meta/JsonFormat.h"
#include "meta/Version.h"
#include "meta/VersionList.h"
#include "tests/meta/MetaDocuments.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

// The on-demand readers must give every document they take the records the JSON document
// readers give it, and leave every document those refuse to them, so that their messages stay.
namespace {

// Everything the rest of the program reads of a parsed list, in row order.
QStringList listRecords(const Meta::VersionList &list)
{
    // The list's own uid and name form the first record, so two lists without versions still
    // compare unequal when these differ.
    QStringList records{list.uid() + QLatin1Char('|') + list.name()};
    for (const Meta::Version::Ptr &version : list.versions()) {
        // One joined string per version keeps the comparison to a plain QStringList, where a
        // failure names the first index that differs.
        records.append(QStringList{version->uid(), version->version(), version->type(),
                                   QString::number(version->rawTime()), QString::number(version->isRecommended()),
                                   QString::number(version->isVolatile()),
                                   QString::number(version->carriesRecommendation()), version->expectedSha256(),
                                   MetaDocuments::requirementsText(version->requiredSet()), MetaDocuments::requirementsText(version->conflictSet())}
                           .join(QLatin1Char('|')));
    }
    // The record is added only when there is a recommended version, so having one and having none
    // differ in length too.
    if (const auto recommended = list.recommendedVersion())
        records.append(QStringLiteral("recommended ") + recommended->versionId());
    return records;
}

QStringList indexRecords(Meta::Index &index)
{
    QStringList records;
    // Lists are taken in the order lists() gives them, so the same packages in another order fail
    // the comparison.
    for (const auto &list : index.lists())
        records.append(list->uid() + QLatin1Char('|') + list->name() + QLatin1Char('|') + list->expectedSha256());
    return records;
}

// The JSON document reader's result: the records, or its error.
Expected<QJsonObject> documentObject(const QByteArray &json)
{
    // Text that doesn't parse and text whose top level isn't an object end in the same error. An
    // empty array parses without error, for instance, and is turned away by isObject().
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Unexpected(QStringLiteral("no object"));
    const QJsonObject object = document.object();
    // The format is checked before the object is handed on, so the parse functions called below
    // only get objects that passed it.
    if (auto format = Meta::checkFormatVersion(object, true); !format)
        return Unexpected(format.error());
    return object;
}

} // namespace

// Qt Test runs each test function once per row of its _data function. QFETCH finds a column by
// name and type, so a change to either must be made in both functions.
class OnDemandFormatTest : public QObject {
    Q_OBJECT

private slots:
    void versionList_data();
    void versionList();
    void index_data();
    void index();
    void checksumsReadBackAsWritten_data();
    void checksumsReadBackAsWritten();
};

// A true row must be readable by the JSON document reader as well, since versionList() goes on to
// compare the two. A false row states only what the on-demand reader does.
void OnDemandFormatTest::versionList_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("taken");
    // This version has no checksum, flags or requirements, so the rows using it also compare what
    // both readers give for absent keys.
    const QByteArray entry = R"({"version":"1.0","releaseTime":"2020-01-02T03:04:05Z","type":"release"})";
    // The second version's time carries an offset: 03:04:05+02:00 is 01:04:05 UTC, so a reader
    // that dropped it would be two hours away from the other. Its requirements name x twice, which
    // both readers must treat alike.
    QTest::newRow("plain") << QByteArray(R"({"formatVersion":1,"uid":"a","name":"A","versions":[)" + entry +
                                         R"(,{"version":"2.0","releaseTime":"2021-01-02T03:04:05+02:00",)"
                                         R"("type":"snapshot","recommended":true,"volatile":true,"sha256":"ab",)"
                                         R"("requires":[{"uid":"x","equals":"1"},{"uid":"x","equals":"2"},)"
                                         R"({"uid":"y","suggests":"3"}],"conflicts":[{"uid":"z"}]}]})")
                           << true;
    // The versions come before the uid they belong to, so the reader can't count on knowing the
    // uid when it meets them.
    QTest::newRow("uid after the versions") << QByteArray(R"({"versions":[)" + entry +
                                                          R"(],"name":"A","formatVersion":0,"uid":"a"})")
                                            << true;
    QTest::newRow("escaped keys and texts")
        << QByteArray(R"({"formatVersion":1,"\u0075id":"a\u00e9","versions":[{"version":"\u00fc","rele)"
                      R"(aseTime":"2020-01-02T03:04:05Z"}]})")
        << true;
    // A wrong kind in these optional keys is no reason to refuse the document, whereas a uid that
    // is a number is one, as a row below shows. The format 1.5 passes here while 2 does not.
    QTest::newRow("values of other kinds read empty or false")
        << QByteArray(R"({"formatVersion":1.5,"uid":"a","name":3,"versions":[{"version":"1","releaseTime":)"
                      R"("2020-01-02T03:04:05Z","type":null,"sha256":[1],"recommended":"yes","volatile":1}]})")
        << true;
    // Unknown keys occur both at the top level and inside a version, and the nested value must be
    // skipped whole for the keys after it to be found.
    QTest::newRow("unknown keys") << QByteArray(R"({"formatVersion":1,"uid":"a","extra":{"b":[1,2.5e3,null,)"
                                                R"(true,{"c":"d"}]},"versions":[{"version":"1","x":[],)"
                                                R"("releaseTime":"2020-01-02T03:04:05Z"}]})")
                                  << true;
    QTest::newRow("release times QDateTime reads")
        << QByteArray(R"({"formatVersion":1,"uid":"a","versions":[{"version":"1","releaseTime":)"
                      R"("2020-01-02T03:04:05.250Z"},{"version":"2","releaseTime":"2020-01-02"}]})")
        << true;
    // Equal lists are made once and shared, so lists that differ in any text must not pass for
    // one another.
    QTest::newRow("requirement lists alike and not")
        << QByteArray(R"({"formatVersion":1,"uid":"a","versions":[)"
                      R"({"version":"1","releaseTime":"2020-01-01T00:00:00Z","requires":[{"uid":"x","equals":"1"}]},)"
                      R"({"version":"2","releaseTime":"2020-01-02T00:00:00Z","requires":[{"uid":"x","equals":"1"}]},)"
                      R"({"version":"3","releaseTime":"2020-01-03T00:00:00Z","requires":[{"uid":"x","equals":"2"}]},)"
                      R"({"version":"4","releaseTime":"2020-01-04T00:00:00Z","requires":[{"uid":"x","suggests":"1"}]},)"
                      R"({"version":"5","releaseTime":"2020-01-05T00:00:00Z","requires":[{"uid":"x1"}]},)"
                      R"({"version":"6","releaseTime":"2020-01-06T00:00:00Z","requires":[{"uid":"x","equals":"1"},)"
                      R"({"uid":"y"}]},)"
                      R"({"version":"7","releaseTime":"2020-01-07T00:00:00Z","requires":[{"uid":"y"},)"
                      R"({"uid":"x","equals":"1"}]},)"
                      R"({"version":"8","releaseTime":"2020-01-08T00:00:00Z","requires":[],)"
                      R"("conflicts":[{"uid":"x","equals":"1"}]},)"
                      R"({"version":"9","releaseTime":"2020-01-09T00:00:00Z","requires":[{"uid":"x","equals":"1"},)"
                      R"({"uid":"x","equals":"3"}]},)"
                      R"({"version":"10","releaseTime":"2020-01-10T00:00:00Z","requires":[{"uid":"x","equals":"3"},)"
                      R"({"uid":"x","equals":"1"}]}]})")
        << true;
    // An object in place of the versions array is taken, unlike an object in place of requires,
    // which is refused below.
    QTest::newRow("versions no array") << QByteArray(R"({"formatVersion":1,"uid":"a","versions":{}})") << true;
    // The reader must give up a document that repeats uid or version instead of choosing one of
    // the two values.
    QTest::newRow("key twice") << QByteArray(R"({"formatVersion":1,"uid":"a","versions":[{"version":"1",)"
                                             R"("version":"2","releaseTime":"2020-01-02T03:04:05Z"}]})")
                               << false;
    QTest::newRow("uid twice") << QByteArray(R"({"formatVersion":1,"uid":"a","uid":"b","versions":[]})") << false;
    // The object is complete before the x, so the reader has to look past the closing brace before
    // it reports success.
    QTest::newRow("garbage at the end") << QByteArray(R"({"formatVersion":1,"uid":"a","versions":[]} x)") << false;
    // The fault lies under a key nobody reads: skipping a value must still notice that it is
    // malformed.
    QTest::newRow("broken unknown value")
        << QByteArray(R"({"formatVersion":1,"uid":"a","x":[1,,2],"versions":[]})") << false;
    QTest::newRow("no release time") << QByteArray(R"({"formatVersion":1,"uid":"a","versions":[{"version":"1"}]})")
                                     << false;
    QTest::newRow("requires no array")
        << QByteArray(R"({"formatVersion":1,"uid":"a","versions":[{"version":"1","releaseTime":)"
                      R"("2020-01-02T03:04:05Z","requires":{}}]})")
        << false;
    QTest::newRow("requirement without uid")
        << QByteArray(R"({"formatVersion":1,"uid":"a","versions":[{"version":"1","releaseTime":)"
                      R"("2020-01-02T03:04:05Z","requires":[{"equals":"1"}]}]})")
        << false;
    QTest::newRow("format 2") << QByteArray(R"({"formatVersion":2,"uid":"a","versions":[]})") << false;
    QTest::newRow("no format") << QByteArray(R"({"uid":"a","versions":[]})") << false;
    QTest::newRow("uid no string") << QByteArray(R"({"formatVersion":1,"uid":1,"versions":[]})") << false;
    QTest::newRow("array") << QByteArray("[]") << false;
    // The document after the three mark bytes is well formed, so the mark alone must cause the
    // refusal.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{\"formatVersion\":1,\"uid\":\"a\",\"versions\":[]}")
                                     << false;
    // The byte FF can't occur in UTF-8. The backslash after it ends the hex escape; a hex digit
    // there would be taken into it.
    QTest::newRow("not UTF-8") << QByteArray("{\"formatVersion\":1,\"uid\":\"a\xFF\",\"versions\":[]}") << false;
}

void OnDemandFormatTest::versionList()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, taken);
    // Read from a buffer with no room behind the text, and from one with room, which is not copied.
    QByteArray padded = json;
    padded.reserve(json.size() + 128);
    // The copies in this list share their buffers with json and padded, so the reserved room is
    // still there inside the loop.
    for (const QByteArray &bytes : {json, padded}) {
        const auto read = Meta::readVersionListOnDemand(bytes);
        QCOMPARE(bool(read), taken);
        // The loop goes on instead of returning, so that a refusal is checked for the second
        // buffer too.
        if (!taken)
            continue;
        const auto object = documentObject(bytes);
        QVERIFY2(object, qPrintable(object.error()));
        const auto parsed = Meta::parseVersionListJson(*object);
        QVERIFY2(parsed, qPrintable(parsed.error()));
        QCOMPARE(listRecords(*read), listRecords(**parsed));
    }
}

void OnDemandFormatTest::index_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("taken");
    // The second package gives its checksum before its uid, and the third has a null name and an
    // unknown nested value.
    QTest::newRow("plain") << QByteArray(R"({"formatVersion":1,"packages":[{"uid":"a","name":"A","sha256":"1"},)"
                                         R"({"sha256":"2","uid":"b"},{"uid":"c","name":null,"other":[{}]}]})")
                           << true;
    // The key must be present but need not hold an array: text is taken here, while a missing key
    // is refused in the next row.
    QTest::newRow("packages no array") << QByteArray(R"({"packages":"none","formatVersion":1})") << true;
    QTest::newRow("no packages") << QByteArray(R"({"formatVersion":1})") << false;
    QTest::newRow("package no object") << QByteArray(R"({"formatVersion":1,"packages":[1]})") << false;
    QTest::newRow("package without uid") << QByteArray(R"({"formatVersion":1,"packages":[{"name":"A"}]})") << false;
    QTest::newRow("name twice") << QByteArray(R"({"formatVersion":1,"packages":[{"uid":"a","name":"A","name":"B"}]})")
                                << false;
    QTest::newRow("format text") << QByteArray(R"({"formatVersion":"1","packages":[]})") << false;
    // The one package is complete but the array and the outer object stay open, so having read a
    // package mustn't be enough for a result.
    QTest::newRow("truncated") << QByteArray(R"({"formatVersion":1,"packages":[{"uid":"a"})") << false;
}

void OnDemandFormatTest::index()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, taken);
    const auto read = Meta::readIndexOnDemand(json);
    QCOMPARE(bool(read), taken);
    if (!taken)
        return;
    const auto object = documentObject(json);
    QVERIFY2(object, qPrintable(object.error()));
    const auto parsed = Meta::parseIndexJson(*object);
    QVERIFY2(parsed, qPrintable(parsed.error()));
    QCOMPARE(indexRecords(*read), indexRecords(**parsed));
}

// Checksums are kept as bytes when they are written as the service writes them; whatever the
// form, a document's checksum must be given back as its text was, since it is compared as text
// with the checksum of the file.
void OnDemandFormatTest::checksumsReadBackAsWritten_data()
{
    QTest::addColumn<QString>("sha256");
    // Sixteen digits four times make 64, the length of a SHA-256 in hex. Most rows below depart
    // from that form in a single respect.
    const QString digest = QStringLiteral("0123456789abcdef").repeated(4);
    QTest::newRow("the service's lower-case digits") << digest;
    QTest::newRow("upper case") << digest.toUpper();
    // The digest ends in f, so this text differs from it by case alone; reading it back in lower
    // case would fail.
    QTest::newRow("one upper-case digit") << digest.left(63) + QLatin1Char('F');
    QTest::newRow("a digit short") << digest.left(63);
    QTest::newRow("a digit more") << digest + QLatin1Char('0');
    QTest::newRow("a letter past f") << digest.left(63) + QLatin1Char('g');
    // The low byte of 0x130 is 0x30, the code of the digit 0. A check that narrowed the character
    // to eight bits would accept it and lose the original.
    QTest::newRow("a unit whose low byte is a digit") << digest.left(63) + QChar(0x130);
    QTest::newRow("a short text") << QStringLiteral("ab");
}

void OnDemandFormatTest::checksumsReadBackAsWritten()
{
    QFETCH(QString, sha256);
    const QByteArray list = MetaDocuments::bytes(
        MetaDocuments::versionList("a", "A", {MetaDocuments::versionEntry("1", 1, "release", sha256)}));
    const auto read = Meta::readVersionListOnDemand(list);
    QVERIFY(read);
    QCOMPARE(read->versions().at(0)->expectedSha256(), sha256);
    const auto object = documentObject(list);
    QVERIFY2(object, qPrintable(object.error()));
    const auto parsed = Meta::parseVersionListJson(*object);
    QVERIFY2(parsed, qPrintable(parsed.error()));
    QCOMPARE((*parsed)->versions().at(0)->expectedSha256(), sha256);

    // A live version takes the checksum of each fresh copy, whatever form it held before.
    Meta::VersionList live("a");
    // The live list starts with a checksum of 64 lower-case digits, so the short and odd forms
    // have to replace a regular one.
    QVERIFY(live.loadFromJson(MetaDocuments::versionList(
        "a", "A", {MetaDocuments::versionEntry("1", 1, "release", QStringLiteral("ff").repeated(32))})));
    live.mergeParsed(read);
    QCOMPARE(live.version("1")->expectedSha256(), sha256);
    // This entry is built without a checksum, and loading it must leave the one already held in
    // place.
    QVERIFY(live.loadFromJson(MetaDocuments::versionList("a", "A", {MetaDocuments::versionEntry("1", 1)})));
    QCOMPARE(live.version("1")->expectedSha256(), sha256);

    const QByteArray index =
        MetaDocuments::bytes(MetaDocuments::index({MetaDocuments::package("a", "A", sha256)}));
    const auto indexRead = Meta::readIndexOnDemand(index);
    QVERIFY(indexRead);
    QCOMPARE(indexRead->lists().at(0)->expectedSha256(), sha256);
}

QTEST_GUILESS_MAIN(OnDemandFormatTest)
#include "OnDemandFormatTest.moc"
