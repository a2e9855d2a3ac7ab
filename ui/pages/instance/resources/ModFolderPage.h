#pragma once

#include "minecraft/modindex/ModIndex.h"
#include "minecraft/modindex/ModLoaderType.h"
#include "ui/pages/instance/resources/ExternalResourcesPage.h"

#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

class MinecraftInstance;
class Mod;
class QDialog;
class ResourceUpdateDialog;
namespace Packwiz::V1 {
struct Mod;
}
namespace ResourceDownload {
class ResourceDownloadDialog;
}
class ModFolderModel;
class PackProfile;
class QMenu;

// The mods of an instance's loader mods folder: the resource folder page with the platform
// actions added (download, update checks with a choice of release types, dependency checks,
// version change, metadata removal, the mod list export), and removal that looks after the
// mods depending on those removed.
class ModFolderPage : public ExternalResourcesPage {
    Q_OBJECT

public:
    // The mod dialogs of the page: the desktop's unless a test scripts them.
    struct Dialogs {
        // Runs the loader installation dialog over the profile; true when it was accepted.
        std::function<bool(PackProfile *profile, QWidget *parent)> installLoader;
        // The update check's dialog, not started yet.
        std::function<ResourceUpdateDialog *(QWidget *parent, MinecraftInstance *instance,
                                             ResourceFolderModel *folder, QList<Resource::Ptr> candidates,
                                             bool includeDeps, QList<ModPlatform::ModLoaderType> loaders,
                                             QList<ModPlatform::IndexedVersionType> releaseTypes)>
            makeUpdateDialog;
        // Opens the dialog without waiting for it.
        std::function<void(QDialog *dialog)> openDialog;
        // The mod download dialog, hidden, a child of parent; versionChange: it will change one
        // mod's version.
        std::function<ResourceDownload::ResourceDownloadDialog *(QWidget *parent, ModFolderModel *mods,
                                                                 MinecraftInstance *instance, bool versionChange)>
            makeDownloadDialog;
        // Runs the mod list export dialog over the mods.
        std::function<void(QWidget *parent, const QString &instanceName, const QList<Mod *> &mods)> exportList;

        static Dialogs desktop();
    };

    // instance and model: not owned (the model is the instance's).
    ModFolderPage(BaseInstance *instance, ModFolderModel *model, QWidget *parent = nullptr);

    void setDialogs(Dialogs dialogs) { m_dialogs = std::move(dialogs); }
    QMenu *updateMenu() const { return m_updateMenu; }

    QString id() const override { return QStringLiteral("mods"); }
    QString displayName() const override { return tr("Mods"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("loadermods")); }
    QString helpPage() const override { return QStringLiteral("Loader-mods"); }
    bool shouldDisplay() const override { return true; }

public slots:
    void downloadMods();
    void downloadDialogFinished(int result);
    void updateMods(bool includeDeps = false,
                    std::vector<ModPlatform::IndexedVersionType> releaseTypes = {});
    void deleteModMetadata();
    void exportModMetadata();
    void changeModVersion();

protected slots:
    void updateFrame(const QModelIndex &current, const QModelIndex &previous) override;
    void removeItems(const QItemSelection &selection) override;

protected:
    ModFolderModel *modModel() const;
    PackProfile *packProfile() const;
    // Before downloading or updating when the instance has no mod loader: offers to install
    // one. True to go on.
    bool ensureModLoader();

    Dialogs m_dialogs;

private:
    // Opens the download dialog, for a version change of that mod when one is given.
    void openDownloadDialog(const std::shared_ptr<Packwiz::V1::Mod> &versionChangeOf);
    // Tells which of the mods asked about (by id) had left the folder before the answer.
    void reportGoneMods(QStringList gone);
    // A logo read on the model's pool has come: the frame shows it if its mod is the current one.
    void showReadLogo(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    static constexpr QSize frameLogoSize{64, 64};

    QMenu *m_updateMenu = nullptr; // child
    QPointer<ResourceDownload::ResourceDownloadDialog> m_downloadDialog;
};
