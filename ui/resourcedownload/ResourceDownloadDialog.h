#pragma once

#include "minecraft/modindex/ModIndex.h"
#include "modplatform/updates/GetModDependenciesTask.h"
#include "modplatform/ResourceDownloadTask.h"
#include "ui/pages/BasePageProvider.h"
#include "ui/resourcedownload/ReviewMessageBox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QVBoxLayout>

#include <memory>

class BasePage;
class MinecraftInstance;
class PageContainer;
class ResourceFolderModel;
namespace Packwiz::V1 {
struct Mod;
}

namespace ResourceDownload {

class ResourcePage;

// The window in which the user searches the mod platforms and picks resources for one folder of
// an instance: one page per platform, the picks of all pages reviewed together with the
// dependencies they need, and the download tasks left for the caller once it ends Accepted.
// It also changes the version of one installed resource (openProjectForVersionChange).
//
// A pick is known by its platform and project id, never by its name: a dependency named like a
// user's pick neither replaces nor removes it. Nothing here waits in a nested event loop: the
// dependency check, the review and the closing question continue from their signals.
class ResourceDownloadDialog : public QDialog, public BasePageProvider {
    Q_OBJECT

public:
    // The factories (DownloadDialogFactories.h) build it; instance may be null except for mods.
    ResourceDownloadDialog(QWidget *parent, ResourceFolderModel *baseModel, MinecraftInstance *instance,
                           const QString &resourcesName, const QString &geometryKey, bool suppressInitialSearch);
    ~ResourceDownloadDialog() override;

    QList<BasePage *> getPages() override { return m_pages; }
    QString dialogTitle() override;

    // The picks of every page, page after page.
    QList<ResourceDownloadTask::Ptr> selectedDownloadTasks() const;
    // Turns the dialog into the version changer of that resource; false, and nothing changes,
    // when no page of the resource's platform exists.
    bool openProjectForVersionChange(const std::shared_ptr<Packwiz::V1::Mod> &metadata);

    // Records one pick on the shown page, in place of any earlier pick of the same project.
    void addToSelection(const ModPlatform::IndexedPack::Ptr &pack, ModPlatform::IndexedVersion &version,
                        const QString &downloadReason, const QString &dependentOn);
    // Drops the picks of that project (by platform and id) on every page.
    void removeFromSelection(const ModPlatform::IndexedPack &pack);
    bool showProviderPage(const QString &pageId);
    ResourcePage *currentResourcePage() const;
    ResourceFolderModel *baseModel() const { return m_baseModel; }
    MinecraftInstance *instance() const { return m_instance; }
    void updateConfirmButton();
    void setupPages(const QList<BasePage *> &pages);

    // For the factories' callers and tests.
    PageContainer *container() const { return m_container; }
    QDialogButtonBox *buttonBox() { return &m_buttons; }
    // The review of the running confirmation; null outside one.
    ReviewMessageBox *reviewBox() const { return m_review; }
    // The question asked before closing with picks; null while none is asked.
    QMessageBox *closeQuestion() const { return m_closeQuestion; }

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

protected slots:
    void selectedPageChanged(BasePage *previous, BasePage *selected);
    virtual void confirm();

private:
    void connectDialogButtons();
    GetModDependenciesTask::Ptr makeDependencyTask() const;
    ResourceFolderModel *folderFor(ModPlatform::ResourceType type) const;
    void dependenciesChecked();
    void showReview();
    void reviewFinished(int result);
    void saveGeometry();

    ResourceFolderModel *m_baseModel; // not owned
    PageContainer *m_container = nullptr; // child
    QDialogButtonBox m_buttons;
    QVBoxLayout m_verticalLayout;
    bool m_suppressInitialSearch;
    bool m_sizedToPage = false;
    MinecraftInstance *m_instance; // not owned
    QString m_resourcesName;
    QString m_geometryKey;
    QList<BasePage *> m_pages;

    // The running confirmation: its task, the dependencies it added and the picks reviewed.
    GetModDependenciesTask::Ptr m_dependencyTask;
    QHash<QString, GetModDependenciesTask::RequirementInfo> m_requiredBy;
    QList<ModPlatform::IndexedPack::Ptr> m_addedDependencies;
    QList<ResourceDownloadTask::Ptr> m_reviewed;
    QPointer<ReviewMessageBox> m_review;
    QPointer<QMessageBox> m_closeQuestion;
};

} // namespace ResourceDownload
