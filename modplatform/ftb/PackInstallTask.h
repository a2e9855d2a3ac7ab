#pragma once

#include "core/Expected.h"
#include "minecraft/instances/tasks/InstanceTask.h"
#include "modplatform/BlockedMod.h"
#include "modplatform/flame/FileResolvingTask.h"
#include "modplatform/ftb/FTBPackManifest.h"
#include "net/NetJob.h"
#include "net/ReplyReading.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class MinecraftInstance;

namespace FTB {

// Installs one version of a pack of the FTB modpacks API: fetches the version's manifest, finds
// the files it names only by CurseForge ids on CurseForge, lets the user fetch by hand those
// CurseForge keeps to its own website (asked through the installed ModpackPrompter; with none
// installed the install fails naming them), writes the instance from the targets, downloads
// every file a client needs (one at a time, checked by SHA-1 where the manifest gives one) below
// ".minecraft", copies the files fetched by hand, and ends with the game-file download.
class PackInstallTask : public InstanceTask {
    Q_OBJECT

public:
    PackInstallTask(const Modpack &pack, const QString &version);
    // A game-file download still running is stopped: it works on the instance this task owns.
    ~PackInstallTask() override;

public slots:
    bool abort() override;

protected:
    void executeTask() override;

private slots:
    void onManifestDownloadSucceeded();
    void onResolveModsSucceeded();
    void onCreateInstanceSucceeded();
    void onModDownloadSucceeded();
    void onManifestDownloadFailed(const QString &reason);
    void onResolveModsFailed(const QString &reason);
    void onModDownloadFailed(const QString &reason);

private:
    // Every file that will be installed has a place inside the game folder and an address we
    // fetch from; checked before anything is written.
    Expected<void> checkFiles() const;
    void resolveMods();
    void askForBlockedFiles();
    void blockedFilesAnswered(bool accepted, const QList<BlockedMod> &files);
    void createInstance();
    void copyBlockedMods();
    void runJob(const NetJob::Ptr &job);
    // Ends this task as aborted when a job or the resolver reports it was aborted.
    void subtaskAborted();
    QString gameFolder() const;

    NetJob::Ptr m_netJob;
    Flame::FileResolvingTask::Ptr m_resolver;
    // Per manifest file: its CurseForge file id, or -1 when it needs no lookup.
    QList<int> m_fileIds;
    QList<BlockedMod> m_blockedMods;
    bool m_awaitingBlockedFiles = false;
    std::shared_ptr<Net::ReplyReading<VersionManifest>> m_manifestReading;
    Modpack m_pack;
    QString m_versionName;
    VersionManifest m_version;
    std::unique_ptr<MinecraftInstance> m_instance;
};

} // namespace FTB
