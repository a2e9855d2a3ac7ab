/*
 * Checks the functions that turn metadata JSON into index, list and version objects, and the one
 * that writes requirements back, without network or settings. Most cases are tables: a _data
 * function lists the input with the expected result or error text, and its namesake parses one row
 * at a time. In tables that mix good and bad input, an empty error column means success. Error
 * texts are compared exactly, so rewording one in the parser breaks a row here. The other tests
 * build documents in code and check sorting, lookup by id and where a version takes its uid from.
 */
#include "meta/JsonFormat.h"

#include "meta/Index.h"
#include "meta/Version.h"
#include "meta/VersionList.h"
#include "tests/meta/MetaDocuments.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QJsonObject>

namespace {

// Malformed text and a top-level array both give an empty object instead of an error. A typing
// mistake in a row's JSON therefore shows up as a missing key.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// The class has no members, so each test can run alone and in any order.
class JsonFormatTest : public QObject {
    Q_OBJECT

private slots:
    void checkFormatVersion_data();
    void checkFormatVersion();
    void readRequirementList_data();
    void readRequirementList();
    void requirementSetsCompareByUid();
    void writeRequirementList();
    void parseIndex_data();
    void parseIndex();
    void parseVersionEntry();
    void releaseTimes_data();
    void releaseTimes();
    void parseVersionEntryErrors_data();
    void parseVersionEntryErrors();
    void parseVersionListSortsNewestFirst();
    void parseVersionDocumentUsesItsOwnUid();
};

void JsonFormatTest::checkFormatVersion_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("error");
    QTest::newRow("1") << QByteArray(R"({"formatVersion": 1})") << true << QString();
    // 0 and 1 are the accepted versions; the next two rows try the nearest values outside that
    // range.
    QTest::newRow("0") << QByteArray(R"({"formatVersion": 0})") << true << QString();
    QTest::newRow("2") << QByteArray(R"({"formatVersion": 2})") << true << "format version is not supported";
    QTest::newRow("-1") << QByteArray(R"({"formatVersion": -1})") << true << "format version is not supported";
    QTest::newRow("text") << QByteArray(R"({"formatVersion": "1"})") << true << "format version is not a number";
    QTest::newRow("null") << QByteArray(R"({"formatVersion": null})") << true << "format version is not a number";
    // 1.5 passes as a number but is not whole. QJsonValue::toInt() gives its default, 0, for such
    // a value, and 0 is accepted.
    QTest::newRow("fraction reads as 0") << QByteArray(R"({"formatVersion": 1.5})") << true << QString();
    QTest::newRow("missing, required") << QByteArray("{}") << true << "format version is missing";
    // The flag matters when the key is absent: the same empty object is an error in the row above
    // and passes here.
    QTest::newRow("missing, optional") << QByteArray("{}") << false << QString();
}

void JsonFormatTest::checkFormatVersion()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, required);
    QFETCH(QString, error);
    const auto checked = Meta::checkFormatVersion(parse(json), required);
    QCOMPARE(checked.has_value(), error.isEmpty());
    QCOMPARE(checked.error(), error);
}

void JsonFormatTest::readRequirementList_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("records"); // uid=equals=suggests;... in set order
    QTest::addColumn<QString>("error");
    // An absent key means no requirements and is not an error, unlike a key that holds the wrong
    // type.
    QTest::newRow("missing key") << QByteArray("{}") << QString() << QString();
    // The set is ordered by uid, so "a" comes out first although the document lists it second. Its
    // absent fields read as empty text, which gives "a==".
    QTest::newRow("full records")
        << QByteArray(R"({"requires": [{"uid": "b", "equals": "1", "suggests": "2"}, {"uid": "a"}]})")
        << "a==;b=1=2" << QString();
    // A set ignores an insertion whose key it already holds, so the later record with "equals" 2
    // is dropped without an error.
    QTest::newRow("same uid twice keeps the first")
        << QByteArray(R"({"requires": [{"uid": "a", "equals": "1"}, {"uid": "a", "equals": "2"}]})") << "a=1="
        << QString();
    QTest::newRow("not an array") << QByteArray(R"({"requires": {}})") << QString() << "'requires' is not an array";
    QTest::newRow("element not an object") << QByteArray(R"({"requires": [1]})") << QString()
                                           << "Value is not an object";
    QTest::newRow("uid missing") << QByteArray(R"({"requires": [{"equals": "1"}]})") << QString()
                                 << "'uid' is missing from its parent object";
    QTest::newRow("uid not a string") << QByteArray(R"({"requires": [{"uid": 5}]})") << QString()
                                      << "'uid' is not a string";
    // "equals" may be left out, but when it is present it must be text; a number is not converted.
    QTest::newRow("equals not a string") << QByteArray(R"({"requires": [{"uid": "a", "equals": 1}]})") << QString()
                                         << "'equals' is not a string";
}

void JsonFormatTest::readRequirementList()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, records);
    QFETCH(QString, error);
    const auto read = Meta::readRequirementList(parse(json), QStringLiteral("requires"));
    QCOMPARE(read.has_value(), error.isEmpty());
    // A failed read holds no set to walk through, so the row ends after its error text is checked.
    if (!read) {
        QCOMPARE(read.error(), error);
        return;
    }
    QStringList texts;
    for (const auto &requirement : *read)
        texts.append(requirement.uid + '=' + requirement.equals + '=' + requirement.suggests);
    QCOMPARE(texts.join(';'), records);
}

void JsonFormatTest::requirementSetsCompareByUid()
{
    // Both sets name "a" and "b" but differ in the other fields, and still count as equal. Code
    // that must notice a changed "equals" or "suggests" cannot rely on comparing the sets.
    const Meta::RequireSet one{{"a", "1", {}}, {"b", {}, {}}};
    const Meta::RequireSet other{{"a", "2", "3"}, {"b", "4", {}}};
    const Meta::RequireSet shorter{{"a", "1", {}}};
    QVERIFY(one == other);
    QVERIFY(one != shorter);
}

void JsonFormatTest::writeRequirementList()
{
    QJsonObject target;
    // A null pointer and an empty set both leave the target untouched. No empty array is written,
    // which fits the reader, where an absent key gives an empty set.
    Meta::writeRequirementList(target, nullptr, QStringLiteral("requires"));
    const Meta::RequireSet empty;
    Meta::writeRequirementList(target, &empty, QStringLiteral("requires"));
    QVERIFY(target.isEmpty());

    const Meta::RequireSet set{{"b", "1", {}}, {"a", {}, "2"}};
    Meta::writeRequirementList(target, &set, QStringLiteral("requires"));
    // Records are written in uid order, not in the order they were listed, and empty fields are
    // left out: "a" has no "equals" and "b" has no "suggests".
    const QJsonArray expected{QJsonObject{{"uid", "a"}, {"suggests", "2"}}, QJsonObject{{"uid", "b"}, {"equals", "1"}}};
    QCOMPARE(target.value("requires").toArray(), expected);

    const auto readBack = Meta::readRequirementList(target, QStringLiteral("requires"));
    QVERIFY2(readBack, qPrintable(readBack.error()));
    QCOMPARE(readBack->size(), std::size_t(2));
    // The first record is "a", so its "2" shows that the field survived writing and reading.
    QCOMPARE(readBack->begin()->suggests, QStringLiteral("2"));
}

void JsonFormatTest::parseIndex_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("uids"); // comma separated
    QTest::addColumn<QString>("error");
    // The second package has no name; the uid alone is enough for a package.
    QTest::newRow("two packages") << QByteArray(R"({"packages": [{"uid": "a", "name": "A"}, {"uid": "b"}]})")
                                  << "a,b" << QString();
    // A value of the wrong type counts as an empty list, while the row below shows that an absent
    // key is an error.
    QTest::newRow("packages not an array reads as none") << QByteArray(R"({"packages": 5})") << QString()
                                                         << QString();
    QTest::newRow("packages missing") << QByteArray("{}") << QString()
                                      << "'packages' is missing from its parent object";
    // The message names the key of the array, not the position of the element that is wrong.
    QTest::newRow("package not an object") << QByteArray(R"({"packages": ["a"]})") << QString()
                                           << "'packages' is not an object";
    // One package without a uid fails the whole document, although the package before it is valid.
    QTest::newRow("uid missing") << QByteArray(R"({"packages": [{"uid": "a"}, {"name": "B"}]})") << QString()
                                 << "'uid' is missing from its parent object";
}

void JsonFormatTest::parseIndex()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, uids);
    QFETCH(QString, error);
    const auto index = Meta::parseIndexJson(parse(json));
    QCOMPARE(index.has_value(), error.isEmpty());
    if (!index) {
        QCOMPARE(index.error(), error);
        return;
    }
    QStringList found;
    // Lists are visited in row order, so the joined text also checks that the order of the
    // document is kept.
    for (const auto &list : (*index)->lists())
        found.append(list->uid());
    QCOMPARE(found.join(','), uids);
}

void JsonFormatTest::parseVersionEntry()
{
    const QJsonObject entry{
        {"version", "1.0"},
        {"releaseTime", "1970-01-01T00:16:40.900Z"},
        {"type", "snapshot"},
        {"recommended", true},
        {"volatile", true},
        {"requires", QJsonArray{QJsonObject{{"uid", "net.minecraft"}, {"equals", "1.20.1"}}}},
        {"conflicts", QJsonArray{QJsonObject{{"uid", "x"}}}},
        {"sha256", "abc"},
    };
    const auto version = Meta::parseVersionEntry(QStringLiteral("a.b"), entry);
    QVERIFY2(version, qPrintable(version.error()));
    // The first star takes the shared pointer out of the result, the second reaches the version
    // itself.
    const Meta::Version &parsed = **version;
    QCOMPARE(parsed.uid(), QStringLiteral("a.b"));
    QCOMPARE(parsed.version(), QStringLiteral("1.0"));
    QCOMPARE(parsed.rawTime(), qint64(1000)); // milliseconds cut away
    QCOMPARE(parsed.type(), QStringLiteral("snapshot"));
    QVERIFY(parsed.isRecommended());
    QVERIFY(parsed.isVolatile());
    // Being recommended is a value of the entry. This flag stays false for an entry parsed by
    // itself and is true for entries parsed as part of a list, as the sorting test checks.
    QVERIFY(!parsed.carriesRecommendation());
    QCOMPARE(parsed.requiredSet().begin()->equals, QStringLiteral("1.20.1"));
    QCOMPARE(parsed.conflictSet().size(), std::size_t(1));
    QCOMPARE(parsed.expectedSha256(), QStringLiteral("abc"));
    // An entry only describes a version; data() stays empty until the version's own document is
    // read.
    QVERIFY(!parsed.data());
}

// Release times are whole seconds since the epoch whatever zone they were written in; texts
// that are not the service's usual form read as QDateTime reads them.
void JsonFormatTest::releaseTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds");
    // For unusual texts the expected number is worked out by QDateTime during the run. The row
    // without a zone therefore holds in whatever local time zone the test runs in.
    const auto asQtReads = [](const QString &text) {
        return QDateTime::fromString(text, Qt::ISODate).toMSecsSinceEpoch() / 1000;
    };
    QTest::newRow("utc") << "2017-07-14T02:40:00Z" << qint64(1500000000);
    QTest::newRow("zero offset") << "2017-07-14T02:40:00+00:00" << qint64(1500000000);
    // An offset east of Greenwich is subtracted: 04:40 minus 2 hours is 02:40 UTC, the same
    // instant as in the first row.
    QTest::newRow("offset east") << "2017-07-14T04:40:00+02:00" << qint64(1500000000);
    // The minutes share the sign of the hours: 21:10 plus 5 hours 30 minutes is 02:40 on the
    // following day.
    QTest::newRow("offset west with minutes") << "2017-07-13T21:10:00-05:30" << qint64(1500000000);
    QTest::newRow("leap day") << "2020-02-29T12:00:00Z" << qint64(1582977600);
    // 2100 is divisible by 100 but not by 400, so March 1 follows February 28. Counting it as a
    // leap year would give a result 86400 seconds too high.
    QTest::newRow("century without leap day") << "2100-03-01T00:00:00Z" << qint64(4107542400);
    // Times before 1970 are negative, so -1 is an ordinary value here and cannot double as an
    // error mark.
    QTest::newRow("before the epoch") << "1969-12-31T23:59:59Z" << qint64(-1);
    QTest::newRow("fraction of a second") << "1970-01-01T00:16:40.900Z" << qint64(1000);
    QTest::newRow("day that does not exist") << "2019-02-29T00:00:00Z" << asQtReads("2019-02-29T00:00:00Z");
    QTest::newRow("hour 24") << "2017-07-14T24:00:00Z" << asQtReads("2017-07-14T24:00:00Z");
    QTest::newRow("large offset") << "2017-07-14T02:40:00+14:00" << asQtReads("2017-07-14T02:40:00+14:00");
    QTest::newRow("no zone") << "2017-07-14T02:40:00" << asQtReads("2017-07-14T02:40:00");
    QTest::newRow("not a time") << "x" << asQtReads("x");
}

void JsonFormatTest::releaseTimes()
{
    QFETCH(QString, text);
    QFETCH(qint64, seconds);
    // These two keys are the least an entry needs; the error table that follows shows that leaving
    // out either one is refused.
    const auto version = Meta::parseVersionEntry(QStringLiteral("a"), {{"version", "1"}, {"releaseTime", text}});
    QVERIFY2(version, qPrintable(version.error()));
    QCOMPARE((*version)->rawTime(), seconds);
}

void JsonFormatTest::parseVersionEntryErrors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    // The release time has the wrong type as well, but the version is checked first and its error
    // is the one reported.
    QTest::newRow("version missing") << QByteArray(R"({"releaseTime": 5})")
                                     << "'version' is missing from its parent object";
    QTest::newRow("version not a string") << QByteArray(R"({"version": 1, "releaseTime": "x"})")
                                          << "'version' is not a string";
    QTest::newRow("release time missing") << QByteArray(R"({"version": "1"})")
                                          << "'releaseTime' is missing from its parent object";
    // "x" is no obstacle, since a text that is not a time is still accepted as a release time.
    // That lets the parser get as far as the conflicts.
    QTest::newRow("bad conflicts") << QByteArray(R"({"version": "1", "releaseTime": "x", "conflicts": 3})")
                                   << "'conflicts' is not an array";
}

void JsonFormatTest::parseVersionEntryErrors()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    const auto version = Meta::parseVersionEntry(QStringLiteral("a"), parse(json));
    QVERIFY(!version);
    QCOMPARE(version.error(), error);
}

void JsonFormatTest::parseVersionListSortsNewestFirst()
{
    using namespace MetaDocuments;
    // The entries are deliberately out of order: times 10, 30 and 20 must come out as 30, 20 and
    // 10.
    const QJsonObject document = versionList("a", "A", {versionEntry("old", 10), versionEntry("new", 30),
                                                        versionEntry("mid", 20, "snapshot")});
    const auto list = Meta::parseVersionListJson(document);
    QVERIFY2(list, qPrintable(list.error()));
    QCOMPARE((*list)->name(), QStringLiteral("A"));
    QStringList ids;
    for (const auto &version : (*list)->versions()) {
        ids.append(version->version());
        QVERIFY(version->carriesRecommendation());
    }
    QCOMPARE(ids, (QStringList{"new", "mid", "old"}));
    QCOMPARE((*list)->recommendedVersion()->versionId(), QStringLiteral("new"));
    // The parsed list finds its rows by id, and finding one adds no row.
    QVERIFY((*list)->hasVersion("mid"));
    QVERIFY(!(*list)->hasVersion("none"));
    // "old" is first in the document but sits at row 2 after sorting, so the lookup by id has to
    // match the sorted rows.
    QCOMPARE((*list)->version("old"), (*list)->versions().at(2));
    QCOMPARE((*list)->versionCount(), 3);

    // One entry without a release time fails the whole list; the valid entry "ok" is not returned
    // on its own.
    const auto broken = Meta::parseVersionListJson(
        versionList("a", "A", {versionEntry("ok", 1), QJsonObject{{"version", "bad"}}}));
    QVERIFY(!broken);
    QCOMPARE(broken.error(), QStringLiteral("'releaseTime' is missing from its parent object"));
}

void JsonFormatTest::parseVersionDocumentUsesItsOwnUid()
{
    using namespace MetaDocuments;
    QJsonObject document = versionDocument("other.uid", "1.0", "Other", 5);
    const auto version = Meta::parseVersionJson(document);
    QVERIFY2(version, qPrintable(version.error()));
    QCOMPARE((*version)->uid(), QStringLiteral("other.uid"));
    QVERIFY((*version)->data());
    QCOMPARE((*version)->displayName(), QStringLiteral("Other"));

    // The version-file reader names the document after the document's own uid.
    document.insert("formatVersion", 2);
    const auto broken = Meta::parseVersionJson(document);
    QVERIFY(!broken);
    // The prefix is built from the document's uid and version, "other.uid" and "1.0", so the
    // message tells which document was refused.
    QCOMPARE(broken.error(), QStringLiteral("other.uid/1.0.json: format version is not supported"));
    // The unsupported format version is still in place, but the uid error wins: the uid is read
    // first. This message has no file prefix, since there is no usable uid to build it from.
    document.insert("uid", 4);
    QCOMPARE(Meta::parseVersionJson(document).error(), QStringLiteral("'uid' is not a string"));
}

QTEST_GUILESS_MAIN(JsonFormatTest)
#include "JsonFormatTest.moc"
