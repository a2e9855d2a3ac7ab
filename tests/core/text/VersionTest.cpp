/*
 * Checks how a version string is cut into sections and how two versions order. Sections are
 * flattened to short strings so that a whole parse compares as one list, and an ordering is
 * reduced to -1, 0 or 1 so that it fits a table column. The comparison rows run in both directions
 * and against the operators, and the last test sorts a list, which needs that order to be
 * consistent.
 */
#include "core/text/Version.h"

#include <QTest>

namespace {

// "N10", "T.", "P-pre": kind letter and text, readable in a failure message.
QStringList describe(const QList<Version::Section> &sections)
{
    QStringList result;
    for (const Version::Section &section : sections) {
        const char *letter = "A";
        switch (section.kind) {
        case Version::Section::Kind::Text: letter = "T"; break;
        case Version::Section::Kind::Number: letter = "N"; break;
        case Version::Section::Kind::PreRelease: letter = "P"; break;
        case Version::Section::Kind::Absent: break;
        }
        result << QLatin1String(letter) + section.text;
    }
    return result;
}

int sign(std::weak_ordering order)
{
    // An ordering has no conversion to int and compares only with a literal zero, hence the two
    // tests; equivalent values fall through to 0.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

class VersionTest : public QObject {
    Q_OBJECT

private slots:
    void sections_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sections");

        QTest::newRow("empty") << "" << QStringList();
        // Dropping leading zeros leaves nothing of a lone 0, so that section reads just "N". The
        // digits after "pre" form a number section of their own, and "+build5" yields none.
        QTest::newRow("release with pre-release and build")
            << "1.10.0-pre2+build5" << QStringList{"N1", "T.", "N10", "T.", "N", "P-pre", "N2"};
        QTest::newRow("leading zeros dropped") << "007" << QStringList{"N7"};
        QTest::newRow("blank pre-release takes blanks")
            << "1.0 beta 2" << QStringList{"N1", "T.", "N", "P beta ", "N2"};
        // What follows a dash decides its kind: before a letter it opens a pre-release, before a
        // digit or at the end it is plain text.
        QTest::newRow("dash before digit is a separator") << "1.0-1" << QStringList{"N1", "T.", "N", "T-", "N1"};
        QTest::newRow("dash at end is a separator") << "1-" << QStringList{"N1", "T-"};
        QTest::newRow("text keeps blanks") << "a b-c" << QStringList{"Ta b", "P-c"};
        QTest::newRow("only build metadata") << "+abc" << QStringList();
    }

    void sections()
    {
        QFETCH(QString, text);
        const Version version(text);
        QTEST(describe(version.sections()), "sections");
        // The input must come back unchanged, including what the sections do not hold, such as the
        // zeros of "007" or the whole of "+abc".
        QCOMPARE(version.toString(), text);
    }

    void compare_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("expected");

        QTest::newRow("equal") << "1.2.3" << "1.2.3" << 0;
        QTest::newRow("both empty") << "" << "" << 0;
        QTest::newRow("empty before any") << "" << "1" << -1;
        // With leading zeros gone, more digits mean a larger number: "10" beats "2", though as
        // text it would sort first.
        QTest::newRow("numbers by length first") << "10" << "2" << 1;
        QTest::newRow("numeric minor") << "1.20.1" << "1.9.4" << 1;
        QTest::newRow("shorter is less") << "1.0" << "1.0.1" << -1;
        QTest::newRow("missing dot is less") << "1" << "1.0.0" << -1;
        // Here the longer version is the lesser one: a pre-release section ranks below a section
        // that is absent, while the plain text "a" of "1.0a" ranks above it.
        QTest::newRow("pre-release before release") << "1.0-beta" << "1.0" << -1;
        QTest::newRow("blank pre-release before release") << "1.0 rc1" << "1.0" << -1;
        QTest::newRow("suffix after release") << "1.0a" << "1.0" << 1;
        QTest::newRow("leading zeros ignored") << "1.01" << "1.1" << 0;
        QTest::newRow("build metadata ignored") << "1.0+abc" << "1.0" << 0;
        QTest::newRow("pre-releases by text") << "1.0-beta" << "1.0-rc" << -1;
        QTest::newRow("numbered pre-releases") << "1.0-pre2" << "1.0-pre10" << -1;
        QTest::newRow("dash before digit is no pre-release") << "1.0-1" << "1.0" << 1;
        QTest::newRow("number against text compares as text") << "1.a" << "1.1" << 1;
    }

    void compare()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, expected);
        const Version a(left);
        const Version b(right);
        QCOMPARE(sign(a.compareWith(b)), expected);
        // Swapping the operands must flip the sign, and an expected 0 stays 0.
        QCOMPARE(sign(b.compareWith(a)), -expected);
        // Equality follows the ordering and not the text, so "1.01" equals "1.1" although their
        // strings differ.
        QCOMPARE(a == b, expected == 0);
        QCOMPARE(a < b, expected < 0);
    }

    void sortsList()
    {
        QList<Version> versions;
        for (const char *text : {"1.10", "1.2", "1.10-pre1", "1.2.1", "1.9"})
            versions << Version(QString::fromLatin1(text));
        std::sort(versions.begin(), versions.end());
        QStringList sorted;
        for (const Version &version : versions)
            sorted << version.toString();
        // "1.10-pre1" lands between "1.9" and "1.10": 10 outranks 9 as a number, and the
        // pre-release stays below its release.
        QCOMPARE(sorted, QStringList({"1.2", "1.2.1", "1.9", "1.10-pre1", "1.10"}));
    }
};

QTEST_GUILESS_MAIN(VersionTest)
#include "VersionTest.moc"
