#pragma once

#include "core/Expected.h"
#include "core/tasks/Task.h"
#include "minecraft/instances/tasks/InstancePrompter.h"

#include <QString>
#include <QStringList>

#include <utility>

class MinecraftInstance;
class SettingsObject;

// The base of every task that makes an instance, or replaces an instance's content, from outside
// data. It builds the whole instance in the staging folder it is given and never writes into an
// instance root; the staging wrapper commits the result through the instance list, which reads
// the target root, the override flag and id and the names from here.
class InstanceTask : public Task {
    Q_OBJECT

public:
    // The user's answer about the save files of an older pack version during an update.
    enum class SavesDecision : quint8 { NotAsked = 0, Delete = 1, Keep = 2 };
    using SimilarPackAction = InstancePrompter::SimilarPackAction;

    InstanceTask();
    ~InstanceTask() override;

    SettingsObject *globalSettings() const { return m_globalSettings; }
    void setGlobalSettings(SettingsObject *settings) { m_globalSettings = settings; }
    QString iconKey() const { return m_iconKey; }
    void setIconKey(const QString &key) { m_iconKey = key; }
    // Empty: no group.
    QString groupName() const { return m_groupName; }
    void setGroupName(const QString &name) { m_groupName = name; }
    // Empty: the default root.
    QString targetRoot() const { return m_targetRoot; }
    void setTargetRoot(const QString &root) { m_targetRoot = root; }
    QString stagingPath() const { return m_stagingPath; }
    void setStagingPath(const QString &path) { m_stagingPath = path; }
    // Commit by merging into the existing instance overrideId instead of making a new one.
    bool overrideExisting() const { return m_overrideExisting; }
    void setOverrideExisting(bool override) { m_overrideExisting = override; }
    bool askSimilarPack() const { return m_askSimilarPack; }
    void setAskSimilarPack(bool ask) { m_askSimilarPack = ask; }
    QString overrideId() const { return m_overrideId; }
    void setOverrideId(const QString &id) { m_overrideId = id; }
    QString baseName() const { return m_baseName; }
    void setBaseName(const QString &name) { m_baseName = name; }
    QString baseVersion() const { return m_baseVersion; }
    void setBaseVersion(const QString &version) { m_baseVersion = version; }
    // The name the user typed.
    QString modifiedName() const { return m_modifiedName; }
    void setModifiedName(const QString &name) { m_modifiedName = name; }
    // Dropped by the commit, together with placing the staged files (InstanceCommit).
    QStringList filesToRemove() const { return m_filesToRemove; }
    void setFilesToRemove(const QStringList &paths) { m_filesToRemove = paths; }
    SavesDecision savesDecision() const { return m_savesDecision; }
    void setSavesDecision(SavesDecision decision) { m_savesDecision = decision; }
    Task::Ptr currentSubTask() const { return m_currentSubTask; }
    void setCurrentSubTask(Task::Ptr task) { m_currentSubTask = std::move(task); }

    // The typed name; else the base name followed by the version when there is one.
    QString composedName() const;

    // Whether a pack that is already installed as an instance is updated there or installed anew.
    // versionSuffix: empty, or " (version %1)" with the installed pack version. Asks nobody and
    // creates anew while "SkipModpackUpdatePrompt" is on.
    SimilarPackAction askSimilarPackAction(const QString &versionSuffix) const;
    // Schedules a file an older pack version installed below folder for removal at the commit;
    // with alsoCounterpart also its ".disabled" twin, which the user may have made. The path
    // comes from the old pack's manifest: one that leaves folder is refused with a warning. Save
    // files ("saves/...") go only after the user agreed, which is asked once per task.
    void planOldFileRemoval(const QString &folder, const QString &relativePath, bool alsoCounterpart);
    // Called by the commit of an update right before the staged folder goes over the instance at
    // instanceRoot, on the interface thread: the task brings what it staged up to date with the
    // instance as it is now (its settings file, the removals), which may have changed while the
    // task ran. An error refuses the commit.
    virtual Expected<void> prepareCommit(const QString &instanceRoot);
    // Takes over the removals another task planned (the installer an import handed its pack to).
    void adoptRemovals(const InstanceTask &other);

public slots:
    // Passed on to the running sub-task, when there is one; false when this task cannot abort.
    bool abort() override;

protected:
    // The last step of making a game instance: downloads its game files when
    // "DownloadGameFilesDuringInstanceCreation" is on, and succeeds. The download can be skipped
    // (this task's abort); a skipped or failed download only warns, the instance is made anyway.
    // The instance must live until this task has ended.
    void runGameFilesDownload(MinecraftInstance *instance);
    // Stops a running game-file download without any of its end handling; for destructors of
    // tasks that own the instance it works on.
    void dropGameFilesDownload();

private:
    void gameFilesDownloaded(MinecraftInstance *instance);
    void scheduleRemoval(const QString &path);

    SettingsObject *m_globalSettings = nullptr; // not owned
    QString m_iconKey;
    QString m_groupName;
    QString m_targetRoot;
    QString m_stagingPath;
    bool m_overrideExisting = false;
    bool m_askSimilarPack = true;
    QString m_overrideId;
    QString m_baseName;
    QString m_baseVersion;
    QString m_modifiedName;
    QStringList m_filesToRemove;
    SavesDecision m_savesDecision = SavesDecision::NotAsked;
    Task::Ptr m_currentSubTask;
};
