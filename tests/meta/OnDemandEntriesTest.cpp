/*
 * Checks the entry-by-entry JSON readers of Meta::OnDemand against QJsonDocument, which reads the
 * same text whole and serves as the reference. The helpers collect what a reader hands to its
 * callback and build the matching list from the whole document. Some tests name the expected
 * outcome in each row, while agreesWithTheWholeReader() derives it from whether QJsonDocument
 * accepts the text. Entries are compared only where the outcome is Read, and a last test covers a
 * stop requested before reading starts.
 */
#include "meta/OnDemandEntries.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <algorithm>

using Meta::OnDemand::EntryMembers;
using Meta::OnDemand::ListPlace;
using Meta::OnDemand::ListReading;

// Lets Qt Test carry the outcome as a column type in addColumn() and QFETCH().
Q_DECLARE_METATYPE(ListReading)

namespace {

QList<QJsonObject> readEntries(const QByteArray &text, const ListPlace &place, ListReading &outcome,
                               bool stopped = false, const EntryMembers &members = {})
{
    // Collects whatever the callback receives, whichever outcome follows, so callers look at the
    // outcome before they rely on the entries.
    QList<QJsonObject> entries;
    // The flag is fixed before the reader starts, so passing true asks for a stop from the very
    // beginning.
    const std::atomic_bool stop(stopped);
    outcome = Meta::OnDemand::readListEntries(
        text, place, [&entries](const QJsonObject &entry) { entries.append(entry); }, stop, members);
    return entries;
}

// The entries with only those members, as an entry reader asking for them sees them.
QList<QJsonObject> onlyMembers(QList<QJsonObject> entries, const EntryMembers &members)
{
    for (QJsonObject &entry : entries) {
        // keys() returns a separate list, so removing members inside the loop does not disturb it.
        // With "id" and "name" asked for, {"id":1,"x":2} becomes {"id":1}.
        for (const QString &key : entry.keys()) {
            // The UTF-8 copy has to outlive the string_view made from it, and the names asked for
            // are compared as bytes.
            const QByteArray name = key.toUtf8();
            if (std::find(members.cbegin(), members.cend(), std::string_view(name.constData(), name.size())) ==
                members.cend())
                entry.remove(key);
        }
    }
    return entries;
}

// The list as QJsonDocument reads the whole text, each entry as QJsonValue::toObject() has it.
QList<QJsonObject> wholeList(const QByteArray &text, const QString &member)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    // A root array is taken whatever the member name is. A missing member or one that is no array
    // gives an empty list, so this helper alone cannot tell a refused text from an empty list.
    const QJsonArray list = document.isArray() ? document.array() : document.object().value(member).toArray();
    QList<QJsonObject> entries;
    // toObject() turns a value that is no object into an empty one, so the list [1,{"id":2},null]
    // gives three entries, of which only the second has a member.
    for (const QJsonValue &entry : list)
        entries.append(entry.toObject());
    return entries;
}

} // namespace

// A reply's list read entry by entry gives what reading the whole reply gives; whatever it does
// not take is left to the whole reader.
class OnDemandEntriesTest : public QObject {
    Q_OBJECT

private slots:
    void readsAsTheWholeDocumentReads_data()
    {
        // The values of a row follow the order of these columns: the text, whether the list is the
        // root itself, and the outcome wanted.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("rootArray");
        QTest::addColumn<ListReading>("outcome");

        const auto read = ListReading::Read;
        const auto notTaken = ListReading::NotTaken;
        QTest::newRow("list in the member, other members around")
            << QByteArray(
                   R"({"before":{"a":[1,2]},"data":[{"id":1},{"id":2,"x":[true,null]}],"pagination":{"index":0}})")
            << false << read;
        QTest::newRow("empty list") << QByteArray(R"({"data":[]})") << false << read;
        QTest::newRow("root array") << QByteArray(R"([{"id":1},{"id":2}])") << true << read;
        QTest::newRow("entries that are no objects read as empty ones")
            << QByteArray(R"({"data":[1,{"id":2},null,"text",[3]]})") << false << read;
        QTest::newRow("escaped member name") << QByteArray("{\"d\\u0061ta\":[{\"id\":1}]}") << false << read;
        // Covers a two-byte character, a surrogate pair that stands for one character, and escaped
        // quotes and backslashes inside a string.
        QTest::newRow("escapes in an entry")
            << QByteArray("{\"data\":[{\"name\":\"caf\\u00e9 \\ud83d\\ude00 \\\"q\\\" \\\\\"}]}") << false
            << read;
        // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so an entry
        // that passed it through a double would differ from the reference if that keeps it exact.
        QTest::newRow("large and exact numbers")
            << QByteArray(R"({"data":[{"n":9007199254740993,"f":1.5e300,"m":-0.0}]})") << false << read;
        QTest::newRow("white space everywhere")
            << QByteArray(" \n{ \"data\" : [ { \"id\" : 1 } , { } ] }\r\n ") << false << read;
        // QJsonDocument steps over one byte order mark at the start.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{\"data\":[{\"id\":1}]}") << false << read;
        QTest::newRow("byte order mark before a root array")
            << QByteArray("\xEF\xBB\xBF [{\"id\":1},{\"id\":2}]") << true << read;

        // From here on the rows want NotTaken. Some of these texts are sound JSON that merely
        // lacks the list in the wanted place, others are broken or cut off.
        QTest::newRow("root array not where one is wanted")
            << QByteArray(R"([{"id":1}])") << false << notTaken;
        QTest::newRow("root object without the member")
            << QByteArray(R"({"other":[{"id":1}]})") << false << notTaken;
        QTest::newRow("member that is no array") << QByteArray(R"({"data":{"id":1}})") << false << notTaken;
        // Sound JSON, but an object keeps one value per name while a reader going forward meets
        // both lists, so it has to leave the text to the whole reader.
        QTest::newRow("list named twice")
            << QByteArray(R"({"data":[{"id":1}],"data":[{"id":2}]})") << false << notTaken;
        QTest::newRow("text after the root") << QByteArray(R"({"data":[{"id":1}]} x)") << false << notTaken;
        // The first entry is sound and the second is not. The outcome has to speak for the whole
        // text, not for the part read so far.
        QTest::newRow("broken entry") << QByteArray(R"({"data":[{"id":1},{"id":]})") << false << notTaken;
        // The list itself is complete here, so a reader that stopped looking at its closing
        // bracket would wrongly report Read.
        QTest::newRow("broken member after the list")
            << QByteArray(R"({"data":[{"id":1}],"x":tru})") << false << notTaken;
        QTest::newRow("cut off") << QByteArray("{\"data\":[{\"id\":1},{\"id") << false << notTaken;
        QTest::newRow("not json") << QByteArray("<html>busy</html>") << true << notTaken;
        QTest::newRow("empty") << QByteArray() << true << notTaken;
    }

    void readsAsTheWholeDocumentReads()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, rootArray);
        QFETCH(ListReading, outcome);
        // Spare room as a reply's buffer has it, and a text without any: both are read.
        for (const bool squeezed : {false, true}) {
            QByteArray bytes = text;
            if (squeezed)
                bytes.squeeze();
            // Starts at a value that no row expects, so the comparison can pass only on what the
            // reader returned.
            ListReading got = ListReading::Stopped;
            const QList<QJsonObject> entries = readEntries(bytes, {"data", rootArray}, got);
            QCOMPARE(got, outcome);
            // For NotTaken the entries are not looked at, since some may have been handed over
            // before the reader met the trouble.
            if (outcome == ListReading::Read)
                QCOMPARE(entries, wholeList(text, QStringLiteral("data")));
        }
    }

    // A list one object down, as a fingerprint reply holds its matches.
    void readsTheListInsideAMember_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<ListReading>("outcome");

        // Members stand before and after the list inside the holder, and before and after the
        // holder at the root, so the reader has to skip values on both levels.
        QTest::newRow("list inside, members around")
            << QByteArray(R"({"a":1,"data":{"x":[1],"matches":[{"id":1},{"id":2}],"y":{}},"z":null})")
            << ListReading::Read;
        QTest::newRow("holder without the list") << QByteArray(R"({"data":{"x":[1]}})") << ListReading::NotTaken;
        // The name "matches" does occur below "data", but inside an array entry, which does not
        // count as the holder's own member.
        QTest::newRow("holder that is no object")
            << QByteArray(R"({"data":[{"matches":[]}]})") << ListReading::NotTaken;
        QTest::newRow("holder named twice")
            << QByteArray(R"({"data":{"matches":[{"id":1}]},"data":{"matches":[]}})") << ListReading::NotTaken;
        // With a holder named, a list of the right name at the root must not be taken in its
        // place.
        QTest::newRow("list at the root only") << QByteArray(R"({"matches":[{"id":1}]})") << ListReading::NotTaken;
    }

    void readsTheListInsideAMember()
    {
        QFETCH(QByteArray, text);
        QFETCH(ListReading, outcome);
        ListReading got = ListReading::Stopped;
        // The third value names the root member that holds the list; the second says that the list
        // is not the root itself.
        const QList<QJsonObject> entries = readEntries(text, {"matches", false, "data"}, got);
        QCOMPARE(got, outcome);
        if (outcome != ListReading::Read)
            return;
        QList<QJsonObject> whole;
        const QJsonArray list =
            QJsonDocument::fromJson(text).object().value(QStringLiteral("data")).toObject().value(QStringLiteral("matches")).toArray();
        for (const QJsonValue &entry : list)
            whole.append(entry.toObject());
        QCOMPARE(entries, whole);
    }

    // A reply keyed by name (a version for each hash asked) read member by member.
    void readsMembersAsTheWholeDocumentReads_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<ListReading>("outcome");

        QTest::newRow("objects and others")
            << QByteArray("{\"h1\":{\"id\":1,\"f\":[{\"u\":\"x\"}]},\"h\\u0032\":{},\"h3\":7,\"h4\":null}")
            << ListReading::Read;
        // No members to report is still a successful reading, unlike a list reader that finds no
        // list.
        QTest::newRow("empty object") << QByteArray("{ }") << ListReading::Read;
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{\"h\":{\"id\":1}}") << ListReading::Read;
        // The reader would meet two members where the parsed object keeps one, so the text is left
        // to the whole reader.
        QTest::newRow("name given twice") << QByteArray(R"({"h":{"id":1},"h":{"id":2}})") << ListReading::NotTaken;
        QTest::newRow("root array") << QByteArray(R"([{"id":1}])") << ListReading::NotTaken;
        QTest::newRow("broken value") << QByteArray(R"({"h":{"id":}})") << ListReading::NotTaken;
        QTest::newRow("text after the root") << QByteArray(R"({"h":{}} x)") << ListReading::NotTaken;
        QTest::newRow("not json") << QByteArray("<html>busy</html>") << ListReading::NotTaken;
    }

    void readsMembersAsTheWholeDocumentReads()
    {
        QFETCH(QByteArray, text);
        QFETCH(ListReading, outcome);
        QList<std::pair<QString, QJsonObject>> members;
        const std::atomic_bool stop(false);
        const ListReading got = Meta::OnDemand::readObjectMembers(
            text, [&members](const QString &name, const QJsonObject &value) { members.append({name, value}); },
            stop);
        QCOMPARE(got, outcome);
        if (outcome != ListReading::Read)
            return;
        const QJsonObject whole = QJsonDocument::fromJson(text).object();
        // The loop below checks only the members that were reported, so this count is what catches
        // one left out.
        QCOMPARE(members.size(), whole.size());
        for (const auto &[name, value] : members)
            QCOMPARE(value, whole.value(name).toObject());
    }

    // Text the whole reader refuses is never read in part: both readers leave it to the whole
    // reader, and text it takes reads as it reads it.
    void agreesWithTheWholeReader_data()
    {
        // There is no outcome column: the test asks QJsonDocument about each text. A new row that
        // is sound JSON therefore needs a root object with one "data" list and no repeated root
        // name, or the readers would rightly answer NotTaken where the test wants Read.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("member inside a list") << QByteArray(R"({"data":["i":{]}]})");
        QTest::newRow("two colons in a member") << QByteArray(R"({"a":"b":{}}})");
        QTest::newRow("colon between entries") << QByteArray(R"({"data":[{"id":1}:{"id":2}]})");
        QTest::newRow("entries without a comma") << QByteArray(R"({"data":[{"id":1} {"id":2}]})");
        QTest::newRow("members without a comma") << QByteArray(R"({"x":1 "data":[{}]})");
        QTest::newRow("comma before the first entry") << QByteArray(R"({"data":[,{"id":1}]})");
        QTest::newRow("comma after the last entry") << QByteArray(R"({"data":[{"id":1},]})");
        QTest::newRow("comma after the last member") << QByteArray(R"({"data":[{"id":1}],})");
        QTest::newRow("brackets crossed") << QByteArray(R"({"data":[{"id":1}}]})");
        QTest::newRow("one bracket too many") << QByteArray(R"({"data":[{"id":1}]]})");
        QTest::newRow("key without a value") << QByteArray(R"({"data":[{"id"}]})");
        QTest::newRow("value in a key's place") << QByteArray(R"({"data":[],1})");
        QTest::newRow("two values in a row") << QByteArray(R"({"data":[1 2]})");
        QTest::newRow("scalar touching a string") << QByteArray(R"({"data":[1"x"]})");
        QTest::newRow("second root") << QByteArray(R"({"data":[]}{})");
        // Plain literals: moc's reader loses its way in raw strings holding unpaired brackets.
        QTest::newRow("brackets inside strings") << QByteArray("{\"data\":[{\"a\":\"]\\\"}:,\"}],\"b\":\"{[\"}");
        // The backslash makes the second quote part of the string, which then never closes, so the
        // brackets after it are text and not structure.
        QTest::newRow("escaped quote ending the text") << QByteArray("{\"data\":[\"\\\"]}");
        QTest::newRow("sound nested lists") << QByteArray(R"({"data":[{"a":[[1,{"b":[]}],[]]},{}],"n":null})");
        // 1,024 levels with the three around them, and one more.
        QByteArray deepest(1021, '[');
        deepest.append(1021, ']');
        QTest::newRow("nested as deep as allowed") << "{\"data\":[{\"a\":" + deepest + "}]}";
        // These 1,022 arrays sit inside the root object, the list and the entry, which makes 1,025
        // levels.
        QByteArray tooDeep(1022, '[');
        tooDeep.append(1022, ']');
        QTest::newRow("nested one deeper") << "{\"data\":[{\"a\":" + tooDeep + "}]}";

        // What lies in a member no reader asks for, in an entry or around the list.
        QTest::newRow("number with a leading zero") << QByteArray(R"({"data":[{"id":1,"x":[{"n":01}]}]})");
        QTest::newRow("unknown escape") << QByteArray("{\"data\":[{\"id\":1,\"x\":{\"s\":\"a\\qb\"}}]}");
        QTest::newRow("misspelt literal") << QByteArray(R"({"data":[{"id":1,"x":[tru]}]})");
        QTest::newRow("number without digits") << QByteArray(R"({"data":[{"id":1}],"x":{"n":-}})");
        // With "id" and "name" asked for, the first entry keeps 7 and its escaped "name", the
        // second keeps its "name" list, and [2] and 3 become empty objects, so four entries are
        // expected.
        QTest::newRow("sound records around the asked members")
            << QByteArray("{\"data\":[{\"x\":[{\"n\":-1.5e3,\"s\":\"\\u00e9\\n\"},true,null],\"id\":7,"
                          "\"n\\u0061me\":\"caf\\u00e9\",\"y\":{}},{\"name\":[1,{\"a\":[]}]},[2],3],"
                          "\"x\":{\"z\":[false]}}");
        // The name repeats inside an entry and not at the root, so unlike a list named twice this
        // does not make the reader give the text up.
        QTest::newRow("asked member named twice") << QByteArray(R"({"data":[{"id":1,"x":2,"id":3}]})");

        // A byte order mark is stepped over once, at the very start, and nowhere else.
        const QByteArray mark("\xEF\xBB\xBF");
        const QByteArray list(R"({"data":[{"id":1,"x":[2]}]})");
        QTest::newRow("byte order mark") << mark + list;
        QTest::newRow("byte order mark, then white space") << mark + " \n" + list;
        QTest::newRow("byte order mark twice") << mark + mark + list;
        QTest::newRow("byte order mark after white space") << " " + mark + list;
        QTest::newRow("byte order mark after the root") << list + mark;
        QTest::newRow("byte order mark cut short") << mark.left(2) + list;
        QTest::newRow("byte order mark alone") << mark;
        // Inside a string the three bytes are ordinary text and must survive, in a member asked
        // for as well as in one passed over.
        QTest::newRow("byte order mark inside a string")
            << QByteArray("{\"data\":[{\"id\":\"a") + mark + "b\",\"x\":\"a" + mark + "b\"}]}";
    }
    void agreesWithTheWholeReader()
    {
        QFETCH(QByteArray, text);
        QJsonParseError error{};
        const QJsonDocument whole = QJsonDocument::fromJson(text, &error);
        // The reference's verdict decides the outcome wanted from all three readings below.
        const bool taken = error.error == QJsonParseError::NoError;

        ListReading got = ListReading::Stopped;
        const QList<QJsonObject> entries = readEntries(text, {"data"}, got);
        QCOMPARE(got, taken ? ListReading::Read : ListReading::NotTaken);
        if (taken)
            QCOMPARE(entries, wholeList(text, QStringLiteral("data")));

        // Members an entry's reader does not ask for are judged all the same.
        const EntryMembers asked{"id", "name"};
        // The same text is read again with only some members wanted; the outcome must match the
        // full reading even where the fault lies in a member that is dropped.
        const QList<QJsonObject> some = readEntries(text, {"data"}, got, false, asked);
        QCOMPARE(got, taken ? ListReading::Read : ListReading::NotTaken);
        if (taken)
            QCOMPARE(some, onlyMembers(wholeList(text, QStringLiteral("data")), asked));

        const std::atomic_bool stop(false);
        int members = 0;
        const ListReading membersGot =
            Meta::OnDemand::readObjectMembers(text, [&members](const QString &, const QJsonObject &) { ++members; }, stop);
        QCOMPARE(membersGot, taken ? ListReading::Read : ListReading::NotTaken);
        // Each root member has to be reported once, whatever its value: the text with "data" and
        // "n" gives 2.
        if (taken)
            QCOMPARE(members, whole.object().size());
    }

    void stopsBeforeTheNextEntry()
    {
        ListReading got = ListReading::Read;
        // The text is sound and holds two entries, so an empty result with Stopped can come only
        // from the flag that was set before the call.
        const QList<QJsonObject> entries =
            readEntries(QByteArray(R"({"data":[{"id":1},{"id":2}]})"), {"data"}, got, true);
        QCOMPARE(got, ListReading::Stopped);
        QVERIFY(entries.isEmpty());
    }
};

// The test class is defined in this source file, so the moc code included below has to come after
// it. The main function made here runs the tests without a GUI application.
QTEST_GUILESS_MAIN(OnDemandEntriesTest)
#include "OnDemandEntriesTest.moc"
