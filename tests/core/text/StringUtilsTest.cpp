#include "core/text/StringUtils.h"

#include "tests/common/OrderCheck.h"

#include <QTest>
#include <QLocale>

#include <vector>

namespace {

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Every text of up to two characters from a mix the comparison treats in different ways: NUL
// and control characters the collator ignores, blanks, zeros and other digits, letters in both
// cases and a superscript digit the collator puts beside its plain digit.
std::vector<QString> naturalOrderSamples()
{
    const QString alphabet = QChar(0) + QStringLiteral("\u0001\u0002\t 019abB\u2075");
    std::vector<QString> samples{QString()};
    for (const QChar first : alphabet) {
        samples.emplace_back(first);
        for (const QChar second : alphabet)
            samples.push_back(QString(first) + second);
    }
    return samples;
}

} // namespace

class StringUtilsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The collator of a real language ignores control characters; the C locale compares
        // code points and would hide what the order does with such ties.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void compareNatural_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("expected");

        QTest::newRow("equal") << "abc" << "abc" << true << 0;
        QTest::newRow("both empty") << "" << "" << true << 0;
        QTest::newRow("empty first") << "" << "a" << true << -1;
        QTest::newRow("file2 before file10") << "file2" << "file10" << true << -1;
        QTest::newRow("item9 before item10") << "item9" << "item10" << true << -1;
        QTest::newRow("equal length numbers") << "x123" << "x124" << true << -1;
        QTest::newRow("number then text") << "v1.10" << "v1.9" << true << 1;
        QTest::newRow("leading zeros do not make a number larger") << "x010" << "x9" << true << 1;
        QTest::newRow("leading zeros only in the final comparison") << "a01" << "a1" << true << -1;
        QTest::newRow("blank only in the final comparison") << "a b" << "ab" << true << -1;
        QTest::newRow("prefix first") << "abc" << "abcd" << true << -1;
        QTest::newRow("zeros only") << "a00b" << "a0c" << true << -1;
        QTest::newRow("case-insensitive equal") << "ABC" << "abc" << false << 0;
        QTest::newRow("case-insensitive with numbers") << "File10" << "file9" << false << 1;
        // "\2" < "\1\3b" < "\2\3a" < "\2" went round when ignored characters let later ones decide.
        QTest::newRow("ignored control characters by code point")
            << QStringLiteral("\u0001\u0003b") << QStringLiteral("\u0002\u0003a") << true << -1;
        QTest::newRow("control character against end")
            << QStringLiteral("\u0002") << QStringLiteral("\u0001\u0003b") << true << 1;
        // The end of a text read as NUL: "x " tied with both and fell back to the plain order.
        QTest::newRow("end before NUL") << "x " << QStringLiteral("x\t") + QChar(0) + "10" << true << -1;
        QTest::newRow("NUL against NUL then numbers")
            << QStringLiteral("x ") + QChar(0) + "9" << QStringLiteral("x\t") + QChar(0) + "10" << true << -1;
        QTest::newRow("number against superscript digit") << "9" << QStringLiteral("\u2075") << true << -1;
        QTest::newRow("larger number against superscript digit")
            << "10" << QStringLiteral("\u2075") << true << -1;
        QTest::newRow("number against punctuation") << "a5" << "a-" << true << 1;
        QTest::newRow("number against letter") << "a5" << "ab" << true << -1;
    }

    void compareNatural()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, caseSensitive);
        QFETCH(int, expected);
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        QCOMPARE(sign(StringUtils::compareNatural(left, right, cs)), expected);
        QCOMPARE(sign(StringUtils::compareNatural(right, left, cs)), -expected);
    }

    void compareNaturalIsOneOrder_data()
    {
        QTest::addColumn<bool>("caseSensitive");
        QTest::newRow("case-sensitive") << true;
        QTest::newRow("case-insensitive") << false;
    }

    void compareNaturalIsOneOrder()
    {
        QFETCH(bool, caseSensitive);
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const auto compare = [cs](const QString &a, const QString &b) {
            return StringUtils::compareNatural(a, b, cs);
        };
        const QString violation = OrderCheck::findViolation(
            naturalOrderSamples(), [&](const QString &a, const QString &b) { return compare(a, b) < 0; },
            [&](const QString &a, const QString &b) { return compare(a, b) == 0; }, OrderCheck::visible);
        QVERIFY2(violation.isEmpty(), qPrintable(violation));
    }

    void compareNaturalSortsLists()
    {
        QStringList names{"mod10", "Mod2", "mod1", "mod02", "mod 3"};
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return StringUtils::compareNatural(a, b, Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(names, QStringList({"mod1", "mod02", "Mod2", "mod 3", "mod10"}));
    }

    void shortenUrlForDisplay_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");

        QTest::newRow("short stays")
            << "https://example.com/a/b/file.jar" << "https://example.com/a/b/file.jar";
        QTest::newRow("user info and fragment dropped")
            << "https://user:secret@example.com/file.jar#part" << "https://example.com/file.jar";
        QTest::newRow("path segments normalised")
            << "https://example.com/a/../b/./file.jar" << "https://example.com/b/file.jar";
        QTest::newRow("innermost directory gives way")
            << "https://example.com/directory-one/directory-two/directory-three/directory-four/file.jar"
            << "https://example.com/directory-one/directory-two/directory-three/.../file.jar";
        QTest::newRow("several directories give way, port dropped, query kept")
            << "https://example.com:8443/directory-one/directory-two/directory-three/directory-four/file.jar?key=value"
            << "https://example.com/directory-one/directory-two/.../file.jar?key=value";
        QTest::newRow("long file name keeps only the file")
            << "https://example.com/a/b/" + QString(70, u'f') + ".jar"
            << "https://example.com/.../" + QString(70, u'f') + ".jar";
    }

    void shortenUrlForDisplay()
    {
        QFETCH(QString, url);
        QTEST(StringUtils::shortenUrlForDisplay(QUrl(url)), "expected");
    }

    void formatFileSize_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<QString>("expected");

        QTest::newRow("zero decimal") << 0.0 << true << "0.00 KB";
        QTest::newRow("zero binary") << 0.0 << false << "0.00 KiB";
        QTest::newRow("below a kilobyte") << 500.0 << true << "0.50 KB";
        QTest::newRow("one and a half KiB") << 1536.0 << false << "1.50 KiB";
        QTest::newRow("just below the next unit") << 1023.94 * 1024 << false << "1023.94 KiB";
        QTest::newRow("rounds up into the next unit") << 1023.96 * 1024 << false << "1.00 MiB";
        QTest::newRow("gibibytes") << 3.5 * 1024 * 1024 * 1024 << false << "3.50 GiB";
        QTest::newRow("beyond the largest unit") << 1500e12 << true << "1500.00 TB";
        QTest::newRow("negative") << -1536.0 << false << "-1.50 KiB";
        QTest::newRow("negative large") << -2e6 << true << "-2.00 MB";
    }

    void formatFileSize()
    {
        QFETCH(double, bytes);
        QFETCH(bool, decimal);
        QTEST(StringUtils::formatFileSize(bytes, decimal), "expected");
    }

    void splitOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");

        QTest::newRow("first of three lines") << "a\nb\nc" << "\n" << "a" << "b\nc";
        QTest::newRow("no separator") << "abc" << "\n" << "abc" << "";
        QTest::newRow("separator at start") << "=x" << "=" << "" << "x";
        QTest::newRow("separator at end") << "x=" << "=" << "x" << "";
        QTest::newRow("empty text") << "" << "=" << "" << "";
        QTest::newRow("case-sensitive") << "aXbxc" << "x" << "aXb" << "c";
    }

    void splitOnce()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, first);
        QFETCH(QString, second);
        const std::pair<QString, QString> expected{first, second};
        QCOMPARE(StringUtils::splitOnceAtChar(text, separator.front()), expected);
        QCOMPARE(StringUtils::splitOnceAt(text, separator), expected);
    }

    void splitOnceAtLongSeparator()
    {
        const std::pair<QString, QString> expected{"a", "b::c"};
        QCOMPARE(StringUtils::splitOnceAt("a::b::c", u"::"), expected);
    }

    void fixHtmlListSpacing_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");

        QTest::newRow("image right after list")
            << "<ul><li>a</li></ul><img src=x>" << "<ul><li>a</li></ul><br><img src=x>";
        QTest::newRow("white space between")
            << "</ul>\n  <img src=x>" << "</ul><br>\n  <img src=x>";
        QTest::newRow("loosely spaced tag") << "< / ul >\n<img src=x>" << "< / ul ><br>\n<img src=x>";
        QTest::newRow("text between") << "</ul><p>t</p><img src=x>" << "</ul><p>t</p><img src=x>";
        QTest::newRow("no image") << "<ul><li>a</li></ul>" << "<ul><li>a</li></ul>";
        QTest::newRow("upper-case tag untouched") << "</UL><img src=x>" << "</UL><img src=x>";
        QTest::newRow("both of two lists")
            << "<ul></ul><img a><ul></ul><img b>" << "<ul></ul><br><img a><ul></ul><br><img b>";
        QTest::newRow("only the list right before the image")
            << "</ul> t </ul><img a>" << "</ul> t </ul><br><img a>";
        QTest::newRow("empty") << "" << "";
    }

    void fixHtmlListSpacing()
    {
        QFETCH(QString, html);
        QTEST(StringUtils::fixHtmlListSpacing(html), "expected");
    }
};

QTEST_GUILESS_MAIN(StringUtilsTest)
#include "StringUtilsTest.moc"
