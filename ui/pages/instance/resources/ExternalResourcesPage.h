#pragma once

#include "core/tasks/Task.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "ui/pages/ToolBarPage.h"
#include "ui/pages/global/SettingsPrompts.h"

#include <QItemSelection>
#include <QPointer>

#include <functional>

namespace Packwiz::V1 {
struct Mod;
}
namespace ResourceDownload {
class ResourceDownloadDialog;
}

class BaseInstance;
class InfoFrame;
class ModListView;
class QAction;
class QGridLayout;
class QLineEdit;
class QUrl;
class ResourceColumnLayout;
class WideBar;

// The base of every instance page that lists one resource folder (mods, packs, data packs): the
// list over a filtering proxy, the information frame of the current entry, the filter line and
// the action bar with what every folder offers. Subclasses place the platform actions and supply
// the page's identity. The action bar stands beside the list and scrolls where the page is
// shorter than its buttons.
//
// The folder model belongs to the instance, which may drop it (the instance-wide data packs do on
// a settings change): the page holds it guarded and does nothing with a model that is gone.
class ExternalResourcesPage : public ToolBarPage {
    Q_OBJECT

public:
    // The dialogs, boxes, choosers and openers of the page: the desktop's unless a test scripts them.
    struct Prompts {
        // Shows the box modally and returns the button pressed.
        std::function<QMessageBox::StandardButton(QWidget *parent, const SettingsPrompts::Box &box)> ask;
        // Shows the box without waiting for it.
        std::function<void(QWidget *parent, const SettingsPrompts::Box &box)> inform;
        // The files chosen; empty when cancelled. context: the key the picker remembers its folder by.
        std::function<QStringList(const QString &context, const QString &caption, const QString &filter,
                                  const QString &start, QWidget *parent, bool single)>
            pickFiles;
        // Runs the task in a progress dialog whose skip button ("Abort") aborts it; returns once it closed.
        std::function<void(Task *task, QWidget *parent)> runTask;
        // Opens the folder in the desktop's file manager, making it first when missing.
        std::function<void(const QString &folder)> openFolder;
        // Opens an http(s) address in the browser.
        std::function<void(const QUrl &url)> openUrl;

        static Prompts desktop();
    };

    // The page's widgets and actions, named as their objects are.
    struct Form {
        QWidget *centralwidget = nullptr;
        QGridLayout *gridLayout = nullptr;
        ModListView *treeView = nullptr;
        InfoFrame *frame = nullptr;
        QLineEdit *filterEdit = nullptr;
        WideBar *actionsToolbar = nullptr;
        QAction *actionAddItem = nullptr;
        QAction *actionRemoveItem = nullptr;
        QAction *actionEnableItem = nullptr;
        QAction *actionDisableItem = nullptr;
        QAction *actionViewConfigs = nullptr;
        QAction *actionViewFolder = nullptr;
        QAction *actionDownloadItem = nullptr;
        QAction *actionUpdateItem = nullptr;
        QAction *actionResetItemMetadata = nullptr;
        QAction *actionVerifyItemDependencies = nullptr;
        QAction *actionExportMetadata = nullptr;
        QAction *actionChangeVersion = nullptr;
        QAction *actionViewHomepage = nullptr;
        QAction *actionLockUpdates = nullptr;
        QAction *actionUnlockUpdates = nullptr;
    };

    // instance: not owned, may be null. model: the instance's (not owned); the page shows nothing
    // once it is gone.
    ExternalResourcesPage(BaseInstance *instance, ResourceFolderModel *model, QWidget *parent = nullptr);
    ~ExternalResourcesPage() override;

    // The file picker's filter; "%1" stands for the page's display name. Empty offers every file.
    QString pickerFilter;

    void setPrompts(Prompts prompts) { m_prompts = std::move(prompts); }
    const Form &form() const { return ui; }
    ResourceFolderModel::ProxyModel *proxy() const { return m_proxy; }
    // Null once the instance dropped it.
    ResourceFolderModel *model() const { return m_model; }
    BaseInstance *instance() const;

    bool apply() override { return true; }
    void opened() override;
    void closed() override;
    void retranslate() override;

    // " (N installed, M enabled, K selected)", the parts that apply; for the container's header.
    QString countsText() const;
    void refreshHeaderInfo();
    // Once the event loop comes back: the counts go over every row, and parses end by the
    // hundred in one go.
    void refreshHeaderInfoLater();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

protected slots:
    virtual void updateActions();
    virtual void updateFrame(const QModelIndex &current, const QModelIndex &previous);
    // Keeps the marked row and the details on what the actions act on, the selection.
    void followSelection();
    virtual void addItem();
    virtual void removeItems(const QItemSelection &selection);
    virtual void enableItem();
    virtual void disableItem();
    virtual void viewHomepage();
    virtual void viewFolder();
    virtual void viewConfigs();

    void itemActivated(const QModelIndex &index);
    void filterTextChanged(const QString &newContents);
    void removeItem();
    void showContextMenu(const QPoint &pos);
    void showHeaderContextMenu(const QPoint &pos);
    void lockUpdates();
    void unlockUpdates();

protected:
    // The view's selection in the folder model's terms.
    QItemSelection mappedSelection() const;
    // One index per selected row (column 0), in the folder model's terms.
    QModelIndexList selectedRows() const;
    QList<Resource *> selectedResources() const;
    // The resource of a row of the view; null when there is none.
    Resource *resourceAtView(const QModelIndex &viewIndex) const;

    // A modal warning question with Yes and No, No the default; true for Yes.
    bool confirm(const QString &title, const QString &text);
    // A box shown without waiting.
    void inform(const QString &title, const QString &text, QMessageBox::Icon icon);
    // With a running instance, asks the question titled so; true to go on.
    bool confirmWhileRunning(const QString &title, const QString &text);
    // With the global "ModMetadataDisabled" on, shows the refusal in a modal "Error" box; true then.
    bool refusedWithoutMetadata(const QString &refusal);

    // Runs the tasks in one task named so, as many at once as "NumberOfConcurrentDownloads"
    // allows, under a progress dialog; failures and warnings are shown in boxes that do not wait.
    // The folder is scanned again afterwards, whatever the outcome.
    void runDownloadTasks(const QString &name, const QList<Task::Ptr> &tasks);
    // For a download whose dialog went before its tasks were collected: says that nothing was
    // downloaded, and scans the folder again.
    void reportDownloadDialogGone();
    // Turns the dialog into the version changer of that resource; when no page of the resource's
    // platform can take it, says so, lets the dialog go and answers false.
    bool openForVersionChange(ResourceDownload::ResourceDownloadDialog *dialog,
                              const std::shared_ptr<Packwiz::V1::Mod> &metadata);
    // The "Update checker" box after a check that found nothing: the one resource by name when
    // only one was looked at, else the text for a selection or for the whole folder. When some
    // were not checked at all, it says how many and which instead of calling everything up to date.
    void reportUpToDate(const QList<Resource *> &checked, bool hadSelection, const QString &allText,
                        const QString &selectedText, const QList<Resource *> &unchecked);
    static QString namedList(const QList<Resource *> &resources);
    // Removes the metadata of the selected rows; for two or more asks first with the question,
    // "%1" standing for their number.
    void deleteSelectedMetadata(const QString &question);

    Form ui;
    Prompts m_prompts;

private:
    void setupForm();
    QAction *newAction(const char *name);
    void installFiles(const QStringList &paths);
    void setSelectedUpdateLock(ToggleMode mode);
    void leaveNothingCurrent();

    QPointer<BaseInstance> m_instance;
    QPointer<ResourceFolderModel> m_model;
    ResourceFolderModel::ProxyModel *m_proxy = nullptr; // child
    ResourceColumnLayout *m_columnLayout = nullptr;     // child of the view; null without a model
    QString m_filterText;
    // While a filter changes the rows, the current row is set aside and its details stay.
    bool m_filtering = false;
    bool m_headerRefreshQueued = false;
};
