#pragma once

#include "core/tasks/SequentialTask.h"
#include "minecraft/modindex/ModIndex.h"
#include "minecraft/resources/LocalResourceUpdateTask.h"
#include "net/ApiHeaderProxy.h"
#include "net/NetJob.h"

#include <QPointer>
#include <QString>

class BaseInstance;
class ResourceFolderModel;

// Installs one chosen version of a platform project into one resource folder of an instance:
// downloads the file under the name the platform gives (checked against the version's digest
// when it names one), then, when asked to, writes the project's metadata record and removes the
// file of the version it replaces. The old file and its record stay as they were until the new
// file is complete and checked, and the new file goes again when the task fails after it
// arrived (its record could not be written): the folder never holds both versions.
class ResourceDownloadTask : public SequentialTask {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<ResourceDownloadTask>;

    // packs: the folder to install into (not owned; may go away while the task waits). reason:
    // "standalone", "dependency" or "update"; dependentOn: the version that needs this one.
    ResourceDownloadTask(ModPlatform::IndexedPack::Ptr pack, ModPlatform::IndexedVersion version,
                         ResourceFolderModel *packs, bool isIndexed = true, QString reason = {},
                         QString dependentOn = {});
    ~ResourceDownloadTask() override;

    const ModPlatform::IndexedPack::Ptr &getPack() const { return m_pack; }
    const ModPlatform::IndexedVersion &getVersion() const { return m_version; }

    // What the platform is told about a download into this instance: the reason, the game
    // version, the first installed loader and dependentOn; all empty for an instance without a
    // component list.
    static Net::DownloadMeta makeDownloadMeta(const BaseInstance *instance, const QString &reason,
                                              const QString &dependentOn);

protected slots:
    void executeTask() override;

private slots:
    void hasOldResource(const QString &name, const QString &filename);

private:
    void downloadSucceeded();
    void downloadFailed(const QString &reason);
    void downloadProgressChanged(qint64 current, qint64 total);
    // Runs once the new file and its record are in place.
    void removeOldResource();
    void dropNewFile();
    void carryShaderConfig();

    ModPlatform::IndexedPack::Ptr m_pack;
    ModPlatform::IndexedVersion m_version;
    QPointer<ResourceFolderModel> m_packModel; // not owned

    NetJob::Ptr m_filesNetJob;
    LocalResourceUpdateTask::Ptr m_updateTask;

    QString m_target; // where the new file goes
    // Whether something stood at m_target when the task started; it is never removed then.
    bool m_targetExisted = false;
    bool m_downloaded = false;
    QString m_resourceToRemove; // the older file's name, from its record
    QString m_resourceName;
    // Why the version cannot be installed at all; the task fails with it when started.
    QString m_refusal;
};
