/*
 * Feeds lists of components to a PackProfile and compares the mod loader flags it answers with.
 * The data rows spell each component as text; reportsLoaders() turns that text into Component
 * objects, pushes them after a net.minecraft component, and then reads the installed mask, the
 * compatible mask and the ordered loader list. Masks are compared as decimal sums of loader bits.
 */
#include "minecraft/profile/LoaderFlags.h"

#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/PackProfile.h"
#include "tests/minecraft/profile/ProfileFixture.h"

#include <QTest>

namespace {

const QString fabric = QStringLiteral("net.fabricmc.fabric-loader");
const QString quilt = QStringLiteral("org.quiltmc.quilt-loader");
const QString forge = QStringLiteral("net.minecraftforge");
const QString neoForge = QStringLiteral("net.neoforged");

// Keeps an empty optional apart from a mask: no loader reads "none", whereas an engaged mask of 0
// would read "0" and fail the row.
QString flagsText(const std::optional<ModPlatform::ModLoaderTypes> &flags)
{
    return flags ? QString::number(int(*flags)) : QStringLiteral("none");
}

} // namespace

class LoaderFlagsTest : public QObject {
    Q_OBJECT

private slots:
    void reportsLoaders_data();
    void reportsLoaders();
};

void LoaderFlagsTest::reportsLoaders_data()
{
    // A component is its uid, "-" after it when disabled, "*" when dependency-only.
    QTest::addColumn<QStringList>("components");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("compatible");
    QTest::addColumn<QString>("entries");

    QTest::newRow("no loader") << QStringList{QStringLiteral("org.example.lib")} << "1.20.1" << "none" << "none" << "";
    // Quilt's own bit is 32; the compatible mask adds Fabric's 16 and gives 48. The entries put
    // the installed loader ahead of the one it can stand in for.
    QTest::newRow("Quilt loads Fabric mods") << QStringList{quilt} << "1.20.1" << "32" << "48" << "32,16";
    QTest::newRow("Fabric above Quilt") << QStringList{fabric, quilt} << "1.20.1" << "48" << "48" << "16,32";
    QTest::newRow("NeoForge on 1.20.1") << QStringList{neoForge} << "1.20.1" << "1" << "3" << "1,2";
    QTest::newRow("NeoForge on 1.20.2") << QStringList{neoForge} << "1.20.2" << "1" << "1" << "1";
    // Guards against comparing the game version by prefix: "1.20.10" begins with "1.20.1", yet
    // Forge's 2 must not be added here.
    QTest::newRow("NeoForge on a version that only starts alike") << QStringList{neoForge} << "1.20.10" << "1" << "1" << "1";
    QTest::newRow("disabled Fabric") << QStringList{fabric + "-"} << "1.20.1" << "none" << "none" << "";
    QTest::newRow("disabled dependency-only Fabric still counts")
        << QStringList{fabric + "-*"} << "1.20.1" << "16" << "16" << "16";
    QTest::newRow("Forge and NeoForge") << QStringList{forge, neoForge} << "1.20.1" << "3" << "3" << "2,1";
    QTest::newRow("LiteLoader") << QStringList{QStringLiteral("com.mumfrey.liteloader")} << "1.12.2" << "8" << "8" << "8";
}

void LoaderFlagsTest::reportsLoaders()
{
    QFETCH(QStringList, components);
    QFETCH(QString, game);
    QFETCH(QString, installed);
    QFETCH(QString, compatible);
    QFETCH(QString, entries);
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();
    auto gameComponent = makeShared<Component>(&profile, QStringLiteral("net.minecraft"));
    // The game version reaches the flag code through this cached field, as no pack file or
    // metadata is loaded in this test.
    gameComponent->cachedVersion = game;
    QVERIFY(profile.pushComponent(gameComponent));
    for (QString spec : components) {
        // The star is taken off before the dash is looked for, because "uid-*" ends in the star.
        // The loop copies each spec, so chopping leaves the fetched row untouched.
        const bool dependencyOnly = spec.endsWith(QLatin1Char('*'));
        if (dependencyOnly)
            spec.chop(1);
        const bool disabled = spec.endsWith(QLatin1Char('-'));
        if (disabled)
            spec.chop(1);
        auto component = makeShared<Component>(&profile, spec);
        component->dependencyOnly = dependencyOnly;
        component->disabled = disabled;
        QVERIFY(profile.pushComponent(component));
    }

    QCOMPARE(flagsText(profile.installedLoaderFlags()), installed);
    QCOMPARE(flagsText(profile.compatibleLoaderFlags()), compatible);
    QStringList listed;
    // A mask cannot show order, so the entries are joined as text: Forge then NeoForge gives
    // "2,1".
    for (const ModPlatform::ModLoaderType loader : profile.installedLoaderEntries())
        listed.append(QString::number(int(loader)));
    QCOMPARE(listed.join(QLatin1Char(',')), entries);
}

QTEST_GUILESS_MAIN(LoaderFlagsTest)
#include "LoaderFlagsTest.moc"
