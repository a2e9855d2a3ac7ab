#pragma once

#include "modplatform/atlauncher/IndexedPack.h"
#include "ui/pages/modplatform/ModpackProviderBasePage.h"

#include <QWidget>

class NewInstanceDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class ProjectDescriptionPage;
class QTreeView;

namespace Atl {
class FilterModel;
class ListModel;
} // namespace Atl

// The ATLauncher modpack browser of the new-instance dialog: the packs of ATLauncher's index,
// filtered as the user types, and for the chosen version an ATLauncher install offered to the
// dialog. The index is downloaded the first time the page is opened.
class AtlPage : public QWidget, public ModpackProviderBasePage {
    Q_OBJECT

public:
    explicit AtlPage(NewInstanceDialog *dialog);

    QString id() const override { return QStringLiteral("atl"); }
    QString displayName() const override { return QStringLiteral("ATLauncher"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("atlauncher")); }
    QString helpPage() const override { return QStringLiteral("ATL-platform"); }
    void opened() override;
    void retranslate() override;

    // The form and models, for tests.
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QTreeView *packView() const { return m_packView; }
    ProjectDescriptionPage *packDescription() const { return m_packDescription; }
    QLabel *messageLabel() const { return m_messageLabel; }
    QComboBox *sortByBox() const { return m_sortByBox; }
    QComboBox *versionSelectionBox() const { return m_versionSelectionBox; }
    Atl::ListModel *listModel() const { return m_listModel; }
    Atl::FilterModel *filterModel() const { return m_filterModel; }

public slots:
    void triggerSearch();
    void onSortingSelectionChanged(const QString &data);
    void onSelectionChanged(const QModelIndex &first, const QModelIndex &second);
    void onVersionSelectionChanged(const QString &data);

private:
    void buildForm();
    void suggestCurrent();
    void showError(const QString &message);

    Atl::ListModel *m_listModel = nullptr;     // our child
    Atl::FilterModel *m_filterModel = nullptr; // our child
    ATLauncher::IndexedPack m_selected;
    bool m_initialized = false;

    QLabel *m_warningLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QTreeView *m_packView = nullptr;
    ProjectDescriptionPage *m_packDescription = nullptr;
    QComboBox *m_sortByBox = nullptr;
    QLabel *m_versionLabel = nullptr;
    QComboBox *m_versionSelectionBox = nullptr;
};
