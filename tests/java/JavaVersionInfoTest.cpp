/*
 * Checks four things about JavaVersionInfo: how it reads text, how it builds text from numbers,
 * how two versions compare, and what it answers about PermGen. Slots with a table take their input
 * and expected values from the slot of the same name ending in _data. The pairs in order() and
 * equality() pin down single rules, while orderIsOneOrder() takes the mixed versions of
 * versionSamples() and checks that the rules fit together as one order. A change to parsing can
 * therefore show up in the ordering slots too.
 */
#include "java/JavaVersionInfo.h"

#include "tests/common/OrderCheck.h"

#include <QTest>

#include <vector>

namespace {

// Versions in both spellings with and without prereleases, texts that do not parse (among them
// ones that look almost like versions) and versions made from numbers.
std::vector<JavaVersionInfo> versionSamples()
{
    std::vector<JavaVersionInfo> samples;
    // The empty text and the near versions such as "1.x" and "x9" matter most here, because parsed
    // and unparsed versions are compared by different rules and a contradiction would arise where
    // they meet.
    const QStringList texts{"", "java", "Java", "unknown", "1.x", "1.", "x9", "9", "10", "1.10", "1.9.0_5",
                            "1.8.0_292", "1.8.0_292-b10", "8", "8.0.292", "17", "17.0.2", "17.0.2+8",
                            "17.0.2-ea", "17.0.10", "21-ea2", "21-ea10", "21-EA", "openjdk 11.0.20"};
    for (const QString &text : texts)
        samples.emplace_back(text);
    // A build number ends up in the prerelease, so these add purely numeric prereleases, "3" and
    // "10", beside "ea" and "b10" from the texts. Build 0 leaves the prerelease empty.
    for (const int major : {8, 17}) {
        for (const int build : {0, 3, 10})
            samples.emplace_back(major, 0, 2, build, QStringLiteral("runtime"));
    }
    return samples;
}

// The quotes keep the empty sample visible in a failure message.
QString describe(const JavaVersionInfo &version)
{
    return QLatin1Char('"') + version.text + QLatin1Char('"');
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which it calls first to
// fill the table. It then runs the matching slot once per row.
class JavaVersionInfoTest : public QObject {
    Q_OBJECT

private slots:
    // Values in a row must follow the order and types of the columns. A plain string literal is
    // stored as a QString, so it fits the text columns.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("security");
        QTest::addColumn<QString>("prerelease");

        // The leading "1." of the old spelling is dropped: "1.8.0_292" gives major 8, minor 0 and,
        // after the underscore, security 292.
        QTest::newRow("legacy with update") << "1.8.0_292" << true << 8 << 0 << 292 << "";
        QTest::newRow("legacy with build") << "1.8.0_292-b10" << true << 8 << 0 << 292 << "b10";
        QTest::newRow("legacy short") << "1.8" << true << 8 << 0 << 0 << "";
        QTest::newRow("current") << "17.0.2" << true << 17 << 0 << 2 << "";
        // The part after a plus is lost to the fields, unlike the part after a hyphen, which
        // becomes the prerelease.
        QTest::newRow("build after plus ignored") << "17.0.2+8" << true << 17 << 0 << 2 << "";
        QTest::newRow("major only") << "21" << true << 21 << 0 << 0 << "";
        QTest::newRow("early access") << "21-ea" << true << 21 << 0 << 0 << "ea";
        QTest::newRow("found inside other text") << "openjdk 11.0.20" << true << 11 << 0 << 20 << "";
        // 99999999999 exceeds the largest int, 2147483647, so the major reads as 0. The text still
        // counts as parsed, and the minor 1 is kept.
        QTest::newRow("too large for a number") << "99999999999.1" << true << 0 << 1 << 0 << "";
        QTest::newRow("word") << "java" << false << 0 << 0 << 0 << "";
        QTest::newRow("unknown") << "unknown" << false << 0 << 0 << 0 << "";
    }

    void parse()
    {
        QFETCH(QString, text);
        const JavaVersionInfo version(text);
        // The text must come back unchanged even when nothing could be parsed, since unparsed
        // versions are compared by it.
        QCOMPARE(version.text, text);
        // QTEST takes the expected value straight from the named column of the current row, so
        // these columns need no QFETCH.
        QTEST(version.parsed, "parsed");
        QTEST(version.major, "major");
        QTEST(version.minor, "minor");
        QTEST(version.security, "security");
        QTEST(version.prerelease, "prerelease");
    }

    // The rows spell out the rule: parsed versions come before unparsed ones, parsed ones compare
    // by numbers and then prerelease, and unparsed ones compare by their text in natural order.
    void order_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");

        QTest::newRow("prerelease below its release") << "17.0.2-ea" << "17.0.2";
        // Compared as text, "17.0.10" would come first, because '1' sorts before '9'.
        QTest::newRow("numbers as numbers") << "17.0.9" << "17.0.10";
        QTest::newRow("legacy major 8 below 11") << "1.8.0_292" << "11";
        QTest::newRow("prereleases in natural order") << "21-ea2" << "21-ea10";
        QTest::newRow("unparsed by natural text") << "java" << "unknown";
        QTest::newRow("unparsed against parsed by text") << "17" << "java";
        // "9" < "1.10" by numbers, "1.10" < "1.x" and "1.x" < "9" by text went round.
        QTest::newRow("parsed below unparsed that sorts first as text") << "9" << "1.x";
        // "1.10" loses its leading "1." and becomes major 10, so this compares 9 with 10.
        QTest::newRow("parsed by numbers") << "9" << "1.10";
        QTest::newRow("every parsed version below unparsed") << "1.10" << "1.x";
        // Even an empty text sorts above 21, although as plain text it would come first.
        QTest::newRow("empty text is unparsed") << "21" << "";
    }

    // Each pair is asked in both directions and with both operators, so an operator that answered
    // true both ways round would fail here.
    void order()
    {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        const JavaVersionInfo low(lower);
        const JavaVersionInfo high(higher);
        QVERIFY(low < high);
        QVERIFY(!(high < low));
        QVERIFY(high > low);
        QVERIFY(!(low > high));
        QVERIFY(!(low == high));
    }

    void orderIsOneOrder()
    {
        // The check gets "less" and "equal" as separate functions, so the two operators are tested
        // against each other as well. An empty result means that no contradiction was found.
        const QString violation = OrderCheck::findViolation(
            versionSamples(), [](const JavaVersionInfo &a, const JavaVersionInfo &b) { return a < b; },
            [](const JavaVersionInfo &a, const JavaVersionInfo &b) { return a == b; }, describe);
        QVERIFY2(violation.isEmpty(), qPrintable(violation));
        // The other comparison is the same order turned round.
        for (const JavaVersionInfo &a : versionSamples())
            for (const JavaVersionInfo &b : versionSamples())
                QVERIFY2((a > b) == (b < a), qPrintable(describe(a) + " > " + describe(b)));
    }

    void equality_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("equal");

        // Equality of parsed versions ignores the text: both sides are 17.0.2 without a
        // prerelease, because "+8" is not kept.
        QTest::newRow("same numbers, different text") << "17.0.2+8" << "17.0.2" << true;
        // Both spellings come down to 8.0.0, as missing parts count as 0.
        QTest::newRow("legacy and current spelling") << "1.8.0" << "8" << true;
        QTest::newRow("different prerelease") << "21-ea" << "21-rc" << false;
        QTest::newRow("unparsed by text") << "java" << "java" << true;
    }

    void equality()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, equal);
        QCOMPARE(JavaVersionInfo(left) == JavaVersionInfo(right), equal);
        // Equal versions must not be ordered either way, or sorting and equality would disagree.
        // Unequal rows say nothing here about which side is lower.
        if (equal)
            QVERIFY(!(JavaVersionInfo(left) < JavaVersionInfo(right)) && !(JavaVersionInfo(left) > JavaVersionInfo(right)));
    }

    void fromNumbers_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("security");
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prerelease");

        QTest::newRow("major only") << 21 << 0 << 0 << 0 << "21" << "";
        QTest::newRow("every part") << 17 << 0 << 8 << 7 << "17.0.8.7" << "7";
        // Numbers are taken as they are: the major stays 1 here, whereas parsing the text "1.8"
        // gives major 8.
        QTest::newRow("minor without security") << 1 << 8 << 0 << 0 << "1.8" << "";
        // The zeros must stay when a build follows. Without them 8, 0, 0, 5 would become "8.5",
        // where the 5 stands in the place of the minor.
        QTest::newRow("zeros kept before a build") << 8 << 0 << 0 << 5 << "8.0.0.5" << "5";
        QTest::newRow("build only after major") << 11 << 0 << 0 << 3 << "11.0.0.3" << "3";
    }

    void fromNumbers()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, security);
        QFETCH(int, build);
        // The name "x" is kept apart from the text, which is made from the numbers alone. The
        // build appears twice, at the end of the text and as the prerelease.
        const JavaVersionInfo version(major, minor, security, build, "x");
        QTEST(version.text, "text");
        QTEST(version.prerelease, "prerelease");
        QCOMPARE(version.name, QStringLiteral("x"));
        QVERIFY(version.parsed);
        QCOMPARE(version.major, major);
    }

    void assignedTextKeepsTheName()
    {
        JavaVersionInfo version(8, 0, 0, 0, "jre-legacy");
        // Assigning a text replaces the text and the numbers but must leave the name alone.
        // Copying every field from a new version made of that text would lose it.
        version = QStringLiteral("17.0.1");
        QCOMPARE(version.name, QStringLiteral("jre-legacy"));
        QCOMPARE(version.major, 17);
        QCOMPARE(version.text, QStringLiteral("17.0.1"));
    }

    void needsPermGen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("needed");

        // Java 8 dropped the permanent generation, so the answer changes between major 7, read
        // from "1.7.0_80", and major 8.
        QTest::newRow("Java 7") << "1.7.0_80" << true;
        QTest::newRow("Java 8") << "1.8.0_292" << false;
        QTest::newRow("Java 17") << "17.0.2" << false;
        // An unparsed text has major 0 and gets the same answer as the old versions.
        QTest::newRow("unparsed") << "java" << true;
    }

    void needsPermGen()
    {
        QFETCH(QString, text);
        QTEST(JavaVersionInfo(text).needsPermGen(), "needed");
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc file has to be included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(JavaVersionInfoTest)

#include "JavaVersionInfoTest.moc"
