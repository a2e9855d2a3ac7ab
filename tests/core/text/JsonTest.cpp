/*
 * Checks the JSON helpers from raw bytes up to single members: parsing, reading files, testing the
 * kind of a value, and converting settings text. The functions ending in OrError return either a
 * value or an error text, and the tests compare that text in full wherever it does not depend on
 * the system. The text begins with a name given by the caller or a default such as "Document" or
 * "Value". The settings conversions report no error and fall back to empty results.
 */
#include "core/text/Json.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <limits>

namespace {

// Text that does not parse, or is no object, gives an empty object here, so a typing error in a
// row would look like a missing member.
QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The parser's own text for bytes that fail to parse, as the error carries it.
QString parserFailure(const QByteArray &bytes)
{
    // Runs Qt's parser over the same bytes to get the offset and reason, so the expected texts do
    // not depend on the wording of the Qt version in use. The caller puts the document's name in
    // front.
    QJsonParseError error;
    QJsonDocument::fromJson(bytes, &error);
    return QStringLiteral(": Error parsing JSON at: %1 reason: %2")
        .arg(error.offset)
        .arg(error.errorString());
}

} // namespace

class JsonTest : public QObject {
    Q_OBJECT

private slots:
    void parseDocument_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error"); // empty: parses

        QTest::newRow("object") << QByteArray("{\"a\": 1}") << QString();
        QTest::newRow("array") << QByteArray("[1, 2]") << QString();
        // The length is given because the bytes contain zeros; without it the text would end at
        // the first one. The expected error is the helper's own and not one from Qt's parser.
        QTest::newRow("binary json tag") << QByteArray("qbjs\x01\x00\x00\x00", 8)
                                         << QStringLiteral("pack: Invalid JSON. Binary JSON unsupported");
        // Three of the four tag bytes are not enough for the binary refusal, so this input must
        // reach the parser and fail there.
        QTest::newRow("three bytes of the tag")
            << QByteArray("qbj") << QStringLiteral("pack") + parserFailure("qbj");
        QTest::newRow("truncated object")
            << QByteArray("{\"a\": ") << QStringLiteral("pack") + parserFailure("{\"a\": ");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("pack") + parserFailure({});
        // The largest double is about 1.8e308, so 1e400 has no finite value and the parser's own
        // error is expected.
        QTest::newRow("number beyond a double")
            << QByteArray("[1e400]") << QStringLiteral("pack") + parserFailure("[1e400]");
        // The brackets are balanced, 100,000 of each, so the depth is the one thing wrong with
        // this text. It must come back as an error and not exhaust the stack.
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        QTest::newRow("deep nesting") << deep << QStringLiteral("pack") + parserFailure(deep);
    }

    void parseDocument()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const auto result = Json::parseDocumentOrError(bytes, QStringLiteral("pack"));
        // An empty error column means success. error() is read below just when there is no value.
        QCOMPARE(result.has_value(), error.isEmpty());
        if (!result)
            QCOMPARE(result.error(), error);
    }

    void parseDocumentNamesDocumentByDefault()
    {
        const auto result = Json::parseDocumentOrError("qbjs");
        QCOMPARE(result.error(), QStringLiteral("Document: Invalid JSON. Binary JSON unsupported"));
    }

    // Takes three files through the same call: one that does not exist, one that does not parse
    // and one that is fine. Reading and parsing errors must both carry the document's name.
    void readDocumentPassesTheFileErrorThrough()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString missing = dir.filePath(QStringLiteral("missing.json"));
        const auto result = Json::readDocumentOrError(missing, QStringLiteral("account list file"));
        QVERIFY(!result);
        // Only the beginning is compared, because the reason after the path comes from the system
        // and can differ.
        QVERIFY2(result.error().startsWith(
                     QStringLiteral("account list file: Error reading file: Unable to open ") + missing),
                 qPrintable(result.error()));

        const QString broken = dir.filePath(QStringLiteral("broken.json"));
        QVERIFY(TestFiles::write(broken, "{"));
        QCOMPARE(Json::readDocumentOrError(broken).error(), QStringLiteral("Document") + parserFailure("{"));

        const QString good = dir.filePath(QStringLiteral("good.json"));
        QVERIFY(TestFiles::write(good, "{\"k\": \"v\"}"));
        const auto document = Json::readDocumentOrError(good);
        QVERIFY2(document, qPrintable(document.error()));
        QCOMPARE(document->object().value(QStringLiteral("k")).toString(), QStringLiteral("v"));
    }

    // A named pipe in place of a file the program expects (the pack profile of an instance) is
    // refused, not waited on.
    void readOpensOnlyRegularFiles()
    {
        // Opening a pipe for reading normally blocks until a writer appears. If the check for a
        // regular file were lost, this test would hang here and not report a failed comparison.
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString pipe = dir.filePath(QStringLiteral("zlr-pack.json"));
        QVERIFY(TestFiles::makeNamedPipe(pipe));
        const auto result = Json::readObjectOrError(pipe, QStringLiteral("zlr-pack.json"));
        QVERIFY(!result);
        QCOMPARE(result.error(),
                 QStringLiteral("zlr-pack.json: Error reading file: Unable to open %1 for reading: "
                                "it is no regular file")
                     .arg(pipe));
    }

    // The first two checks ask for the wrong kind, once with a given name and once with the
    // default; the last two show that even an empty object counts as an object and that the array
    // keeps its element.
    void documentReadersCheckTheKind()
    {
        const QJsonDocument array = QJsonDocument::fromJson("[1]");
        const QJsonDocument object = QJsonDocument::fromJson("{}");
        QCOMPARE(Json::documentObjectOrError(array, QStringLiteral("manifest")).error(),
                 QStringLiteral("manifest is not an object"));
        QCOMPARE(Json::documentArrayOrError(object).error(), QStringLiteral("Document is not an array"));
        QVERIFY(Json::documentObjectOrError(object));
        QCOMPARE(Json::documentArrayOrError(array)->size(), 1);
    }

    // These readers combine steps, so each step's error has to come through: the parser's for "{",
    // the file's for a missing path, and the kind's for a valid document that holds an array.
    void objectReadersRefuseOtherDocuments()
    {
        QCOMPARE(Json::parseObjectOrError("[1]", QStringLiteral("manifest")).error(),
                 QStringLiteral("manifest is not an object"));
        QCOMPARE(Json::parseObjectOrError("{").error(), QStringLiteral("Document") + parserFailure("{"));
        const auto parsed = Json::parseObjectOrError("{\"k\": 1}");
        QVERIFY2(parsed, qPrintable(parsed.error()));
        QCOMPARE(parsed->value(QStringLiteral("k")).toInt(), 1);

        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString missing = dir.filePath(QStringLiteral("missing.json"));
        const auto unread = Json::readObjectOrError(missing, QStringLiteral("index"));
        QVERIFY(!unread);
        QVERIFY2(unread.error().startsWith(QStringLiteral("index: Error reading file: ")),
                 qPrintable(unread.error()));
        const QString array = dir.filePath(QStringLiteral("array.json"));
        QVERIFY(TestFiles::write(array, "[]"));
        QCOMPARE(Json::readObjectOrError(array, QStringLiteral("index")).error(),
                 QStringLiteral("index is not an object"));
    }

    // Order and duplicates must survive, so the result is a list and not a set.
    void documentStringList_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("error");

        QTest::newRow("strings in order with duplicates")
            << QByteArray("[\"b\", \"a\", \"b\"]") << QStringList{"b", "a", "b"} << QString();
        QTest::newRow("empty array") << QByteArray("[]") << QStringList() << QString();
        // One element of another type refuses the whole document; the "a" before it is not
        // returned as a partial list.
        QTest::newRow("number among strings")
            << QByteArray("[\"a\", 1]") << QStringList() << QStringLiteral("Document is not a string");
        QTest::newRow("object") << QByteArray("{\"a\": \"b\"}") << QStringList()
                                << QStringLiteral("Document is not an array");
    }

    void documentStringList()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, list);
        QFETCH(QString, error);
        const auto result = Json::documentStringListOrError(QJsonDocument::fromJson(json));
        QCOMPARE(result.has_value(), error.isEmpty());
        if (result)
            QCOMPARE(*result, list);
        else
            QCOMPARE(result.error(), error);
    }

    // Without a name from the caller these errors begin with "Value", unlike those for whole
    // documents. A null counts as a value of the wrong kind and is not read as an empty array.
    void valueReaders()
    {
        const QJsonValue text(QStringLiteral("x"));
        QCOMPARE(Json::objectOrError(text).error(), QStringLiteral("Value is not an object"));
        QCOMPARE(Json::arrayOrError(QJsonValue::Null, QStringLiteral("files")).error(),
                 QStringLiteral("files is not an array"));
        QCOMPARE(Json::stringOrError(QJsonValue(5)).error(), QStringLiteral("Value is not a string"));
        QCOMPARE(*Json::stringOrError(text), QStringLiteral("x"));
        QVERIFY(Json::objectOrError(QJsonObject()));
        QVERIFY(Json::arrayOrError(QJsonArray()));
    }

    // Covers three outcomes: whole numbers are read, finite numbers outside the range are moved to
    // its nearest end, and everything else is refused.
    void integer_data()
    {
        constexpr qint32 max = std::numeric_limits<qint32>::max();
        constexpr qint32 min = std::numeric_limits<qint32>::min();
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint32>("number");
        QTest::addColumn<QString>("error");

        QTest::newRow("whole double") << QJsonValue(3.0) << 3 << QString();
        QTest::newRow("negative") << QJsonValue(-42) << -42 << QString();
        QTest::newRow("negative zero") << QJsonValue(-0.0) << 0 << QString();
        QTest::newRow("largest") << QJsonValue(max) << max << QString();
        QTest::newRow("smallest") << QJsonValue(min) << min << QString();
        // 4294967296 is 2 to the power of 32. Cutting it to 32 bits would give 0, but the expected
        // result is the maximum, 2147483647.
        QTest::newRow("above the range") << QJsonValue(4294967296.0) << max << QString();
        QTest::newRow("below the range") << QJsonValue(-1e300) << min << QString();
        // NaN, fractions and infinity are numbers to JSON's type test, so they fail as "not an
        // integer". Infinity is refused although large finite values are moved into the range.
        QTest::newRow("not a number") << QJsonValue(std::numeric_limits<double>::quiet_NaN()) << 0
                                      << QStringLiteral("Value is not an integer");
        QTest::newRow("fraction") << QJsonValue(3.5) << 0 << QStringLiteral("Value is not an integer");
        QTest::newRow("infinity") << QJsonValue(std::numeric_limits<double>::infinity()) << 0
                                  << QStringLiteral("Value is not an integer");
        // Values of another type fail earlier, as "not a double"; a string of digits is not
        // converted.
        QTest::newRow("digits in a string")
            << QJsonValue(QStringLiteral("3")) << 0 << QStringLiteral("Value is not a double");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0 << QStringLiteral("Value is not a double");
        QTest::newRow("bool") << QJsonValue(true) << 0 << QStringLiteral("Value is not a double");
    }

    void integer()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint32, number);
        QFETCH(QString, error);
        const auto result = Json::integerOrError(value);
        // The 0 in the number column of a refused row is a filler and is not compared.
        if (!error.isEmpty()) {
            QVERIFY(!result);
            QCOMPARE(result.error(), error);
            return;
        }
        QVERIFY2(result, qPrintable(result.error()));
        QCOMPARE(*result, number);
    }

    // Each row names the reader to call, the object, the caller's description and the expected
    // error. The error starts with the description, in which the placeholder is replaced by the
    // key in apostrophes.
    void memberReaders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("error"); // empty: read

        // With the key "name" this description alone becomes 'name', as in "'name' is not a
        // string".
        const QString plain = QStringLiteral("__placeholder__");
        QTest::newRow("string present") << "string" << QByteArray("{\"name\": \"x\"}") << plain << QString();
        QTest::newRow("string is a number")
            << "string" << QByteArray("{\"name\": 5}") << plain << QStringLiteral("'name' is not a string");
        QTest::newRow("string missing") << "string" << QByteArray("{}") << plain
                                        << QStringLiteral("'name' is missing from its parent object");
        // A member that is null exists, so the error concerns its type. The row before it, with no
        // such member, expects "is missing" instead.
        QTest::newRow("string null is present") << "string" << QByteArray("{\"name\": null}") << plain
                                                << QStringLiteral("'name' is not a string");
        // Both occurrences are replaced, not just the first.
        QTest::newRow("placeholder twice")
            << "string" << QByteArray("{}") << QStringLiteral("__placeholder__ of __placeholder__")
            << QStringLiteral("'name' of 'name' is missing from its parent object");
        QTest::newRow("no placeholder")
            << "string" << QByteArray("{\"name\": []}") << QStringLiteral("pack name")
            << QStringLiteral("pack name is not a string");
        QTest::newRow("placeholder is case-sensitive")
            << "string" << QByteArray("{}") << QStringLiteral("__PLACEHOLDER__")
            << QStringLiteral("__PLACEHOLDER__ is missing from its parent object");
        QTest::newRow("object present") << "object" << QByteArray("{\"name\": {}}") << plain << QString();
        QTest::newRow("object is an array")
            << "object" << QByteArray("{\"name\": []}") << plain << QStringLiteral("'name' is not an object");
        QTest::newRow("array present") << "array" << QByteArray("{\"name\": []}") << plain << QString();
        QTest::newRow("array is a string")
            << "array" << QByteArray("{\"name\": \"x\"}") << QStringLiteral("file __placeholder__")
            << QStringLiteral("file 'name' is not an array");
        QTest::newRow("integer present") << "integer" << QByteArray("{\"name\": 7}") << plain << QString();
        QTest::newRow("integer with a fraction") << "integer" << QByteArray("{\"name\": 7.25}") << plain
                                                 << QStringLiteral("'name' is not an integer");
        QTest::newRow("integer missing") << "integer" << QByteArray("{}") << plain
                                         << QStringLiteral("'name' is missing from its parent object");
        QTest::newRow("bool present") << "bool" << QByteArray("{\"name\": false}") << plain << QString();
        QTest::newRow("bool is a number")
            << "bool" << QByteArray("{\"name\": 1}") << plain << QStringLiteral("'name' is not a bool");
        QTest::newRow("bool missing") << "bool" << QByteArray("{}") << plain
                                      << QStringLiteral("'name' is missing from its parent object");
    }

    // Reduces the outcome of each reader to one text, "ok" or the error, so a single comparison
    // serves all kinds.
    void memberReaders()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, json);
        QFETCH(QString, what);
        QFETCH(QString, error);
        const QJsonObject object = objectOf(json);
        const QString key = QStringLiteral("name");
        QString actual; // the error, or "ok"
        if (kind == QStringLiteral("string")) {
            const auto r = Json::stringMemberOrError(object, key, what);
            // An unexpected value is put into the text itself, so a failure shows what was read
            // and not merely that it differed.
            actual = r ? (*r == QStringLiteral("x") ? QStringLiteral("ok") : *r) : r.error();
        } else if (kind == QStringLiteral("object")) {
            const auto r = Json::objectMemberOrError(object, key, what);
            actual = r ? QStringLiteral("ok") : r.error();
        } else if (kind == QStringLiteral("array")) {
            const auto r = Json::arrayMemberOrError(object, key, what);
            actual = r ? QStringLiteral("ok") : r.error();
        } else if (kind == QStringLiteral("integer")) {
            const auto r = Json::integerMemberOrError(object, key, what);
            actual = r ? (*r == 7 ? QStringLiteral("ok") : QString::number(*r)) : r.error();
        } else {
            // Any kind not named above ends up here, so a misspelt kind in the table would be read
            // as a bool.
            const auto r = Json::boolMemberOrError(object, key, what);
            // The row for a present bool holds false, so false gives "ok" and true does not. This
            // shows that a false member is told apart from a failure to read.
            actual = r ? (*r ? QStringLiteral("true") : QStringLiteral("ok")) : r.error();
        }
        QCOMPARE(actual, error.isEmpty() ? QStringLiteral("ok") : error);
    }

    void settingsTextConversions()
    {
        QCOMPARE(Json::parseStringList(QStringLiteral("[\"a\",\"b c\"]")), (QStringList{"a", "b c"}));
        // A single element of the wrong type empties the whole list, so a caller cannot tell it
        // from a list that was empty. The same holds for an object and for empty text.
        QCOMPARE(Json::parseStringList(QStringLiteral("[\"a\",1]")), QStringList());
        QCOMPARE(Json::parseStringList(QStringLiteral("{\"a\":\"b\"}")), QStringList());
        QCOMPARE(Json::parseStringList(QString()), QStringList());

        // Maps behave alike: valid JSON of another kind and broken JSON both give an empty map.
        QCOMPARE(Json::parseVariantMap(QStringLiteral("[1]")), QVariantMap());
        QCOMPARE(Json::parseVariantMap(QStringLiteral("{")), QVariantMap());
        const QVariantMap env =
            Json::parseVariantMap(QStringLiteral("{\"JAVA_HOME\":\"/opt/j\",\"n\":{\"x\":[1]}}"));
        QCOMPARE(env.value(QStringLiteral("JAVA_HOME")).toString(), QStringLiteral("/opt/j"));
        // Nested objects and arrays must arrive as maps and lists, so the value can be followed
        // down through n and x.
        QCOMPARE(env.value(QStringLiteral("n")).toMap().value(QStringLiteral("x")).toList().size(), 1);

        // The written text is compact, without blanks or line breaks. Letters such as é are kept
        // as they are, while a quote is escaped.
        QCOMPARE(Json::stringListToText({}), QStringLiteral("[]"));
        QCOMPARE(Json::stringListToText({"a", "é \""}), QStringLiteral("[\"a\",\"é \\\"\"]"));
        QCOMPARE(Json::variantMapToText({{QStringLiteral("A"), QStringLiteral("1")}}),
                 QStringLiteral("{\"A\":\"1\"}"));
        // Writing the nested map and reading it again must give an equal map, so the two functions
        // have to change together.
        QCOMPARE(Json::parseVariantMap(Json::variantMapToText(env)), env);
    }

    // Bytes after a complete document are tolerated, but an incomplete one is not: {"a":1}xyz
    // gives the object, {"a": gives nothing.
    void parseUntilGarbage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("parsed");

        QTest::newRow("object followed by letters") << QByteArray("{\"a\":1}xyz") << true;
        QTest::newRow("clean object") << QByteArray("{\"a\":1}") << true;
        QTest::newRow("truncated object") << QByteArray("{\"a\":") << false;
    }

    void parseUntilGarbage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, parsed);
        QJsonParseError error;
        const QJsonDocument document = Json::parseUntilGarbage(bytes, error);
        // With trailing bytes the error must read NoError, so a caller cannot learn from it that
        // something was cut off.
        QCOMPARE(error.error == QJsonParseError::NoError, parsed);
        // A failure shows both in the error and in a null document, so either can be tested.
        QCOMPARE(document.isNull(), !parsed);
        if (parsed)
            QCOMPARE(document.object().value(QStringLiteral("a")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(JsonTest)
#include "JsonTest.moc"
