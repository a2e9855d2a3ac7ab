/*
 * Checks the order of Java installs: architecture first, then version, then path, with
 * architecture and path compared regardless of case. Pairs are compared in both directions,
 * through the operators and through the base version interface, because a sort may use either.
 * Against an entry of another kind, names are compared as plain text. The installs are built in
 * memory, so their paths need not exist.
 */
#include "java/JavaInstall.h"

#include <QTest>

#include <utility>

namespace {

// Any other kind of entry, ordered by the base rule.
class OtherVersion : public BaseVersion {
public:
    explicit OtherVersion(QString name) : m_name(std::move(name)) {}
    // The same text serves as id and as display name, so the result does not depend on which of
    // the two the base rule compares.
    QString versionId() const override { return m_name; }
    QString displayName() const override { return m_name; }
    QString typeText() const override { return {}; }

private:
    QString m_name;
};

} // namespace

class JavaInstallTest : public QObject {
    Q_OBJECT

private slots:
    void order_data()
    {
        QTest::addColumn<QStringList>("lower"); // arch, version, path
        QTest::addColumn<QStringList>("higher");

        // The two criteria disagree here: 21 is the higher version, but "aarch64" sorts before
        // "amd64" and so makes this install the lower one.
        QTest::newRow("architecture decides first")
            << QStringList{"aarch64", "21", "/a"} << QStringList{"amd64", "8", "/a"};
        QTest::newRow("architecture before any version")
            << QStringList{"amd64", "21", "/a"} << QStringList{"x86", "1.6.0_45", "/a"};
        // Ignoring case, the architectures tie, which leaves the decision to the versions, 11
        // below 17.
        QTest::newRow("architecture ignores case") << QStringList{"AMD64", "11", "/a"}
                                                   << QStringList{"amd64", "17", "/a"};
        // The paths would give the opposite answer, "/z" after "/a", but they count only when the
        // versions tie.
        QTest::newRow("then version") << QStringList{"amd64", "1.8.0_292", "/z"} << QStringList{"amd64", "17", "/a"};
        // Case matters for the result here: by character code "B" (66) comes before "a" (97),
        // which would turn the two round.
        QTest::newRow("then path, ignoring case") << QStringList{"amd64", "17", "C:/a/java"}
                                                  << QStringList{"amd64", "17", "C:/B/java"};
    }

    void order()
    {
        QFETCH(QStringList, lower);
        QFETCH(QStringList, higher);
        // The rows hold architecture, version and path, while the constructor takes the version
        // first, hence the indexes 1, 0, 2.
        const JavaInstall low(JavaVersionInfo(lower[1]), lower[0], lower[2], true);
        const JavaInstall high(JavaVersionInfo(higher[1]), higher[0], higher[2], true);
        QVERIFY(low < high);
        QVERIFY(!(high < low));
        QVERIFY(high > low);
        QVERIFY(!(low == high));
        // Through the version-list interface as well.
        const BaseVersion &lowBase = low;
        // Through the base type the install must still recognise another install and compare all
        // its fields. Names alone would tie the rows that differ only in their path.
        QVERIFY(lowBase.lessThan(high));
        QVERIFY(high.greaterThan(lowBase));
    }

    void equalInstallsAreNeitherLessNorGreater()
    {
        const JavaInstall a(JavaVersionInfo("17.0.2"), "amd64", "/jdk/bin/java", true);
        // The build number after the plus sign takes no part in the comparison, so 17.0.2 and
        // 17.0.2+8 count as the same version.
        const JavaInstall b(JavaVersionInfo("17.0.2+8"), "amd64", "/jdk/bin/java", true);
        QVERIFY(a == b);
        QVERIFY(!(a < b) && !(a > b));
    }

    // Installs the order ties (names that differ only in case) are not greater either way round,
    // or a sort by greater would see each above the other.
    void greaterIsLessTurnedRound_data()
    {
        QTest::addColumn<QStringList>("first"); // arch, version, path
        QTest::addColumn<QStringList>("second");
        QTest::newRow("path in another case")
            << QStringList{"amd64", "17", "/jdk/bin/java"} << QStringList{"amd64", "17", "/JDK/bin/java"};
        QTest::newRow("architecture in another case")
            << QStringList{"amd64", "17", "/jdk/bin/java"} << QStringList{"AMD64", "17", "/jdk/bin/java"};
        // An ordinary pair beside the ties: exactly one of the two directions holds here, while in
        // the rows above neither does.
        QTest::newRow("ordered") << QStringList{"amd64", "8", "/a"} << QStringList{"amd64", "17", "/a"};
    }

    void greaterIsLessTurnedRound()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        const JavaInstall a(JavaVersionInfo(first[1]), first[0], first[2], true);
        const JavaInstall b(JavaVersionInfo(second[1]), second[0], second[2], true);
        QCOMPARE(a > b, b < a);
        QCOMPARE(b > a, a < b);
        // Also rules out an order in which each is above the other, which the two comparisons
        // before it would accept.
        QVERIFY(!(a > b && b > a));
    }

    void otherEntriesCompareByName()
    {
        const JavaInstall install(JavaVersionInfo("17"), "amd64", "/jdk/bin/java", true);
        // As numbers, 17 is above 8, so these names tell a text comparison from a version
        // comparison.
        const OtherVersion other("8");
        QVERIFY(install.lessThan(other)); // "17" before "8" as plain text
        QVERIFY(!install.greaterThan(other));
    }
};

QTEST_GUILESS_MAIN(JavaInstallTest)

#include "JavaInstallTest.moc"
