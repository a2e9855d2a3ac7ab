/*
 * Builds the download dialogs for mods, resource packs, texture packs, shader packs and data
 * packs. A factory makes the dialog, then its pages, Modrinth before CurseForge, and passes both
 * to finishDownloadDialog. CurseForge pages are added only when the application's capabilities
 * include them. Three kinds share one template; mods choose their pages by the instance's loaders,
 * and texture packs need a separate model for CurseForge. The pages of all dialogs share one API
 * object per platform.
 */
#include "ui/resourcedownload/DownloadDialogFactories.h"

#include "core/AppServices.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "minecraft/profile/PackProfile.h"
#include "modplatform/ProviderInfo.h"
#include "modplatform/flame/FlameAPI.h"
#include "modplatform/modrinth/ModrinthAPI.h"
#include "ui/resourcedownload/kinds/DataPackResourcePage.h"
#include "ui/resourcedownload/kinds/FlameTexturePackModel.h"
#include "ui/resourcedownload/kinds/ModPage.h"
#include "ui/resourcedownload/ResourceDownloadDialog.h"
#include "ui/resourcedownload/kinds/ResourcePackResourcePage.h"
#include "ui/resourcedownload/kinds/ShaderPackResourcePage.h"
#include "ui/resourcedownload/kinds/TexturePackResourcePage.h"
#include "ui/widgets/projects/ModFilterWidget.h"

#include <QCoreApplication>

namespace ResourceDownload {

namespace {

// Loaders the Modrinth mod search knows (all but Cauldron) and those CurseForge's knows.
const ModPlatform::ModLoaderTypes modrinthModLoaders = ModPlatform::ModLoaderTypes::fromInt(0xFFB);
// Compared with the instance's loader flags in createModDownloadDialog, where one common bit is
// enough for a CurseForge page.
const ModPlatform::ModLoaderTypes curseForgeModLoaders =
    ModPlatform::NeoForge | ModPlatform::Forge | ModPlatform::Fabric | ModPlatform::Quilt;

// The platform APIs hold no state: one of each serves every page.
ResourceAPI *factoryModrinthApi()
{
    // Built on the first call and kept until the program ends, so pages can hold the pointer as
    // long as they live and must not delete it.
    static ModrinthAPI api;
    return &api;
}

ResourceAPI *factoryFlameApi()
{
    static FlameAPI api;
    return &api;
}

bool curseForgePagesAllowed()
{
    // Asked anew for each dialog, so a changed capability shows in the next one created. Without
    // an AppServices instance the answer is no.
    const AppServices *services = AppServices::instance();
    return services && (services->capabilities() & AppServices::SupportsFlame);
}

QString dialogTranslated(const char *text)
{
    // The callers mark their literals with QT_TRANSLATE_NOOP, which only lets the translation
    // tools collect them; the lookup happens here. The context must match the one in those macros,
    // or the source text comes back untranslated.
    return QCoreApplication::translate("ResourceDownload::ResourceDownloadDialog", text);
}

BaseInstance *pageInstanceOf(MinecraftInstance *instance, ResourceFolderModel *baseModel)
{
    // The given instance wins and the folder's own is the fallback. With neither, the result is
    // null and the pages are built with that.
    if (instance)
        return instance;
    return baseModel ? baseModel->instance() : nullptr;
}

ResourceDownloadDialog *finishDownloadDialog(ResourceDownloadDialog *dialog, QList<ResourcePage *> pages, bool suppress)
{
    // A QList of ResourcePage pointers does not convert to one of BasePage pointers, so they are
    // copied one by one, in the same order. For mods the list can be empty.
    QList<BasePage *> basePages;
    for (ResourcePage *page : pages) {
        page->setSuppressInitialSearch(suppress);
        basePages.append(page);
    }
    dialog->setupPages(basePages);
    return dialog;
}

// The factory of a kind whose pages differ only by platform.
template <typename Page>
ResourceDownloadDialog *createTwoPlatformDialog(QWidget *parent, ResourceFolderModel *baseModel,
                                          MinecraftInstance *instance, bool suppress, const char *resourcesName,
                                          const QString &geometryKey)
{
    // Page needs a constructor taking the dialog, the instance, the provider's info and its API.
    // The dialog is made first because each page is given it.
    auto *dialog = new ResourceDownloadDialog(parent, baseModel, instance, dialogTranslated(resourcesName), geometryKey,
                                              suppress);
    BaseInstance *owner = pageInstanceOf(instance, baseModel);
    QList<ResourcePage *> pages{new Page(dialog, owner, ModPlatform::modrinthProviderInfo(), factoryModrinthApi())};
    if (curseForgePagesAllowed())
        pages.append(new Page(dialog, owner, ModPlatform::curseForgeProviderInfo(), factoryFlameApi()));
    return finishDownloadDialog(dialog, pages, suppress);
}

} // namespace

ResourceDownloadDialog *createModDownloadDialog(QWidget *parent, ResourceFolderModel *baseModel,
                                                MinecraftInstance *instance, bool suppressInitialSearch)
{
    auto *dialog = new ResourceDownloadDialog(parent, baseModel, instance, dialogTranslated(QT_TRANSLATE_NOOP(
                                                  "ResourceDownload::ResourceDownloadDialog", "mods")),
                                              QStringLiteral("ModDownloadGeometry"), suppressInitialSearch);
    QList<ResourcePage *> pages;
    // Unlike the other kinds, mods do not fall back on the instance of baseModel: without an
    // instance the dialog gets no pages.
    if (instance) {
        // What is installed of every kind must be known while the user searches.
        for (ResourceFolderModel *model : instance->allResourceModels()) {
            // An empty list may mean that the folder has not been read yet, so watching is
            // started; a model with entries is left as it is.
            if (model && model->resources().isEmpty())
                model->startWatching();
        }
        // No pack profile, or one without a value for its compatible loaders, gives empty flags.
        // These share no bit with either mask, so such an instance gets a dialog without pages.
        const ModPlatform::ModLoaderTypes loaders =
            instance->packProfile() ? instance->packProfile()->compatibleLoaderFlags().value_or(
                                          ModPlatform::ModLoaderTypes())
                                    : ModPlatform::ModLoaderTypes();
        if (loaders & modrinthModLoaders)
            pages.append(new ModPage(dialog, instance, ModPlatform::modrinthProviderInfo(), factoryModrinthApi(),
                                     new ModFilterWidget(instance, true)));
        // Independent of the Modrinth test: Fabric flags pass this mask, yet without the Flame
        // capability no CurseForge page is made.
        if ((loaders & curseForgeModLoaders) && curseForgePagesAllowed())
            pages.append(new ModPage(dialog, instance, ModPlatform::curseForgeProviderInfo(), factoryFlameApi(),
                                     new ModFilterWidget(instance, false)));
    }
    return finishDownloadDialog(dialog, pages, suppressInitialSearch);
}

ResourceDownloadDialog *createResourcePackDownloadDialog(QWidget *parent, ResourceFolderModel *baseModel,
                                                         MinecraftInstance *instance, bool suppressInitialSearch)
{
    // The name is passed marked but untranslated, since createTwoPlatformDialog does the lookup;
    // translated text given here would be looked up a second time.
    return createTwoPlatformDialog<ResourcePackResourcePage>(
        parent, baseModel, instance, suppressInitialSearch,
        QT_TRANSLATE_NOOP("ResourceDownload::ResourceDownloadDialog", "resource packs"),
        QStringLiteral("RPDownloadGeometry"));
}

ResourceDownloadDialog *createTexturePackDownloadDialog(QWidget *parent, ResourceFolderModel *baseModel,
                                                        MinecraftInstance *instance, bool suppressInitialSearch)
{
    // Written out instead of using createTwoPlatformDialog, because the CurseForge page takes a
    // model as a fifth argument.
    auto *dialog = new ResourceDownloadDialog(parent, baseModel, instance,
                                              dialogTranslated(QT_TRANSLATE_NOOP("ResourceDownload::ResourceDownloadDialog",
                                                                           "texture packs")),
                                              QStringLiteral("TPDownloadGeometry"), suppressInitialSearch);
    BaseInstance *owner = pageInstanceOf(instance, baseModel);
    QList<ResourcePage *> pages{
        new TexturePackResourcePage(dialog, owner, ModPlatform::modrinthProviderInfo(), factoryModrinthApi())};
    if (curseForgePagesAllowed()) {
        // One ProviderInfo serves both model and page, so the short name and cache base given to
        // the model are those of the page's provider.
        const ModPlatform::ProviderInfo curseForge = ModPlatform::curseForgeProviderInfo();
        auto *model = new FlameTexturePackModel(baseModel, *factoryFlameApi(), curseForge.shortName, curseForge.cacheBase);
        pages.append(new TexturePackResourcePage(dialog, owner, curseForge, factoryFlameApi(), model));
    }
    return finishDownloadDialog(dialog, pages, suppressInitialSearch);
}

ResourceDownloadDialog *createShaderPackDownloadDialog(QWidget *parent, ResourceFolderModel *baseModel,
                                                       MinecraftInstance *instance, bool suppressInitialSearch)
{
    // With a null instance the template gives the pages the instance of baseModel, through
    // pageInstanceOf.
    return createTwoPlatformDialog<ShaderPackResourcePage>(
        parent, baseModel, instance, suppressInitialSearch,
        QT_TRANSLATE_NOOP("ResourceDownload::ResourceDownloadDialog", "shader packs"),
        QStringLiteral("ShaderDownloadGeometry"));
}

ResourceDownloadDialog *createDataPackDownloadDialog(QWidget *parent, ResourceFolderModel *baseModel,
                                                     MinecraftInstance *instance, bool suppressInitialSearch)
{
    // The geometry key differs in each of the five factories; a new kind needs its own, or the key
    // would not tell two dialogs apart.
    return createTwoPlatformDialog<DataPackResourcePage>(
        parent, baseModel, instance, suppressInitialSearch,
        QT_TRANSLATE_NOOP("ResourceDownload::ResourceDownloadDialog", "data packs"),
        QStringLiteral("DataPackDownloadGeometry"));
}

} // namespace ResourceDownload
