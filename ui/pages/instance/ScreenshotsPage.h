#pragma once

#include "core/tasks/Task.h"
#include "net/services/ImgurAPI.h"
#include "ui/pages/ToolBarPage.h"

#include <QItemSelection>

#include <functional>
#include <memory>

class FilterModel;
class QListView;
class QMessageBox;
class ScreenshotsFSModel;
class WideBar;

// The PNG screenshots of an instance's folder as thumbnails, newest first: upload (one, or
// several as an album), copy the image or the files, delete, rename in place, open the folder.
class ScreenshotsPage : public ToolBarPage {
    Q_OBJECT

public:
    // Asked before deleting or uploading; true goes on. The default asks in a message box.
    using Confirmation = std::function<bool(const QString &title, const QString &text)>;

    explicit ScreenshotsPage(const QString &folder, QWidget *parent = nullptr);
    ~ScreenshotsPage() override;

    QString id() const override { return QStringLiteral("screenshots"); }
    QString displayName() const override { return tr("Screenshots"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("screenshots")); }
    QString helpPage() const override { return QStringLiteral("Screenshots-management"); }
    // Refused while an upload runs: closing now would drop the links being made.
    bool apply() override { return !m_uploadRunning; }
    void opened() override;
    void retranslate() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    void setConfirmation(Confirmation confirmation) { m_confirmation = std::move(confirmation); }
    QListView *listView() const { return m_listView; }
    WideBar *toolBar() const { return m_toolBar; }
    // The context menu as showContextMenu would show it; the caller deletes it.
    QMenu *makeContextMenu();

private slots:
    void on_actionUpload_triggered();
    void on_actionCopy_Image_triggered();
    void on_actionCopy_File_s_triggered();
    void on_actionDelete_triggered();
    void on_actionRename_triggered();
    void on_actionView_Folder_triggered();
    void onItemActivated(const QModelIndex &index);
    void onCurrentSelectionChanged(const QItemSelection &selected);
    void showContextMenu(const QPoint &position);

private:
    void buildForm();
    QStringList selectedPaths() const;
    void runUpload(const Task::Ptr &task, std::function<void()> whenSucceeded);
    void uploadFinished(const QString &link, bool album);
    void showBox(QMessageBox *box);
    void reportFailure(const QString &title, const QString &text);

    std::shared_ptr<ScreenshotsFSModel> m_model;
    std::shared_ptr<FilterModel> m_filterModel;
    QString m_folder;
    bool m_valid = false;
    bool m_bound = false;
    bool m_uploadRunning = false;
    Task::Ptr m_uploadTask;
    Confirmation m_confirmation;

    QListView *m_listView = nullptr;
    WideBar *m_toolBar = nullptr;
    QAction *m_actionUpload = nullptr;
    QAction *m_actionDelete = nullptr;
    QAction *m_actionRename = nullptr;
    QAction *m_actionViewFolder = nullptr;
    QAction *m_actionCopyImage = nullptr;
    QAction *m_actionCopyFiles = nullptr;
};
