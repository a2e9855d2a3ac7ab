/*
 * Pins down the small conversions around mod platform records: loader sets and names, release
 * types, version labels, default field values, preferred hash types and the cleaning of remote
 * file names. Most cases are tables in which a _data slot supplies input and expected output for
 * the slot of the same name. The name tables are also run in both directions, so what is written
 * for a loader or release type can be read again. Unknown input is expected to give an empty or
 * Unknown value.
 */
#include "minecraft/modindex/ModIndex.h"

#include <QTest>

using namespace ModPlatform;

// Table columns hold their values through Qt's meta-type system, so these types are declared to it
// before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(ModPlatform::ModLoaderTypes)
Q_DECLARE_METATYPE(QList<ModPlatform::ModLoaderType>)
Q_DECLARE_METATYPE(ModPlatform::IndexedVersionType)

class ModIndexTest : public QObject {
    Q_OBJECT

private slots:
    void splitsLoadersInFixedOrder_data()
    {
        QTest::addColumn<ModLoaderTypes>("set");
        QTest::addColumn<QList<ModLoaderType>>("loaders");
        // The order comes from the loader list, not from how the flags were combined, so Quilt
        // precedes Fabric.
        QTest::newRow("fabric and quilt")
            << ModLoaderTypes(Fabric | Quilt) << QList<ModLoaderType>{Quilt, Fabric};
        // DataPack is a flag of the set but has no place in the loader list, so it vanishes when
        // the set is split.
        QTest::newRow("data pack only") << ModLoaderTypes(DataPack) << QList<ModLoaderType>{};
        QTest::newRow("empty") << ModLoaderTypes() << QList<ModLoaderType>{};
        QTest::newRow("ends of the list") << ModLoaderTypes(Rift | DataPack | NeoForge | Forge)
                                          << QList<ModLoaderType>{NeoForge, Forge, Rift};
    }
    void splitsLoadersInFixedOrder()
    {
        QFETCH(ModLoaderTypes, set);
        QFETCH(QList<ModLoaderType>, loaders);
        QCOMPARE(splitModLoaders(set), loaders);
    }

    void readsLoaderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("loader");
        QTest::newRow("fabric") << "fabric" << int(Fabric);
        // This name belongs to BTA, although it also contains the name of another loader, Babric.
        QTest::newRow("bta-babric") << "bta-babric" << int(BTA);
        QTest::newRow("legacy-fabric") << "legacy-fabric" << int(LegacyFabric);
        // Loader names are case-sensitive, and 0 stands for no flag at all.
        QTest::newRow("capital letter") << "Fabric" << 0;
        QTest::newRow("data pack") << "datapack" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void readsLoaderNames()
    {
        QFETCH(QString, name);
        QFETCH(int, loader);
        QCOMPARE(int(modLoaderFromName(name)), loader);
    }

    void namesEveryLoaderItReads()
    {
        // Going through the list covers a newly added loader by itself. A loader without a name,
        // or two loaders sharing one, would break the round trip.
        for (const ModLoaderType loader : modLoaderOrder)
            QCOMPARE(modLoaderFromName(modLoaderName(loader)), loader);
        QCOMPARE(modLoaderName(ModLoaderType(3)), QString()); // two flags at once
    }

    void readsReleaseTypeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<IndexedVersionType>("type");
        QTest::newRow("release") << "release" << IndexedVersionType::Release;
        // Unlike loader names, release types are read without regard to case.
        QTest::newRow("upper case beta") << "BETA" << IndexedVersionType::Beta;
        QTest::newRow("alpha") << "Alpha" << IndexedVersionType::Alpha;
        QTest::newRow("unknown") << "unknown" << IndexedVersionType::Unknown;
        QTest::newRow("other text") << "stable" << IndexedVersionType::Unknown;
    }
    void readsReleaseTypeNames()
    {
        QFETCH(QString, name);
        QFETCH(IndexedVersionType, type);
        QCOMPARE(versionTypeFromName(name), type);
        // Unknown is left out because the round trip would prove nothing there: unrecognised text
        // such as "stable" reads as Unknown too.
        if (type != IndexedVersionType::Unknown)
            QCOMPARE(versionTypeFromName(releaseTypeName(int(type))), type);
    }

    void labelsVersions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("gameVersions");
        QTest::addColumn<IndexedVersionType>("type");
        QTest::addColumn<QString>("label");
        QTest::newRow("unknown type, no game versions")
            << "Sodium"
            << "0.5.3" << QStringList() << IndexedVersionType::Unknown << "Sodium — 0.5.3";
        // The name already contains the number and a listed game version, so only the release type
        // is appended.
        QTest::newRow("name holds number and second game version")
            << "Sodium 0.5.3 for 1.20.1"
            << "0.5.3" << QStringList{"1.20", "1.20.1"} << IndexedVersionType::Beta
            << "Sodium 0.5.3 for 1.20.1 [Beta]";
        // Just the first listed game version is added, in front of the number. The order is name,
        // game version, number, release type.
        QTest::newRow("first game version added")
            << "Sodium"
            << "0.5.3" << QStringList{"1.20.1", "1.20"} << IndexedVersionType::Release
            << "Sodium for 1.20.1 — 0.5.3 [Release]";
        QTest::newRow("name holds number only")
            << "Sodium 0.5.3"
            << "0.5.3" << QStringList() << IndexedVersionType::Unknown << "Sodium 0.5.3";
        // An empty number also drops the dash that would precede it.
        QTest::newRow("no number at all")
            << "Sodium"
            << "" << QStringList() << IndexedVersionType::Release << "Sodium [Release]";
        // Chained QString::arg calls would fail here: filling "%1 — %2" with the name leaves its
        // own %1 in the text, and the next call would replace that one, giving "100% %2 — %2".
        QTest::newRow("percent signs stay")
            << "100% %1"
            << "%2" << QStringList() << IndexedVersionType::Unknown << "100% %1 — %2";
    }
    void labelsVersions()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QStringList, gameVersions);
        QFETCH(IndexedVersionType, type);
        QFETCH(QString, label);
        IndexedVersion version;
        version.name = name;
        version.versionNumber = number;
        version.gameVersions = gameVersions;
        version.releaseType = type;
        QCOMPARE(version.labelText(), label);
    }

    void freshRecordsStartUnknown()
    {
        const IndexedPack pack;
        QCOMPARE(pack.resourceType, ResourceType::Unknown);
        QCOMPARE(pack.provider, ResourceProvider::MODRINTH);
        // The two flags start in opposite states: a fresh pack counts as having its extra data but
        // not its versions.
        QVERIFY(pack.extraDataLoaded);
        QVERIFY(!pack.versionsLoaded);
        // An unset id is an invalid QVariant, which stays distinct from an id of 0 or an empty
        // string.
        QVERIFY(!pack.projectId.isValid());
        QCOMPARE(Dependency().kind, DependencyKind::UNKNOWN);
        const IndexedVersion version;
        QVERIFY(version.isPreferred);
        QVERIFY(!version.fileId.isValid());
    }

    void prefersStrongestHash()
    {
        // The list is ordered by preference, so its first entry is the one to use. For an unknown
        // provider it is empty, and first() must not be called on it.
        QCOMPARE(providerHashTypes(ResourceProvider::MODRINTH).first(), QStringLiteral("sha512"));
        QCOMPARE(providerHashTypes(ResourceProvider::FLAME).first(), QStringLiteral("sha1"));
        QVERIFY(providerHashTypes(ResourceProvider(7)).isEmpty());
    }

    void keepsRemoteFileNamesInTheirFolder_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("name"); // empty: refused
        QTest::newRow("plain") << "sodium-0.5.3.jar"
                               << "sodium-0.5.3.jar";
        QTest::newRow("climbing out") << "../../.bashrc"
                                      << ".bashrc";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "passwd";
        // Backslashes separate folders on every platform here, not just on Windows.
        QTest::newRow("backslashes") << "..\\..\\evil.jar"
                                     << "evil.jar";
        // Forbidden characters are replaced one for one by a dash, so "a:b?.jar" becomes
        // "a-b-.jar".
        QTest::newRow("forbidden characters") << "a:b?.jar"
                                              << "a-b-.jar";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("dot dot") << ".."
                                 << "";
        QTest::newRow("dot") << "."
                             << "";
        // Only the part after the last separator counts. Here it is empty, so the name is refused
        // rather than falling back to "mods".
        QTest::newRow("trailing slash") << "mods/"
                                        << "";
    }
    void keepsRemoteFileNamesInTheirFolder()
    {
        QFETCH(QString, remote);
        QFETCH(QString, name);
        const auto result = plainFileName(remote);
        // Ties refusal to an empty optional: returning an empty string as a value would fail here
        // too.
        QCOMPARE(result.has_value(), !name.isEmpty());
        if (result)
            QCOMPARE(*result, name);
    }
};

QTEST_GUILESS_MAIN(ModIndexTest)
#include "ModIndexTest.moc"
