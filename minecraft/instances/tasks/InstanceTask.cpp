/*
 * Shared groundwork for tasks that create or update an instance: its name, the question about a
 * similar pack, the list of old files to remove and an optional download of game files. Removals
 * are only collected, and nothing here deletes a file. The download runs as the current sub-task,
 * which abort addresses first, and its end leads to success whether or not it worked. The
 * destructor lets go of a download still under way.
 */
#include "minecraft/instances/tasks/InstanceTask.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/tasks/SequentialTask.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/launch/steps/checks/MinecraftLoadAndCheck.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <utility>

InstanceTask::InstanceTask() : Task(true) {}

InstanceTask::~InstanceTask()
{
    dropGameFilesDownload();
}

QString InstanceTask::composedName() const
{
    // A modified name is used whole, without the version; otherwise base name "Pack" and version
    // "1.2" give "Pack 1.2".
    if (!m_modifiedName.isEmpty())
        return m_modifiedName;
    if (!m_baseVersion.isEmpty())
        return QStringLiteral("%1 %2").arg(m_baseName, m_baseVersion);
    return m_baseName;
}

bool InstanceTask::abort()
{
    if (!isAbortable())
        return false;
    // While game files download, this stops only the download, whose end then finishes the task as
    // succeeded.
    if (m_currentSubTask)
        return m_currentSubTask->abort();
    return Task::abort();
}

InstanceTask::SimilarPackAction InstanceTask::askSimilarPackAction(const QString &versionSuffix) const
{
    if (AppServices::boolSetting(QStringLiteral("SkipModpackUpdatePrompt")))
        return SimilarPackAction::CreateNew;
    return InstancePrompter::instance().askSimilarPackAction(
        tr("Similar modpack was found!"),
        tr("One or more of your instances are from this same modpack%1. Do you want to create a separate "
           "instance, "
           "or update the existing one?\n\nNOTE: Make sure you made a backup of your important instance data "
           "before "
           "updating, as worlds can be corrupted and some configuration may be lost (due to pack overrides).")
            .arg(versionSuffix));
}

void InstanceTask::planOldFileRemoval(const QString &folder, const QString &relativePath,
                                      bool alsoCounterpart)
{
    // An empty path names no file, only the folder itself.
    if (relativePath.isEmpty())
        return;
    const QString base = QDir(folder).absolutePath();
    const auto path = FS::confinedPath(base, relativePath);
    if (!path) {
        addWarning(tr("Not removing the old pack file %1: %2").arg(relativePath, path.error()));
        return;
    }
    // Judged on the clean form, so "./saves/..." or "saves\..." cannot pass by the question.
    const QString relative = QDir(base).relativeFilePath(*path);
    if (relative.startsWith(QLatin1String("saves/"))) {
        // Asked at most once per task: the answer stays in m_savesDecision and covers the save
        // files that follow.
        if (m_savesDecision == SavesDecision::NotAsked) {
            const bool remove = InstancePrompter::instance().askRemoveOldSaves(
                tr("Delete Existing Save Files"), tr("An earlier version of this mod pack installed save "
                                                     "files.\nWould you like to remove those "
                                                     "existing saves as part of this update?"));
            m_savesDecision = remove ? SavesDecision::Delete : SavesDecision::Keep;
        }
        if (m_savesDecision == SavesDecision::Keep)
            return;
    }
    scheduleRemoval(*path);
    if (!alsoCounterpart)
        return;
    // The user may have disabled or enabled the pack's file since; both names go.
    static const QString disabled = QStringLiteral(".disabled");
    // "mods/a.jar" also schedules "mods/a.jar.disabled", and the other way round.
    if (path->endsWith(disabled))
        scheduleRemoval(path->chopped(disabled.size()));
    else
        scheduleRemoval(*path + disabled);
}

void InstanceTask::scheduleRemoval(const QString &path)
{
    qDebug() << "Scheduling" << path << "for removal";
    m_filesToRemove.append(path);
}

Expected<void> InstanceTask::prepareCommit(const QString &)
{
    return {};
}

void InstanceTask::adoptRemovals(const InstanceTask &other)
{
    // Replaces the list instead of adding to it, so removals planned on this task before the call
    // are dropped.
    m_filesToRemove = other.m_filesToRemove;
}

void InstanceTask::runGameFilesDownload(MinecraftInstance *instance)
{
    if (!AppServices::boolSetting(QStringLiteral("DownloadGameFilesDuringInstanceCreation"))) {
        emitSucceeded();
        return;
    }
    setAbortable(true);
    setAbortButtonText(tr("Skip"));
    qDebug() << "Downloading game files";
    const QList<Task::Ptr> updates = instance->buildUpdateTask();
    // Without updates the component check is not run either, and the task ends at once.
    if (updates.isEmpty()) {
        emitSucceeded();
        return;
    }

    auto download = makeShared<SequentialTask>();
    download->queueSubtask(makeShared<MinecraftLoadAndCheck>(instance, Meta::NetworkMode::Online));
    for (const Task::Ptr &update : updates)
        download->queueSubtask(update);
    // The download may outlast the instance; the QPointer then turns null, which
    // gameFilesDownloaded checks before saving.
    connect(download.get(), &Task::finished, this,
            [this, instance = QPointer<MinecraftInstance>(instance)] { gameFilesDownloaded(instance); });
    mirrorTask(download.get());
    setDetails(tr("Downloading game files"));
    // Set before the start, since gameFilesDownloaded takes the download from here and uses it
    // without a null check, even if it ends during start.
    m_currentSubTask = download;
    download->start();
}

void InstanceTask::gameFilesDownloaded(MinecraftInstance *instance)
{
    if (!isRunning())
        return;
    // Emptied so that abort no longer reaches a finished download, while the local pointer keeps
    // it alive for the reads below.
    const Task::Ptr download = std::exchange(m_currentSubTask, {});
    if (!download->wasSuccessful()) {
        InstancePrompter::instance().showGameFilesWarning(
            tr("Error"), tr("Could not download game files: %1").arg(download->failReason()));
    }
    // The component check may have changed the list; it must be in the staging folder before the
    // commit moves that, not written later into a folder that is gone.
    if (instance)
        instance->saveNow();
    emitSucceeded();
}

void InstanceTask::dropGameFilesDownload()
{
    const Task::Ptr download = std::exchange(m_currentSubTask, {});
    if (!download)
        return;
    // Disconnected before the abort; otherwise the download's end could call gameFilesDownloaded
    // on a task being destroyed.
    disconnect(download.get(), nullptr, this, nullptr);
    if (download->isRunning())
        download->abort();
}
