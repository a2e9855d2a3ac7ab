#pragma once

#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/packs/datapacks/DataPackFolderModel.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/packs/datapacks/ResourcePackFolderModel.h"
#include "minecraft/packs/shaderpacks/ShaderPackFolderModel.h"
#include "minecraft/packs/texturepacks/TexturePackFolderModel.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/minecraft/profile/ProfileFixture.h"
#include "tests/modplatform/fakes/PlatformFakes.h"
#include "ui/resourcedownload/DownloadDialogFactories.h"
#include "ui/resourcedownload/ResourceDownloadDialog.h"
#include "ui/resourcedownload/ResourceModel.h"
#include "ui/resourcedownload/ResourcePage.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <memory>

// One instance of game 1.20.1 (with a loader when asked for) and the loopback platforms, for the
// resource download dialogs. Errors of the search models are collected instead of shown.
class DownloadDialogBench {
public:
    ~DownloadDialogBench() { ResourceDownload::ResourceModel::setErrorReporter({}); }

    // loaderUid: the loader component, none when empty. withCurseForge: a CurseForge key is set.
    bool setUp(const QString &loaderUid = QStringLiteral("net.fabricmc.fabric-loader"), bool withCurseForge = true)
    {
        if (!profile.error().isEmpty() || !fakes.isListening())
            return false;
        TestServices &services = profile.meta().services();
        fakes.install(services);
        if (!withCurseForge)
            services.capabilityFlags &= ~AppServices::SupportsFlame;
        SettingsObject &settings = profile.global();
        for (const char *key : {"ModDownloadGeometry", "RPDownloadGeometry", "TPDownloadGeometry",
                                "ShaderDownloadGeometry", "DataPackDownloadGeometry"})
            settings.registerSettingKey(QString::fromLatin1(key), QString());
        settings.registerSettingKey(QStringLiteral("ModDependenciesDisabled"), false);
        settings.registerSettingKey(QStringLiteral("ModMetadataDisabled"), false);
        settings.registerSettingKey(QStringLiteral("ModUpdateReleaseTypes"), QStringLiteral("[]"));
        settings.registerSettingKey(QStringLiteral("NumberOfConcurrentDownloads"), 6);
        settings.registerSettingKey(QStringLiteral("NumberOfConcurrentTasks"), 10);
        for (const char *base : {"ModrinthPacks", "FlameMods"})
            profile.meta().cache().registerBase(QString::fromLatin1(base),
                                                profile.meta().dataFolder() + QStringLiteral("/cache/") +
                                                    QString::fromLatin1(base));
        ResourceDownload::ResourceModel::setErrorReporter([this](const QString &text) { errors << text; });

        QList<QJsonObject> components{ProfileFixture::component(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), true)};
        if (!loaderUid.isEmpty())
            components << ProfileFixture::component(loaderUid, QStringLiteral("0.15.0"));
        // The game's version is known once the component list is resolved.
        profile.serveStandardTree();
        if (!profile.writePack(components))
            return false;
        instance = profile.openLoaded();
        return instance != nullptr;
    }

    using Factory = ResourceDownload::ResourceDownloadDialog *(*)(QWidget *, ResourceFolderModel *,
                                                                   MinecraftInstance *, bool);
    bool open(Factory factory, ResourceFolderModel *folder, bool suppress = false)
    {
        dialog.reset(factory(nullptr, folder, instance.get(), suppress));
        return dialog != nullptr;
    }
    bool openMods(bool suppress = false) { return open(&ResourceDownload::createModDownloadDialog, instance->modsModel(), suppress); }

    ResourceDownload::ResourcePage *page() const { return dialog->currentResourcePage(); }
    QStringList pageIds() const
    {
        QStringList ids;
        for (BasePage *page : dialog->getPages())
            ids << page->id();
        return ids;
    }
    QStringList pickedIds() const
    {
        QStringList ids;
        for (const auto &task : dialog->selectedDownloadTasks())
            ids << task->getPack()->projectId.toString() + QLatin1Char('@') + task->getVersion().fileId.toString();
        return ids;
    }
    bool okEnabled() const { return dialog->buttonBox()->button(QDialogButtonBox::Ok)->isEnabled(); }

    // A Modrinth mod with one version per number, newest first, for game 1.20.1 and Fabric.
    void addMod(const QString &id, const QString &title, const QStringList &numbers = {QStringLiteral("1.0")},
                const QStringList &needs = {})
    {
        fakes.modrinth.addProject(FakeModrinth::project(id, id, title));
        for (const QString &number : numbers) {
            QJsonObject version = FakeModrinth::version(
                id + QLatin1Char('-') + number, id, number, {QStringLiteral("1.20.1")}, {QStringLiteral("fabric")},
                fakes.modrinth.addFile(QStringLiteral("/%1-%2.jar").arg(id, number), "jar"));
            QJsonArray dependencies;
            for (const QString &need : needs)
                dependencies.append(QJsonObject{{"project_id", need}, {"dependency_type", "required"}});
            version.insert(QStringLiteral("dependencies"), dependencies);
            fakes.modrinth.addVersion(version);
        }
    }

    // Waits until the shown page lists that many rows and its search ended.
    bool rowsShown(int rows) const
    {
        return QTest::qWaitFor([this, rows] {
            return page() && page()->model()->rowCount() == rows && !page()->model()->runningSearchJob();
        });
    }
    // Makes the row current and waits for its versions in the version box.
    bool selectRow(int row) const
    {
        ResourceDownload::ResourcePage *shown = page();
        shown->packView()->setCurrentIndex(shown->model()->index(row, 0));
        return QTest::qWaitFor([shown] {
            const ModPlatform::IndexedPack::Ptr pack = shown->packAtCurrentIndex();
            return pack && pack->versionsLoaded && shown->selectedVersionIndex() >= 0;
        });
    }
    // Picks the version of that number of the current project, as the user does with the box.
    bool chooseVersion(const QString &number) const
    {
        QComboBox *box = page()->versionSelectionBox();
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemText(i).startsWith(QStringLiteral("Version %1 ").arg(number))) {
                box->setCurrentIndex(i);
                return true;
            }
        }
        return false;
    }

    ProfileFixture profile;
    PlatformFakes fakes;
    std::unique_ptr<MinecraftInstance> instance;
    std::unique_ptr<ResourceDownload::ResourceDownloadDialog> dialog;
    QStringList errors;
};
