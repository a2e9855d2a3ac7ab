/*
 * Checks the table that maps component uids to mod loaders and their known conflicts. The tests
 * only read the table, first for which uids are in it and which loader they give, then for the
 * conflicts between them.
 */
#include "minecraft/ModLoaderComponents.h"

#include <QTest>

class ModLoaderComponentsTest : public QObject {
    Q_OBJECT

private slots:
    void componentNamesItsLoader_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("loader");
        QTest::newRow("NeoForge") << "net.neoforged" << int(ModPlatform::NeoForge);
        QTest::newRow("Forge") << "net.minecraftforge" << int(ModPlatform::Forge);
        QTest::newRow("Fabric") << "net.fabricmc.fabric-loader" << int(ModPlatform::Fabric);
        QTest::newRow("Quilt") << "org.quiltmc.quilt-loader" << int(ModPlatform::Quilt);
        QTest::newRow("LiteLoader") << "com.mumfrey.liteloader" << int(ModPlatform::LiteLoader);
    }

    void componentNamesItsLoader()
    {
        QFETCH(QString, uid);
        QFETCH(int, loader);
        // Checked first because value() on a missing uid returns a default entry instead of
        // failing.
        QVERIFY2(ModLoaderComponents::table.contains(uid), qPrintable(uid));
        QCOMPARE(int(ModLoaderComponents::table.value(uid).loader), loader);
    }

    void componentsThatAreNoLoadersAreNotListed()
    {
        // These uids are near misses: one even shares its net.fabricmc prefix with a loader, so a
        // match by prefix would be wrong.
        for (const QString uid : {"net.minecraft", "org.lwjgl3", "net.fabricmc.intermediary"})
            QVERIFY2(!ModLoaderComponents::table.contains(uid), qPrintable(uid));
    }

    void loaderConflictsGoBothWays()
    {
        const auto &table = ModLoaderComponents::table;
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            // A conflict must be found from either side, so an entry added to one loader needs its
            // counterpart in the other.
            for (const QString &other : it->knownConflicts) {
                QVERIFY2(table.contains(other), qPrintable(other));
                QVERIFY2(table.value(other).knownConflicts.contains(it.key()), qPrintable(it.key() + " " + other));
            }
        }
    }

    void fabricAndQuiltDoNotMix()
    {
        const auto &table = ModLoaderComponents::table;
        QVERIFY(table.value("org.quiltmc.quilt-loader").knownConflicts.contains("net.fabricmc.fabric-loader"));
        QVERIFY(table.value("net.neoforged").knownConflicts.contains("net.minecraftforge"));
        // No conflict is known for this loader, so it is also expected in no other entry's list.
        QVERIFY(table.value("com.mumfrey.liteloader").knownConflicts.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ModLoaderComponentsTest)
#include "ModLoaderComponentsTest.moc"
