#include "minecraft/mod/LocalResourceUtils.h"

#include <QTest>

using LocalResourceUtils::ResourceKind;

class LocalResourceUtilsTest : public QObject {
    Q_OBJECT

private slots:
    // Every kind has a name to show; what is identified goes to the import-resource dialog,
    // anything else is offered as a pack to import as an instance.
    void kindsAreNamedAndSorted_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("importable");
        QTest::newRow("mod") << int(ResourceKind::Mod) << "mod" << true;
        QTest::newRow("resource pack") << int(ResourceKind::ResourcePack) << "resource pack" << true;
        QTest::newRow("shader pack") << int(ResourceKind::ShaderPack) << "shader pack" << true;
        QTest::newRow("data pack") << int(ResourceKind::DataPack) << "data pack" << true;
        QTest::newRow("world save") << int(ResourceKind::WorldSave) << "world save" << true;
        QTest::newRow("texture pack") << int(ResourceKind::TexturePack) << "texture pack" << true;
        QTest::newRow("unidentified file") << int(ResourceKind::Unidentified) << "unknown" << false;
    }

    void kindsAreNamedAndSorted()
    {
        QFETCH(int, kind);
        QFETCH(bool, importable);
        const auto resourceKind = ResourceKind(kind);
        QTEST(QString::fromLatin1(LocalResourceUtils::kindNames.value(resourceKind)), "name");
        QCOMPARE(LocalResourceUtils::importableKinds.contains(resourceKind), importable);
    }
};

QTEST_GUILESS_MAIN(LocalResourceUtilsTest)
#include "LocalResourceUtilsTest.moc"
