#pragma once

#include "minecraft/modindex/ModIndex.h"
#include "modplatform/ProviderInfo.h"
#include "modplatform/ResourceDownloadTask.h"
#include "ui/pages/BasePage.h"
#include "ui/resourcedownload/ResourceKindInfo.h"

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QWidget>

class BaseInstance;
class ProgressWidget;
class ProjectDescriptionPage;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSplitter;
class ResourceAPI;
class ResourceFolderModel;
class Task;

namespace ResourceDownload {

class ResourceDownloadDialog;
class ResourceModel;

// One platform's tab of the resource download dialog for one kind of resource: a search over
// the platform, the results, the current project's description, and a choice of one version per
// project. The page keeps no picks of its own: a choice goes to the dialog, which hands it to the
// model of the page it shows. In version-change mode (openProject) it shows one project by id so
// that another version of an installed resource can be chosen.
class ResourcePage : public QWidget, public BasePage {
    Q_OBJECT

public:
    ResourcePage(ResourceDownloadDialog *parent, BaseInstance *instance, ResourceKindInfo kind,
                 ModPlatform::ProviderInfo provider);
    ~ResourcePage() override;

    QString id() const override { return m_provider.id; }
    QString displayName() const override { return m_provider.name; }
    QIcon icon() const override { return m_provider.icon; }
    QString helpPage() const override { return m_kind.helpPage; }
    void opened() override;
    void retranslate() override;

    const ResourceKindInfo &kind() const { return m_kind; }
    const ModPlatform::ProviderInfo &provider() const { return m_provider; }
    ResourceModel *model() const { return m_model; }
    bool versionChangeMode() const { return m_versionChangeMode; }
    int selectedVersionIndex() const { return m_selectedVersionIndex; }
    // The project at the list's current row; null when there is none.
    ModPlatform::IndexedPack::Ptr packAtCurrentIndex() const;

    // The form, for the dialog and for tests.
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QPushButton *resourceFilterButton() const { return m_resourceFilterButton; }
    QListView *packView() const { return m_packView; }
    ProjectDescriptionPage *packDescription() const { return m_packDescription; }
    QComboBox *sortByBox() const { return m_sortByBox; }
    QComboBox *versionSelectionBox() const { return m_versionSelectionBox; }
    QPushButton *resourceSelectionButton() const { return m_resourceSelectionButton; }
    // The Reinstall / Cancel row of version-change mode; null before it.
    QDialogButtonBox *versionChangeButtons() const { return m_versionChangeButtons; }

public slots:
    virtual void updateUi(const QModelIndex &index);
    virtual void updateSelectionButton();
    virtual void versionListUpdated(const QModelIndex &index);
    void addResourceToDialog(const ModPlatform::IndexedPack::Ptr &pack, ModPlatform::IndexedVersion &version);
    void removeResourceFromDialog(const ModPlatform::IndexedPack &pack);
    // Drops the picks of that project (provider and project id) from this page's model.
    virtual void removeResourceFromPage(ModPlatform::ResourceProvider provider, const QString &projectId);
    virtual void addResourceToPage(const ModPlatform::IndexedPack::Ptr &pack, ModPlatform::IndexedVersion &version,
                                   ResourceFolderModel *folderModel,
                                   const QString &downloadReason = QStringLiteral("standalone"),
                                   const QString &dependentOn = QString());
    virtual void modelReset();
    QList<ResourceDownloadTask::Ptr> selectedPacks() const;
    bool hasSelectedPacks() const;
    // Shows the project with that id alone, for choosing another version of it.
    virtual void openProject(const QVariant &projectId);
    void reloadCurrentVersions();
    void setSuppressInitialSearch(bool suppress) { m_suppressInitialSearch = suppress; }

protected slots:
    virtual void triggerSearch() = 0;
    void onSelectionChanged(const QModelIndex &curr, const QModelIndex &prev);
    void onVersionSelectionChanged(int index);
    void onResourceSelected();
    void onResourceToggle(const QModelIndex &index);
    QMap<QString, QString> urlHandlers() const { return m_kind.urlHandlers; }
    void openUrl(const QUrl &url);
    void refreshVersionComboBox();
    void restoreSelectedVersion(const ModPlatform::IndexedPack::Ptr &currentPack);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    // For the derived constructors: takes the model (the page becomes its parent), fills the
    // sort box from the platform and wires the signals every page wires the same way.
    void setUpModel(ResourceModel *model, const ResourceAPI &api);
    // The plain pages' search: clears the current project and searches the text and sort order.
    void resetForSearch();
    void searchModel();
    // The sort index chosen, as the model takes it.
    unsigned currentSortIndex() const;
    void watchSearch();

    ResourceDownloadDialog *m_parentDialog; // not owned: our parent
    ResourceModel *m_model = nullptr;       // our child
    QWidget *m_filterWidget = nullptr;      // the splitter's first widget
    QSplitter *m_splitter = nullptr;
    QPushButton *m_resourceFilterButton = nullptr;
    QLineEdit *m_searchEdit = nullptr;

private:
    void buildForm();
    QString versionLabel(const ModPlatform::IndexedVersion &version, const QVariant &installed) const;
    // Fills the version box for the current project without moving its pick.
    void fillVersionBox(const ModPlatform::IndexedPack::Ptr &pack);
    void selectProjectOrOpen(const QString &slug, const QUrl &url);
    void showOpenedProject();
    // In version-change mode, Reinstall is offered only for a valid version.
    void updateVersionChangeButton();
    ModPlatform::IndexedPack::Ptr packAt(const QModelIndex &index) const;
    void storePack(const QModelIndex &index, const ModPlatform::IndexedPack::Ptr &pack);

    int m_selectedVersionIndex = -1;
    ProgressWidget *m_progressWidget = nullptr; // child
    QTimer m_searchTimer;
    QSet<int> m_pendingToggles;
    ResourceKindInfo m_kind;
    ModPlatform::ProviderInfo m_provider;
    bool m_suppressInitialSearch = false;
    bool m_externalLinksOnly = false;
    bool m_versionChangeMode = false;

    QListView *m_packView = nullptr;
    ProjectDescriptionPage *m_packDescription = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QComboBox *m_sortByBox = nullptr;
    QLabel *m_versionLabel = nullptr;
    QComboBox *m_versionSelectionBox = nullptr;
    QPushButton *m_resourceSelectionButton = nullptr;
    QDialogButtonBox *m_versionChangeButtons = nullptr; // child, version-change mode only
};

} // namespace ResourceDownload
