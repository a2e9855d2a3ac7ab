/*
 * Checks that a pack format number, given as major and minor, is turned into the first and last
 * game version that use it. The lookup rows name the table to search, the format and the two
 * expected texts, and lookup() runs them one by one through lookupFormatVersions(). A miss shows
 * as empty text at both ends, which works as a signal only while no table row has an empty end;
 * everyRowHasBothEnds() holds the tables to that.
 */
#include "minecraft/packs/PackFormat.h"

#include <QTest>

class PackFormatTest : public QObject {
    Q_OBJECT

private slots:
    void lookup_data()
    {
        QTest::addColumn<bool>("resourcePacks");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("first"); // empty: no row
        QTest::addColumn<QString>("last");
        QTest::newRow("data 4") << false << 4 << 0 << "1.13"
                                << "1.14.4";
        QTest::newRow("data 3 predates data packs") << false << 3 << 0 << ""
                                                    << "";
        QTest::newRow("data 101 is newer than the table") << false << 101 << 0 << ""
                                                          << "";
        // Major 17 is in both tables with the same first version but another last one, so this row
        // and the next fail if the lookup searches the wrong table.
        QTest::newRow("data 17") << false << 17 << 0 << "23w32a"
                                 << "23w35a";
        QTest::newRow("resource 17") << true << 17 << 0 << "23w32a"
                                     << "1.20.2-pre1";
        QTest::newRow("resource 1") << true << 1 << 0 << "1.6.1"
                                    << "1.8.9";
        // A number between two known ones has to miss. Format 10 lies between the resource rows 1
        // and 11 and must not borrow the versions of either.
        QTest::newRow("resource gap 10") << true << 10 << 0 << ""
                                         << "";
        QTest::newRow("resource gap 23") << true << 23 << 0 << ""
                                         << "";
        QTest::newRow("resource gap 27") << true << 27 << 0 << ""
                                         << "";
        QTest::newRow("resource 11") << true << 11 << 0 << "22w42a"
                                     << "22w44a";
        QTest::newRow("resource 84") << true << 84 << 0 << ""
                                     << "";
        // The minor is part of the key: 83.0 gives 25w32a, 83.1 gives 25w33a, and 83.2 gives
        // nothing instead of falling back to 83.1.
        QTest::newRow("data 83") << false << 83 << 0 << "25w32a"
                                 << "25w32a";
        QTest::newRow("data 83.1") << false << 83 << 1 << "25w33a"
                                   << "25w33a";
        QTest::newRow("data 83.2 has no nearest match") << false << 83 << 2 << ""
                                                        << "";
        QTest::newRow("data 99.2") << false << 99 << 2 << "26.1-snap8"
                                   << "26.1-snap9";
        QTest::newRow("major 0 with a minor") << false << 0 << 5 << ""
                                              << "";
        QTest::newRow("negative") << true << -4 << 0 << ""
                                  << "";
        // The ends are never compared: this row runs from a snapshot to a later pre-release.
        QTest::newRow("data 60") << false << 60 << 0 << "24w46a"
                                 << "1.21.4-pre1";
    }

    void lookup()
    {
        QFETCH(bool, resourcePacks);
        QFETCH(int, major);
        QFETCH(int, minor);
        const PackFormatVersions versions = lookupFormatVersions(
            {major, minor}, resourcePacks ? resourcePackFormatVersions : dataPackFormatVersions);
        // QTEST compares with the column of that name in the current row, which is why the two
        // expected texts are not fetched above.
        QTEST(versions.first.toString(), "first");
        QTEST(versions.second.toString(), "last");
    }

    // A miss is told by an empty text, so no row may have one.
    void everyRowHasBothEnds()
    {
        for (const PackFormatTable *table : {&dataPackFormatVersions, &resourcePackFormatVersions}) {
            // Without this check an empty table would pass, as the loop below would have nothing
            // to look at.
            QVERIFY(!table->isEmpty());
            for (auto it = table->cbegin(); it != table->cend(); ++it) {
                QVERIFY2(it.key().major > 0, qPrintable(QString::number(it.key().major)));
                QVERIFY(!it->first.toString().isEmpty());
                QVERIFY(!it->second.toString().isEmpty());
            }
        }
    }

    void emptyTableAnswersNothing()
    {
        // Format 4.0 is found in the data pack table, so the miss here can come only from the
        // table passed in.
        QVERIFY(lookupFormatVersions({4, 0}, PackFormatTable()).first.toString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(PackFormatTest)
#include "PackFormatTest.moc"
