#pragma once

#include "core/QObjectPtr.h"
#include "core/tasks/Task.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class BaseInstance;
class IconList;
class InstanceList;
class MainWindowDialogs;
class MinecraftInstance;
class SettingsObject;
class VeltraneDashboardHost;
class VeltraneShellWidget;

// What the dashboard works with; none of it is owned.
struct VeltraneDashboardServices {
    VeltraneDashboardHost *host = nullptr;
    VeltraneShellWidget *shell = nullptr;
    MainWindowDialogs *dialogs = nullptr;
    InstanceList *instances = nullptr;
    IconList *icons = nullptr;
    SettingsObject *settings = nullptr;
};

// The main window's presenter for the dashboard shell: the managed client's Play, first
// instance, repair and module switches, the home page's state, the selectors, the log preview
// and the pages shown inside the shell. The shell only shows what it is given; the decisions are
// made here.
class VeltraneDashboard : public QObject {
    Q_OBJECT

public:
    explicit VeltraneDashboard(const VeltraneDashboardServices &services, QObject *parent = nullptr);
    // A client preparation or repair still running is aborted; its end reaches nobody.
    ~VeltraneDashboard() override;

    // The clock of relativeTimeText; the system clock unless a test sets another.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Play: creates the first managed instance when none is selected, offers to convert an
    // unmanaged one, brings the client files in step and launches.
    void playSelectedInstance();
    // A recent instance's Play: selects it and plays it, when it really became the selection (an
    // instance that vanished meanwhile leaves the old selection, which is not what was asked).
    void playRecentInstance(const QString &id);
    // True when a managed instance was created; it is then selected.
    bool createFirstManagedProfile();
    // Converts when asked, then fetches every client file again and rewrites the modules.
    void repairVeltraneClient();
    void onModulePreferenceChanged(const QString &moduleId, bool enabled);
    void clearShellBusy();
    // A selector of the shell changed: applies that version and channel once the user agreed.
    void onSelectorChanged(const QString &version, const QString &channelId);

    void refreshDashboard();
    void refreshSelectors();
    void refreshLogPreview();
    QString relativeTimeText(qint64 stampMs) const;
    // Files and folders, hidden ones not counted; 0 for a folder that does not exist.
    static int countFolderEntries(const QString &path);

    // The page id is one of "mods", "resourcepacks", "servers", "instance-settings".
    void showInstancePageInShell(int page, const QString &title, const QString &subtitle, const QString &pageId);
    void showAccountsPageInShell();
    void showSettingsPageInShell();

    // The end of a game log the preview shows: the whole file can be many megabytes.
    static constexpr qint64 logPreviewBytes = 384 * 1024;

private:
    // The question that offers to convert an unmanaged instance, and the channel it then gets.
    struct Conversion {
        QString title;
        QString text;
        QMessageBox::StandardButton defaultButton;
        QString failureTitle;
        QString version;   // empty: the manifest's default channel
        QString channelId; // empty: the manifest's default channel
    };

    static bool isManaged(BaseInstance *instance);
    // Asks, then applies the channel; false when the instance was not converted.
    bool convertAfterAsking(const QPointer<BaseInstance> &instance, const Conversion &conversion);
    // The instance when it may take a channel now; else shows why not and answers null.
    MinecraftInstance *instanceForChannel(BaseInstance *instance, const QString &title);
    // Runs a client task with the shell busy; done gets its result on the GUI thread.
    void runClientTask(const Task::Ptr &task, const QString &busyText, std::function<void(bool, QString)> done);
    // With a manifest address and nothing fetched from it yet, fetches the manifest (the shell
    // busy) and runs `then` once it is there; a failed fetch is shown. Otherwise runs `then`
    // at once.
    void withManifest(std::function<void()> then);
    // The selectors' own fetch, once, in the background.
    void fetchManifestForSelectors();
    bool clientTaskRunning() const;
    void refreshSelectedInstance(BaseInstance *instance);
    // The home cards' counts of the instance's folders, which then follow those folders.
    void refreshFolderStats(BaseInstance *instance);
    void watchFolders(const QStringList &folders);
    void refreshModuleStates(BaseInstance *instance);
    void refreshRecentInstances();

    VeltraneDashboardServices m_services;
    std::function<QDateTime()> m_clock;
    Task::Ptr m_clientTask;
    Task::Ptr m_selectorFetch;
    bool m_selectorFetchTried = false;
    QTimer m_clearBusyTimer;
    // Mods come and go while the program runs (downloads, updates, the file manager).
    QFileSystemWatcher m_statFolders;
};
