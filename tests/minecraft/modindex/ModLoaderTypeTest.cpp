/*
 * Checks that splitting a set of loader flags gives a list in one fixed order, without the data
 * pack flag. Each row pairs a flag set with the list expected from splitModLoaders.
 */
#include "minecraft/modindex/ModLoaderType.h"

#include <QTest>

using ModPlatform::ModLoaderType;
using ModPlatform::ModLoaderTypes;
using LoaderList = QList<ModLoaderType>;

class ModLoaderTypeTest : public QObject {
    Q_OBJECT

private slots:
    void splitsLoaderSetsInTableOrder_data()
    {
        QTest::addColumn<ModLoaderTypes>("types");
        QTest::addColumn<LoaderList>("loaders");
        QTest::newRow("empty set") << ModLoaderTypes() << LoaderList{};
        QTest::newRow("data pack only") << ModLoaderTypes(ModPlatform::DataPack) << LoaderList{};
        // The flags are written Fabric first to show that their order in the expression has no
        // influence.
        QTest::newRow("quilt before fabric")
            << (ModPlatform::Fabric | ModPlatform::Quilt) << LoaderList{ModPlatform::Quilt, ModPlatform::Fabric};
        QTest::newRow("data pack left out")
            << (ModPlatform::Rift | ModPlatform::DataPack | ModPlatform::NeoForge)
            << LoaderList{ModPlatform::NeoForge, ModPlatform::Rift};
        // Names the complete order, eleven loaders. The bits of 0xffff that belong to no listed
        // loader add nothing.
        QTest::newRow("every flag")
            << ModLoaderTypes(0xffff)
            << LoaderList{ModPlatform::NeoForge, ModPlatform::Forge, ModPlatform::Cauldron, ModPlatform::LiteLoader,
                          ModPlatform::Quilt, ModPlatform::Fabric, ModPlatform::Babric, ModPlatform::BTA,
                          ModPlatform::LegacyFabric, ModPlatform::Ornithe, ModPlatform::Rift};
    }

    void splitsLoaderSetsInTableOrder()
    {
        QFETCH(ModLoaderTypes, types);
        // QTEST fetches the expected list from the named column itself, so only the input needs
        // QFETCH.
        QTEST(ModPlatform::splitModLoaders(types), "loaders");
    }
};

QTEST_GUILESS_MAIN(ModLoaderTypeTest)
#include "ModLoaderTypeTest.moc"
