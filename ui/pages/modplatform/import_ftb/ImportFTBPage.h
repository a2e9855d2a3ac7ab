#pragma once

#include "modplatform/import_ftb/Modpack.h"
#include "ui/pages/modplatform/ModpackProviderBasePage.h"

#include <QIcon>
#include <QTemporaryFile>
#include <QWidget>

#include <functional>
#include <memory>

class NewInstanceDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace FTBImportAPP {

class FilterModel;
class ListModel;

// The page of the new-instance dialog that imports an instance of the FTB desktop app: lists
// the app's instances found on this machine (read on the first opening and after the user
// picks another folder), filters and sorts them, and offers the dialog an import of the chosen
// one with its name and picture.
class ImportFTBPage : public QWidget, public ModpackProviderBasePage {
    Q_OBJECT

public:
    using FolderChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &start)>;

    explicit ImportFTBPage(NewInstanceDialog *dialog);
    ~ImportFTBPage() override;

    QString id() const override { return QStringLiteral("import_ftb"); }
    QString displayName() const override { return tr("FTB App Import"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("ftb_logo")); }
    QString helpPage() const override { return QStringLiteral("FTB-import"); }
    void opened() override;
    void retranslate() override;

    // Offers the dialog an import of the chosen instance, or nothing; only while open.
    void suggestCurrent();
    // Replaces the desktop's folder chooser of the browse button (tests script it).
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

    // The icon key of an instance: "ftb_<name>_<id>.jpg" as one plain file name.
    static QString iconKey(const Modpack &pack);
    // The icon's largest picture as a PNG file in the temporary folder, removed when the
    // returned file goes; null when there is no picture or it cannot be written.
    static std::unique_ptr<QTemporaryFile> saveIconToTemporaryFile(const QIcon &icon);

    // The form, for tests.
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QPushButton *browseButton() const { return m_browseButton; }
    QTreeView *modpackList() const { return m_modpackList; }
    QComboBox *sortByBox() const { return m_sortByBox; }
    QLabel *messageLabel() const { return m_messageLabel; }
    ListModel *listModel() const { return m_listModel; }
    FilterModel *filterModel() const { return m_filterModel; }

public slots:
    void onSortingSelectionChanged(const QString &label);
    void onPublicPackSelectionChanged(const QModelIndex &current, const QModelIndex &previous);
    void triggerSearch();

private:
    void buildForm();
    void chooseFolder();
    void updateList();

    ListModel *m_listModel = nullptr;     // our child
    FilterModel *m_filterModel = nullptr; // our child
    Modpack m_selected;
    bool m_initialized = false;
    FolderChooser m_chooseFolder;
    // The picture last offered from an app logo; removed once another is offered or the page
    // goes (the dialog has copied it into the icons folder by then).
    std::unique_ptr<QTemporaryFile> m_iconFile;

    QLabel *m_noteLabel = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QPushButton *m_browseButton = nullptr;
    QLabel *m_messageLabel = nullptr;
    QTreeView *m_modpackList = nullptr;
    QComboBox *m_sortByBox = nullptr;
};

} // namespace FTBImportAPP
