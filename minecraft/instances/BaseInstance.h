#pragma once

#include "core/QObjectPtr.h"
#include "core/settings/SettingsObject.h"
#include "core/tasks/Task.h"
#include "meta/versionfile/LaunchPlatform.h"
#include "minecraft/instances/InstanceShortcut.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

struct AuthSession;
class LaunchTask;
struct MinecraftTarget;
struct LaunchMenuEntry;

// One instance: a folder below an instance root with its settings in "instance.cfg". The base
// owns what every type shares (folder, settings, uuid, running, crashed and broken flags,
// presence, play-time records, managed-pack data, shortcuts and linked instances, the launch
// task of the latest launch); the concrete type provides the virtual operations. GUI thread
// only.
class BaseInstance : public QObject {
    Q_OBJECT

public:
    enum class Status : quint8 {
        Available = 0,
        // The folder is gone; set only by the instance list. From then on the settings are no
        // longer saved: a save would make the folder again.
        Vanished = 1,
    };
    Q_ENUM(Status)

    // Takes over the settings (in practice an INI file on "instance.cfg" in rootDir) and
    // registers the shared catalogue on them. globalSettings is not owned and outlives the
    // instance.
    BaseInstance(SettingsObject *globalSettings, std::unique_ptr<SettingsObject> settings, const QString &rootDir);
    ~BaseInstance() override;

    BaseInstance(const BaseInstance &) = delete;
    BaseInstance &operator=(const BaseInstance &) = delete;

    // Writes pending instance data now.
    virtual void saveNow() = 0;
    virtual QString gameFolder() const;
    virtual QString modsFolder() const = 0;
    // "JvmArgs" split into arguments.
    virtual QStringList jvmArgumentList();
    virtual QSet<QString> profileTraits() const = 0;
    // The settings with the type's own settings registered.
    virtual SettingsObject *settingsObject();
    // Registers the type's own settings once (guarded by typeSettingsRegistered); cheap after the
    // first call.
    virtual void registerTypeSettings() = 0;
    virtual QList<Task::Ptr> buildUpdateTask() = 0;
    // Builds the launch task, stores it (setLaunchTask) and returns it; may return null.
    virtual LaunchTask *buildLaunchTask(std::shared_ptr<AuthSession> session,
                                        std::shared_ptr<MinecraftTarget> target) = 0;
    // Environment of the user's commands around a launch, also the variables of a wrapper
    // command's arguments.
    virtual QProcessEnvironment launchEnvironment() = 0;
    virtual QProcessEnvironment gameEnvironment() = 0;
    virtual QStringList logFolders() const = 0;
    virtual QString statusText() const = 0;
    virtual QString configFolder() const = 0;
    virtual QHash<QString, QString> instanceVariables() = 0;
    // Forgets cached launch data after the Java settings changed.
    virtual void dropLaunchProfile();
    // Neither broken nor running.
    virtual bool canStartLaunch() const;
    virtual bool canEdit() const = 0;
    virtual bool canExport() const = 0;
    // The entries of the windows' launch menu, built anew for each showing: launch, launch
    // offline, with more than one account a "Launch &As" submenu, then the profiler choices.
    virtual QList<LaunchMenuEntry> launchMenu();
    virtual QStringList detailedDescription(std::shared_ptr<AuthSession> session,
                                            std::shared_ptr<MinecraftTarget> target) = 0;

    // The folder name.
    QString id() const;
    QString instanceRoot() const { return m_rootDir; }
    QString uuid() const { return m_uuid; }
    void regenerateUuid();

    QString instanceName() const;
    // Writes "name" and announces a change even when the name stays the same.
    void assignName(const QString &name);
    QString iconName() const;
    void assignIcon(const QString &key);
    QString notesText() const;

    // From the creation of a launch task until that launch has ended in any way.
    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    // Running, or a launch of it was asked for and has not ended yet. The instance list keeps a
    // busy instance alive, out of the list when its row goes, until it is free again.
    bool isBusy() const { return m_running || m_launchHolds > 0; }
    // Taken when a launch is asked for and given back when it has ended, once each; counted.
    void holdForLaunch();
    void releaseLaunchHold();
    bool isCrashed() const { return m_crashed; }
    void setCrashed(bool crashed);
    bool isBroken() const { return m_broken; }
    void setBroken(bool broken);
    Status status() const { return m_status; }
    void setStatus(Status status);
    LaunchTask *launchTask() const { return m_launchTask.get(); }

    // Called with true when the game is told to start and with false when its process ended,
    // however it ended. Nothing is recorded while "RecordGameTime" is off.
    void recordPlayTime(bool started);
    // Seconds, the game being played included.
    qint64 playTimeTotal() const;
    qint64 playTimeLast() const;
    // Milliseconds since the epoch; 0 when never launched.
    qint64 lastLaunchStamp() const;
    bool countsGameTime() const;
    void resetPlayTime();

    bool isManagedPack() const;
    QString managedPackType() const;
    QString managedPackId() const;
    QString managedPackName() const;
    QString managedPackVersionId() const;
    QString managedPackVersionName() const;
    // Records the platform modpack the instance is made from. With automatic Java switching on
    // globally and for the instance, an overridden Java path gives way to the automatic choice.
    void markManagedPack(const QString &type, const QString &id, const QString &name, const QString &versionId,
                         const QString &versionName);
    // After the game version changed: with automatic Java switching on globally and for the
    // instance, an overridden Java path gives way, so the automatic choice is made again.
    void releaseJavaForAutomaticChoice();

    // Stores the profiler the next launch attaches ("Profiler"; empty for none) and announces it.
    void selectProfiler(const QString &key);

    QString preLaunchCommand();
    QString preLoadCommand();
    QString wrapperCommand();
    QString postExitCommand();

    bool legacyLaunchTrait() const;

    // "ConsoleMaxLines" of the given settings as a number; its default (with a warning) when the
    // stored value is none.
    static int maxConsoleLines(const SettingsObject *settings);
    static bool stopOnConsoleOverflow(const SettingsObject *settings);

    // The recorded shortcuts whose files exist, in stored order. Never writes the setting.
    QList<InstanceShortcut> readShortcuts() const;
    void writeShortcuts(const QList<InstanceShortcut> &shortcuts);
    // Instances whose files this one uses through links; empty when the stored list is malformed.
    QStringList linkedInstanceIds() const;

    const LaunchPlatform &launchPlatform() const { return m_launchPlatform; }

signals:
    void propertiesChanged();
    void launchTaskChanged(LaunchTask *task);
    void runningStatusChanged(bool running);
    void busyChanged(bool busy);
    void profilerChanged();
    void statusChanged(BaseInstance::Status from, BaseInstance::Status to);

public slots:
    void iconUpdated(const QString &key);

protected:
    // Replaces the stored launch task (the previous one is released now) and announces it.
    void setLaunchTask(shared_qobject_ptr<LaunchTask> task);
    SettingsObject *globalSettings() const { return m_globalSettings; }
    // The settings as they are, without registering the type's settings.
    SettingsObject *rawSettings() const { return m_settings.get(); }
    LaunchPlatform &launchPlatformRef() { return m_launchPlatform; }

    bool m_typeSettingsRegistered = false;

private:
    // The game of the current launch: seconds from its start to its end, or to now while it is
    // being played; 0 before it started.
    qint64 gameSeconds() const;
    bool gameIsTimed() const { return m_gameStarted.isValid() && !m_gameEnded.isValid(); }
    void announceBusy(bool wasBusy);

    // Declaration order matters: the launch task goes before the settings it may still read.
    QString m_rootDir;
    std::unique_ptr<SettingsObject> m_settings;
    bool m_running = false;
    int m_launchHolds = 0;
    shared_qobject_ptr<LaunchTask> m_launchTask;
    // The game of the current launch; the launch goes on after it ended (a post-exit command).
    QDateTime m_gameStarted;
    QDateTime m_gameEnded;
    LaunchPlatform m_launchPlatform;
    QString m_uuid;
    Status m_status = Status::Available;
    bool m_crashed = false;
    bool m_broken = false;
    SettingsObject *m_globalSettings = nullptr; // not owned
};
