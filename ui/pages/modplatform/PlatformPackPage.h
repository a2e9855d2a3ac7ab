#pragma once

#include "minecraft/modindex/ModIndex.h"
#include "modplatform/ResourceAPI.h"
#include "net/NetJob.h"
#include "ui/pages/modplatform/ModpackProviderBasePage.h"
#include "ui/widgets/projects/ModFilterWidget.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>

class NewInstanceDialog;
class PackSearchModel;
class ProgressWidget;
class ProjectDescriptionPage;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSplitter;
class QVBoxLayout;

// The browser of a platform that searches its modpacks on its server (Modrinth, CurseForge):
// the search field with its filter and sort, the list of results, the selected pack's
// description and versions, and the offer of the chosen version to the dialog. Answers for a
// pack that is no longer chosen are dropped; failures show in the page. Each platform adds
// how it reads its versions, describes a pack and builds its offer.
class PlatformPackPage : public QWidget, public ModpackProviderBasePage {
    Q_OBJECT

public:
    ~PlatformPackPage() override;

    void opened() override;
    void retranslate() override;

    // Offers the dialog the chosen version of the selected pack, or nothing; only while open.
    virtual void suggestCurrent() = 0;

    // The form, for tests.
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QListView *packView() const { return m_packView; }
    QComboBox *sortByBox() const { return m_sortByBox; }
    QComboBox *versionSelectionBox() const { return m_versionSelectionBox; }
    ProjectDescriptionPage *packDescription() const { return m_packDescription; }
    QPushButton *filterButton() const { return m_filterButton; }
    QLabel *messageLabel() const { return m_messageLabel; }
    ModFilterWidget *filterWidget() const { return m_filterWidget; }

public slots:
    void triggerSearch();
    void createFilterWidget();

protected:
    // objectName: the form's. A platform may put rows into the outer layout before setUp.
    PlatformPackPage(NewInstanceDialog *dialog, const QString &objectName);

    using CategoriesReader =
        std::function<QList<ModPlatform::Category>(const QByteArray &, const std::atomic_bool &stop)>;
    struct Setup {
        PackSearchModel *model = nullptr; // a child of the page
        const ResourceAPI *api = nullptr; // the page's: for the versions of a pack
        QStringList sortTexts;            // translated
        QString cacheBase;                // of the logos and the description's images
        bool extendedFilter = false;
        int progressPosition = 1; // in the outer layout
        // The platform's modpack categories: their request and the reader of its reply, which
        // runs on a worker and gives up once `stop` is set.
        std::function<ResourceAPI::BufferedJob()> categoriesTask;
        CategoriesReader readCategories;
    };
    // Builds the rest of the form around the platform's rows and connects it.
    void setUp(const Setup &setup);
    QVBoxLayout *outerLayout() const;

    // The list's new current row, and the version box's new entry (-1: none).
    virtual void selectionChanged(const QModelIndex &current) = 0;
    virtual void versionChosen(int index) = 0;
    // A search has started (job: null when it ended at once).
    virtual void searchStarted(const QString &term, const Task::Ptr &job);
    // Fills the version box from the current pack's versions, read or loaded.
    virtual void addVersionEntries(bool justLoaded) = 0;

    // Takes the pack of the list's new current row as the choice; false when there is none (then
    // nothing is offered).
    bool takeSelection(const QModelIndex &curr);
    // Requests the current pack's versions, or its full record; only a reply for the pack still
    // chosen arrives. The record is put into the current pack, keeping the versions it has,
    // before `loaded` runs.
    void loadVersions(const QModelIndex &curr);
    void loadInfo(const std::function<void()> &loaded, const std::function<void(const QString &)> &failed);
    // Offers an import of the version of the current pack; an empty versionName offers none.
    void offer(const ModPlatform::IndexedVersion &version, const QString &versionName, const QString &iconPrefix);
    void showError(const QString &reason);
    void clearError();

    PackSearchModel *m_model = nullptr; // our child
    // The record of the chosen pack; null while none is.
    ModPlatform::IndexedPack::Ptr m_current;

private:
    void buildForm();
    void retranslateForm();
    void startCategoriesJob();
    void versionsLoaded(const QModelIndex &index, const QList<ModPlatform::IndexedVersion> &versions);
    bool takeInfo(const ModPlatform::IndexedPack &pack);

    const ResourceAPI *m_api = nullptr; // not owned: the platform page's
    std::function<ResourceAPI::BufferedJob()> m_categoriesTask;
    CategoriesReader m_readCategories;
    QTimer m_searchTimer;
    ProgressWidget *m_fetchProgress = nullptr;
    QPointer<ModFilterWidget> m_filterWidget;
    bool m_extendedFilter = false;
    NetJob::Ptr m_categoriesJob;
    bool m_categoriesAsked = false;

    QVBoxLayout *m_layout = nullptr;
    QPushButton *m_filterButton = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QLabel *m_messageLabel = nullptr;
    QSplitter *m_splitter = nullptr;
    QListView *m_packView = nullptr;
    ProjectDescriptionPage *m_packDescription = nullptr;
    QComboBox *m_sortByBox = nullptr;
    QLabel *m_versionLabel = nullptr;
    QComboBox *m_versionSelectionBox = nullptr;
};
