/*
 * Checks how an instance hands out its resource folder models: which folder each one points to,
 * whether asking for it creates that folder, and when a model is reused, dropped or rebuilt. Each
 * test opens a fresh instance through a ProfileFixture, so no settings or models carry over
 * between tests or data rows. The tests then change instance or global settings and ask the
 * accessors again, comparing model pointers, folders and index flags. Order matters throughout,
 * because calling an accessor can itself build the model and its folder.
 */
#include "minecraft/MinecraftInstance.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/packs/datapacks/DataPackFolderModel.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/packs/datapacks/ResourcePackFolderModel.h"
#include "minecraft/packs/shaderpacks/ShaderPackFolderModel.h"
#include "minecraft/packs/texturepacks/TexturePackFolderModel.h"
#include "minecraft/world/WorldList.h"
#include "tests/minecraft/profile/ProfileFixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QFileInfo>
#include <QHash>

namespace {

// The folder of the named model, made by its accessor; empty when the accessor gave none.
QString modelFolder(MinecraftInstance &instance, const QString &accessor)
{
    if (accessor == QLatin1String("worlds"))
        return instance.worldsModel()->folder().absolutePath();
    // The lambdas delay the calls, so looking up one name runs that accessor alone and leaves the
    // other models unbuilt. The name must be one of these keys: any other yields an empty
    // std::function, and calling it throws std::bad_function_call. Worlds are handled earlier
    // because their folder is read through folder() instead of dir().
    const QHash<QString, std::function<ResourceFolderModel *()>> accessors{
        {QStringLiteral("mods"), [&] { return instance.modsModel(); }},
        {QStringLiteral("core mods"), [&] { return instance.coreModsModel(); }},
        {QStringLiteral("nil mods"), [&] { return instance.nilModsModel(); }},
        {QStringLiteral("resource packs"), [&] { return instance.resourcePacksModel(); }},
        {QStringLiteral("texture packs"), [&] { return instance.texturePacksModel(); }},
        {QStringLiteral("shader packs"), [&] { return instance.shaderPacksModel(); }},
        {QStringLiteral("data packs"), [&] { return instance.dataPacksModel(); }},
    };
    const ResourceFolderModel *model = accessors.value(accessor)();
    return model ? model->dir().absolutePath() : QString();
}

void setInstanceValue(MinecraftInstance &instance, const char *id, const QVariant &value)
{
    instance.settingsObject()->setValue(QLatin1String(id), value);
}

} // namespace

class MinecraftInstanceResourcesTest : public QObject {
    Q_OBJECT

private slots:
    void modelsMakeTheirFolders_data()
    {
        QTest::addColumn<QString>("accessor");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("made");
        QTest::newRow("mods") << "mods" << "mods" << true;
        QTest::newRow("core mods") << "core mods" << "coremods" << true;
        QTest::newRow("nil mods are left missing") << "nil mods" << "nilmods" << false;
        QTest::newRow("resource packs") << "resource packs" << "resourcepacks" << true;
        QTest::newRow("texture packs") << "texture packs" << "texturepacks" << true;
        QTest::newRow("shader packs") << "shader packs" << "shaderpacks" << true;
        QTest::newRow("data packs") << "data packs" << "datapacks" << true;
        QTest::newRow("worlds") << "worlds" << "saves" << true;
    }

    void modelsMakeTheirFolders()
    {
        QFETCH(QString, accessor);
        QFETCH(QString, folder);
        QFETCH(bool, made);
        ProfileFixture env;
        QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
        auto instance = env.openInstance();
        // Without this the data packs row would get a null model, and modelFolder would return an
        // empty string instead of the path.
        setInstanceValue(*instance, "GlobalDataPacksEnabled", true);
        const QString path = QDir(instance->gameFolder()).absoluteFilePath(folder);
        // The folder must be absent beforehand, or its presence later would not prove that the
        // accessor made it.
        QVERIFY(!QFileInfo::exists(path));

        // This call triggers the creation checked on the next line, so the two must stay in this
        // order. The nil mods row still expects the right path here, although its folder stays
        // missing.
        QCOMPARE(modelFolder(*instance, accessor), path);
        QCOMPARE(QFileInfo(path).isDir(), made);
    }

    void modelsAreMadeOnce()
    {
        ProfileFixture env;
        QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
        auto instance = env.openInstance();
        const QList<ResourceFolderModel *> models = instance->allResourceModels();
        // List equality compares the pointers, so a match means the same objects came back, not
        // merely equal ones.
        QCOMPARE(instance->allResourceModels(), models);
        QCOMPARE(models.first(), instance->modsModel());
        QCOMPARE(instance->worldsModel(), instance->worldsModel());
    }

    void dataPacksFollowTheirSettings()
    {
        ProfileFixture env;
        QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
        auto instance = env.openInstance();
        QVERIFY(!instance->dataPacksModel());
        // The list keeps its seven entries while data packs are off; the last slot is then null,
        // so code walking the list has to allow for that.
        QCOMPARE(instance->allResourceModels().size(), 7);
        QVERIFY(!instance->allResourceModels().last());

        setInstanceValue(*instance, "GlobalDataPacksEnabled", true);
        const DataPackFolderModel *first = instance->dataPacksModel();
        QVERIFY(first);
        QCOMPARE(instance->allResourceModels().last(), first);

        // Off drops the model; on again with another folder builds a new one there.
        QSignalSpy dropped(first, &QObject::destroyed);
        setInstanceValue(*instance, "GlobalDataPacksEnabled", false);
        // The count is read without running an event loop, so the model must be destroyed during
        // the setValue call; a deferred delete would fail here. From this point the pointer in
        // first dangles.
        QCOMPARE(dropped.size(), 1);
        QVERIFY(!instance->dataPacksModel());
        QTemporaryDir shared;
        setInstanceValue(*instance, "GlobalDataPacksEnabled", true);
        setInstanceValue(*instance, "GlobalDataPacksPath", shared.path());
        QCOMPARE(instance->dataPacksModel()->dir().absolutePath(), shared.path());

        // A reset to the default is a change too.
        instance->settingsObject()->resetValue(QStringLiteral("GlobalDataPacksEnabled"));
        // Data packs are off by default, as the first check in this test shows, so the reset must
        // drop the model just as writing false did.
        QVERIFY(!instance->dataPacksModel());
    }

    void findsGlobalDataPacksFolder_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected"); // relative to the game folder unless absolute
        QTest::newRow("empty") << "" << "datapacks";
        QTest::newRow("relative") << "shared/packs" << "shared/packs";
        QTest::newRow("absolute") << "/srv/packs" << "/srv/packs";
    }

    void findsGlobalDataPacksFolder()
    {
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        ProfileFixture env;
        QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
        auto instance = env.openInstance();
        setInstanceValue(*instance, "GlobalDataPacksPath", setting);
        // QDir::filePath returns an absolute argument unchanged, so "/srv/packs" stays as it is
        // while "shared/packs" lands under the game folder. Cleaning both sides keeps redundant
        // separators from causing a mismatch.
        QCOMPARE(QDir::cleanPath(instance->globalDataPacksPath()),
                 QDir::cleanPath(QDir(instance->gameFolder()).filePath(expected)));
    }

    void metadataFlagIsReadWhenModelIsMade_data()
    {
        QTest::addColumn<bool>("disabled");
        QTest::newRow("metadata kept") << false;
        QTest::newRow("metadata disabled") << true;
    }

    void metadataFlagIsReadWhenModelIsMade()
    {
        QFETCH(bool, disabled);
        ProfileFixture env;
        QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
        env.global().registerSettingKey(QStringLiteral("ModMetadataDisabled"), false);
        env.global().setValue(QStringLiteral("ModMetadataDisabled"), disabled);
        auto instance = env.openInstance();
        const ModFolderModel *mods = instance->modsModel();
        QCOMPARE(mods->isIndexed(), !disabled);

        env.global().setValue(QStringLiteral("ModMetadataDisabled"), !disabled);
        // The mods model already exists, so flipping the global flag leaves it alone, while the
        // shader packs model is first built afterwards and reads the new value. With disabled
        // true, mods starts unindexed and stays so after the flag turns false, and shader packs
        // comes out indexed.
        QCOMPARE(instance->modsModel()->isIndexed(), !disabled);
        QCOMPARE(instance->shaderPacksModel()->isIndexed(), disabled);
    }
};

QTEST_GUILESS_MAIN(MinecraftInstanceResourcesTest)
#include "MinecraftInstanceResourcesTest.moc"
