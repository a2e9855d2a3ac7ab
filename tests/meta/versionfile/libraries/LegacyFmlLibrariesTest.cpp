/*
 * Pins what the legacy library table holds and the instant of the core mods cutoff. The data rows
 * pair a version string with the file names expected for it, in order, and an empty list stands
 * for a version the table must not contain. The tests share no state and can run in any order.
 */
#include "meta/versionfile/libraries/LegacyFmlLibraries.h"

#include <QTest>
#include <QRegularExpression>

class LegacyFmlLibrariesTest : public QObject {
    Q_OBJECT

private slots:
    void looksUpByExactVersion_data();
    void looksUpByExactVersion();
    void versionsShareTheirLists();
    void cutoffIsNotEarlierThanItself();
};

void LegacyFmlLibrariesTest::looksUpByExactVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("1.3.2") << "1.3.2" << QStringList{"argo-2.25.jar", "guava-12.0.1.jar", "asm-all-4.0.jar"};
    QTest::newRow("1.4") << "1.4"
                         << QStringList{"argo-2.25.jar", "guava-12.0.1.jar", "asm-all-4.0.jar",
                                        "bcprov-jdk15on-147.jar"};
    QTest::newRow("1.5.2") << "1.5.2" << QStringList{"argo-small-3.2.jar",
                                                     "guava-14.0-rc3.jar",
                                                     "asm-all-4.1.jar",
                                                     "bcprov-jdk15on-148.jar",
                                                     "deobfuscation_data_1.5.2.zip",
                                                     "scala-library.jar"};
    QTest::newRow("1.4.0 is no entry") << "1.4.0" << QStringList();
    QTest::newRow("1.3") << "1.3" << QStringList();
    QTest::newRow("1.6") << "1.6" << QStringList();
}

void LegacyFmlLibrariesTest::looksUpByExactVersion()
{
    QFETCH(QString, version);
    QFETCH(QStringList, files);
    const auto &table = LegacyFmlLibraries::table();
    // Keys are compared as whole strings: "1.4" is an entry, yet "1.4.0" must not fall back to it.
    QCOMPARE(table.contains(version), !files.isEmpty());
    QStringList names;
    // For a missing version value() gives an empty list, so the loop is skipped and names stays
    // empty, as expected.
    for (const FmlLibrary &library : table.value(version)) {
        names.append(library.fileName);
        // Upper-case digits fail here too.
        QVERIFY(QRegularExpression("^[0-9a-f]{40}$").match(library.sha1).hasMatch());
    }
    QCOMPARE(names, files);
}

void LegacyFmlLibrariesTest::versionsShareTheirLists()
{
    const auto &table = LegacyFmlLibraries::table();
    QCOMPARE(table.value("1.4.7"), table.value("1.4"));
    const auto first = table.value("1.5.1");
    const auto second = table.value("1.5.2");
    QCOMPARE(first.size(), second.size());
    for (qsizetype row = 0; row < first.size(); ++row)
        QCOMPARE(first.at(row) == second.at(row), row != 4);
}

void LegacyFmlLibrariesTest::cutoffIsNotEarlierThanItself()
{
    const QDateTime cutoff = LegacyFmlLibraries::coreModsCutoffDate();
    QCOMPARE(cutoff.toUTC(), QDateTime(QDate(2013, 6, 25), QTime(13, 8, 56), Qt::UTC));
    // The comparison is strict: the same instant is not earlier, one second less is.
    QVERIFY(!(cutoff.toUTC() < cutoff));
    QVERIFY(cutoff.addSecs(-1) < cutoff);
}

QTEST_GUILESS_MAIN(LegacyFmlLibrariesTest)
#include "LegacyFmlLibrariesTest.moc"
