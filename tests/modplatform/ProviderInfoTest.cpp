/*
 * Checks the descriptive strings of the Modrinth and CurseForge provider records against fixed
 * values, one data row for each platform.
 */
#include "modplatform/ProviderInfo.h"

#include <QTest>

class ProviderInfoTest : public QObject {
    Q_OBJECT

private slots:
    void describesBothPlatforms_data()
    {
        QTest::addColumn<bool>("curseForge");
        QTest::addColumn<QStringList>("fields"); // name, id, cache base, short name
        QTest::newRow("modrinth") << false
                                  << QStringList{"Modrinth", "modrinth", "ModrinthPacks", "Modrinth"};
        QTest::newRow("curseforge") << true << QStringList{"CurseForge", "curseforge", "FlameMods", "Flame"};
    }
    void describesBothPlatforms()
    {
        QFETCH(bool, curseForge);
        QFETCH(QStringList, fields);
        const ModPlatform::ProviderInfo info =
            curseForge ? ModPlatform::curseForgeProviderInfo() : ModPlatform::modrinthProviderInfo();
        // The inner parentheses keep the commas of the braced list from splitting the macro's
        // arguments. The members are listed in the order of the "fields" column, since the lists
        // are compared position by position.
        QCOMPARE((QStringList{info.name, info.id, info.cacheBase, info.shortName}), fields);
    }
};

QTEST_MAIN(ProviderInfoTest)
#include "ProviderInfoTest.moc"
