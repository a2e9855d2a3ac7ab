#pragma once

#include "core/Expected.h"
#include "minecraft/instances/tasks/InstanceTask.h"
#include "minecraft/modindex/ModIndex.h"
#include "modplatform/BlockedMod.h"
#include "modplatform/flame/FileResolvingTask.h"
#include "modplatform/flame/FlamePackPlacement.h"
#include "modplatform/flame/PackManifest.h"
#include "modplatform/modpacks/PackUpdate.h"
#include "net/NetJob.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BaseInstance;
class InstanceList;
class MinecraftInstance;

// Builds an instance from an extracted CurseForge pack in the staging folder, or the new content
// of an instance made from an earlier version of the same pack: reads the manifest, places the
// override folder as the game folder, resolves the pack's files on CurseForge, downloads them
// into the staging folder and writes their metadata records. Nothing outside the staging folder
// is changed: the files an update no longer has are listed in filesToRemove() and go only once
// the staging folder was committed over the instance, and only while they are still what the
// older version placed. The user's answers come from the installed ModpackPrompter.
class FlameCreationTask : public InstanceTask {
    Q_OBJECT

public:
    // instances: where an earlier version of the pack is looked for; not owned, may be null
    // (always a new instance).
    FlameCreationTask(const QString &stagingPath, bool trusted, SettingsObject *globalSettings,
                      InstanceList *instances, QString packId, QString packVersionId, QString overrideId);
    ~FlameCreationTask() override;

    // Tests pretend to have this much memory; 0 asks the machine.
    void setPhysicalMemoryMiB(quint64 mebibytes) { m_physicalMemoryMiB = mebibytes; }
    MinecraftInstance *createdInstance() const { return m_instance.get(); }
    Expected<void> prepareCommit(const QString &instanceRoot) override;

public slots:
    bool abort() override;

protected:
    void executeTask() override;

private:
    // A new instance or an update
    void removeOldFiles();
    void fetchOldFiles(const QList<qint32> &fileIds);
    void oldFilesFetched(const Expected<QList<ModPlatform::IndexedVersion>> &records);
    void askToContinue(const QString &title, const QString &text);
    void askAfterFetchFailure(const QString &reason);
    void overrideInstance();

    // The instance in the staging folder
    void createInstance();
    void checkUntrustedMods();
    void buildInstance();
    void withLoaderVersion(const Flame::ManifestLoader &loader, std::function<void(const QString &version)> next);
    void completeInstance(const QString &loaderUid, const QString &loaderVersion);
    void applyIconAndMemory();
    void importJarMods();
    void setManagedPack(BaseInstance *instance);
    void resolveFiles();

    // The pack's files
    void idResolverSucceeded();
    void sortFiles();
    void blockedFilesAnswered(bool accepted, const QList<BlockedMod> &files);
    void copyBlockedMods(const QList<BlockedMod> &blockedMods);
    void setupDownloadJob();
    void validateOtherResources();
    void writeMetadata();
    void finishInstall();
    void filesChecked(const OldPackFiles::Judged &judged);

    // Stops every job of the task without letting its end reach the task.
    void stopJobs();
    QString gameFolder() const;
    // Where the pack's files go below the game folder.
    FlamePackPlacement placement() const;
    bool keepsOptional(const Flame::FileRef &file) const;

    InstanceList *m_instances; // not owned
    bool m_trusted;
    QString m_packId;
    QString m_packVersionId;
    QString m_rootName = QStringLiteral("minecraft");
    Flame::PackManifest m_pack;
    Flame::FileResolvingTask::Files m_files;
    Flame::FileResolvingTask::Ptr m_resolver;
    Task::Ptr m_updateJob;
    Task::Ptr m_fileCheck;
    Task::Ptr m_loaderLoad;
    NetJob::Ptr m_downloadJob;
    QList<FlamePackPlacement::OtherResource> m_otherResources;
    QStringList m_modsFoundByContent;
    QStringList m_selectedOptionalMods;
    bool m_awaitingBlockedFiles = false;
    // The instance an update is for; set once the user chose to update it.
    QPointer<BaseInstance> m_existing;
    QPointer<BaseInstance> m_updating;
    QString m_gameVersion;
    std::unique_ptr<MinecraftInstance> m_instance;
    PackUpdate m_update;
    quint64 m_physicalMemoryMiB = 0;
};
