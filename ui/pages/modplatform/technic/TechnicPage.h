#pragma once

#include "modplatform/technic/SolderPackManifest.h"
#include "net/NetJob.h"
#include "net/ReplyReading.h"
#include "ui/pages/modplatform/ModpackProviderBasePage.h"
#include "ui/pages/modplatform/technic/TechnicModpack.h"

#include <QJsonObject>
#include <QTimer>
#include <QWidget>

class NewInstanceDialog;
class ProgressWidget;
class ProjectDescriptionPage;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;

namespace Technic {
class ListModel;
}

// The Technic modpack browser of the new-instance dialog: searches as the user types, loads the
// selected pack's metadata and, for a Solder pack, its builds, and offers the dialog the install
// of the chosen build. Answers for a pack that is no longer chosen are dropped; failures show
// in the page.
class TechnicPage : public QWidget, public ModpackProviderBasePage {
    Q_OBJECT

public:
    explicit TechnicPage(NewInstanceDialog *dialog);
    ~TechnicPage() override;

    QString id() const override { return QStringLiteral("technic"); }
    QString displayName() const override { return tr("Technic"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("technic")); }
    QString helpPage() const override { return QStringLiteral("Technic-platform"); }
    void opened() override;
    void retranslate() override;

    // Offers the dialog the selected pack, loading its metadata first; only while open.
    void suggestCurrent();

    // The form and state, for tests.
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QListView *packView() const { return m_packView; }
    ProjectDescriptionPage *packDescription() const { return m_packDescription; }
    QComboBox *versionSelectionBox() const { return m_versionSelectionBox; }
    QLabel *messageLabel() const { return m_messageLabel; }
    Technic::ListModel *model() const { return m_model; }
    const Technic::Modpack &current() const { return m_current; }
    // The running metadata or build-list request; null when none.
    Task::Ptr pageJob() const { return m_pageJob; }

public slots:
    void triggerSearch();

private slots:
    void onSelectionChanged(const QModelIndex &first, const QModelIndex &second);
    void onVersionSelectionChanged(const QString &version);

private:
    void buildForm();
    void dropChoice();
    // Given what a worker read of the reply, and the pack it was asked for.
    void metadataReplied(const Expected<QJsonObject> &record);
    void onSolderLoaded(const Expected<Technic::SolderPack> &pack);
    void metadataLoaded();
    void selectVersion();
    template <typename T>
    void startPageJob(const QString &name, const QUrl &url, Net::ReplyReader<T> read,
                      void (TechnicPage::*handler)(const Expected<T> &));
    void showError(const QString &reason);

    Technic::ListModel *m_model = nullptr; // our child
    Technic::Modpack m_current;
    NetJob::Ptr m_pageJob;
    QTimer m_searchTimer;
    ProgressWidget *m_fetchProgress = nullptr;

    QLineEdit *m_searchEdit = nullptr;
    QLabel *m_messageLabel = nullptr;
    QListView *m_packView = nullptr;
    ProjectDescriptionPage *m_packDescription = nullptr;
    QLabel *m_versionLabel = nullptr;
    QComboBox *m_versionSelectionBox = nullptr;
};
