#pragma once

#include "modplatform/ModIndex.h"
#include "modplatform/ResourceAPI.h"
#include "modplatform/flame/FlameAPI.h"
#include "net/NetJob.h"
#include "ui/pages/modplatform/ModpackProviderBasePage.h"
#include "ui/widgets/projects/ModFilterWidget.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class NewInstanceDialog;
class ProgressWidget;
class ProjectDescriptionPage;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSplitter;

namespace Flame {
class ListModel;
}

// The CurseForge modpack browser of the new-instance dialog: searches as the user types, shows
// the selected pack's description and versions, and offers the dialog an import of the chosen
// version. Answers for a pack that is no longer selected are dropped; failures show in the page.
// The dialog lists it only when a CurseForge API key is set.
class FlamePage : public QWidget, public ModpackProviderBasePage {
    Q_OBJECT

public:
    explicit FlamePage(NewInstanceDialog *dialog);
    ~FlamePage() override;

    QString id() const override { return QStringLiteral("flame"); }
    QString displayName() const override { return QStringLiteral("CurseForge"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("flame")); }
    QString helpPage() const override { return QStringLiteral("Flame-platform"); }
    void opened() override;
    void retranslate() override;
    void setSearchTerm(const QString &term) override;
    QString searchTerm() const override;

    // Offers the dialog the chosen version of the selected pack, or nothing; only while open.
    void suggestCurrent();
    void updateUi();

    // The form, for tests.
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QListView *packView() const { return m_packView; }
    QComboBox *sortByBox() const { return m_sortByBox; }
    QComboBox *versionSelectionBox() const { return m_versionSelectionBox; }
    ProjectDescriptionPage *packDescription() const { return m_packDescription; }
    QLabel *messageLabel() const { return m_messageLabel; }
    ModFilterWidget *filterWidget() const { return m_filterWidget; }
    Flame::ListModel *model() const { return m_model; }

public slots:
    void triggerSearch();
    void onSelectionChanged(const QModelIndex &curr, const QModelIndex &prev);
    void onVersionSelectionChanged(int index);
    void createFilterWidget();

private:
    void buildForm();
    void startCategoriesJob();
    void loadInfo();
    void loadVersions(const QModelIndex &curr);
    void infoLoaded(const QVariant &id, const ModPlatform::IndexedPack &pack);
    void versionsLoaded(const QVariant &id, const QModelIndex &index,
                        const QList<ModPlatform::IndexedVersion> &versions);
    void addNoVersionEntry();
    void showError(const QString &reason);

    NewInstanceDialog *m_dialog; // not owned: it owns this page
    FlameAPI m_api;
    Flame::ListModel *m_model = nullptr; // our child
    ModPlatform::IndexedPack::Ptr m_current;
    int m_selectedVersionIndex = -1;
    QTimer m_searchTimer;
    ProgressWidget *m_fetchProgress = nullptr;
    QPointer<ModFilterWidget> m_filterWidget;
    ResourceAPI::BufferedJob m_categoriesJob;
    // Kept apart: a pack's extra info must not release the job that brings its versions.
    NetJob::Ptr m_infoJob;
    NetJob::Ptr m_versionsJob;
    bool m_categoriesAsked = false;

    QLabel *m_noteLabel = nullptr;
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
