#pragma once

#include "modplatform/ftb/FTBPackManifest.h"
#include "ui/pages/modplatform/ModpackProviderBasePage.h"

#include <QWidget>

class NewInstanceDialog;
class ProjectDescriptionPage;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeView;

namespace Ftb {
class FilterModel;
class ListModel;
}

// The FTB modpack browser of the new-instance dialog: loads the whole FTB catalogue once,
// filters and sorts it as the user types, shows the chosen pack's description and versions and
// offers the dialog an install of the chosen version. Closing the page stops a loading in
// progress; the next opening starts it over.
class FtbPage : public QWidget, public ModpackProviderBasePage {
    Q_OBJECT

public:
    explicit FtbPage(NewInstanceDialog *dialog);

    QString id() const override { return QStringLiteral("ftb"); }
    QString displayName() const override { return QStringLiteral("FTB"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("ftb_logo")); }
    QString helpPage() const override { return QStringLiteral("FTB-platform"); }
    void opened() override;
    void closed() override;
    void retranslate() override;

    // The form, for tests.
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QTreeView *packView() const { return m_packView; }
    QComboBox *sortByBox() const { return m_sortByBox; }
    QComboBox *versionSelectionBox() const { return m_versionSelectionBox; }
    ProjectDescriptionPage *packDescription() const { return m_packDescription; }
    QLabel *messageLabel() const { return m_messageLabel; }
    Ftb::ListModel *listModel() const { return m_listModel; }
    Ftb::FilterModel *filterModel() const { return m_filterModel; }

public slots:
    void triggerSearch();
    void onSortingSelectionChanged(const QString &selected);
    void onSelectionChanged(const QModelIndex &current, const QModelIndex &previous);
    void onVersionSelectionChanged(const QString &selected);

private:
    void buildForm();
    void suggestCurrent();
    void showError(const QString &message);

    Ftb::ListModel *m_listModel = nullptr;     // our child
    Ftb::FilterModel *m_filterModel = nullptr; // our child
    FTB::Modpack m_selected;
    bool m_initialized = false;

    QLabel *m_noteLabel = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QLabel *m_messageLabel = nullptr;
    QTreeView *m_packView = nullptr;
    ProjectDescriptionPage *m_packDescription = nullptr;
    QComboBox *m_sortByBox = nullptr;
    QLabel *m_versionLabel = nullptr;
    QComboBox *m_versionSelectionBox = nullptr;
};
