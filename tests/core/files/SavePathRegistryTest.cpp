/*
 * Checks a registry that counts holders of path prefixes and calls a path busy while a held prefix
 * starts it.
 */
#include "core/files/SavePathRegistry.h"

#include <QTest>

class SavePathRegistryTest : public QObject {
    Q_OBJECT

private slots:
    void countsHoldersOfOnePrefix()
    {
        SavePathRegistry registry;
        const QString prefix = QStringLiteral("/data/instances/a/instance.cfg.");
        registry.holdSavePath(prefix);
        // Held twice, so the first release leaves one holder and the path busy; only the second
        // frees it.
        registry.holdSavePath(prefix);
        QVERIFY(registry.isSavePathBusy(prefix + QStringLiteral("Xy12ab")));
        registry.releaseSavePath(prefix);
        QVERIFY(registry.isSavePathBusy(prefix + QStringLiteral("Xy12ab")));
        registry.releaseSavePath(prefix);
        QVERIFY(!registry.isSavePathBusy(prefix + QStringLiteral("Xy12ab")));
    }

    void comparesCaseSensitively()
    {
        SavePathRegistry registry;
        registry.holdSavePath(QStringLiteral("/data/File."));
        QVERIFY(registry.isSavePathBusy(QStringLiteral("/data/File.tmp")));
        QVERIFY(!registry.isSavePathBusy(QStringLiteral("/data/file.tmp")));
        // Shorter than the held prefix: the path must start with the prefix, not the other way
        // round.
        QVERIFY(!registry.isSavePathBusy(QStringLiteral("/data/Fil")));
    }

    void releasingAnUnknownPrefixIsHarmless()
    {
        SavePathRegistry registry;
        // An unmatched release must leave no negative count or busy entry behind.
        registry.releaseSavePath(QStringLiteral("/nowhere."));
        QVERIFY(!registry.isSavePathBusy(QStringLiteral("/nowhere.x")));
    }
};

QTEST_GUILESS_MAIN(SavePathRegistryTest)
#include "SavePathRegistryTest.moc"
