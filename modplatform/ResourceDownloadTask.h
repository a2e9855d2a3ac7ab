#pragma once

#include "core/tasks/SequentialTask.h"
#include "minecraft/modindex/ModIndex.h"
#include "minecraft/resources/LocalResourceUpdateTask.h"
#include "minecraft/resources/ResourceReplacement.h"
#include "net/ApiHeaderProxy.h"
#include "net/NetJob.h"

#include <QPointer>
#include <QString>

#include <memory>

class BaseInstance;
class ResourceFolderModel;

// Installs one chosen version of a platform project into one resource folder of an instance:
// downloads the file under the name the platform gives (checked against the version's digest
// when it names one), then, when asked to, writes the project's metadata record and removes the
// file of the version it replaces. With a record, the new version replaces the old one as one
// change (ResourceReplacement): the new file arrives under a hidden name and takes its place only
// once its record is written, so the folder never holds both versions, whether the task fails,
// is aborted or the program is killed.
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

private:
    void downloadSucceeded();
    void downloadFailed(const QString &reason);
    void downloadProgressChanged(qint64 current, qint64 total);
    // Runs once the new version's record is written.
    void replaceOldResource();
    void dropNewFile();
    void carryShaderConfig();

    ModPlatform::IndexedPack::Ptr m_pack;
    ModPlatform::IndexedVersion m_version;
    QPointer<ResourceFolderModel> m_packModel; // not owned

    NetJob::Ptr m_filesNetJob;
    LocalResourceUpdateTask::Ptr m_updateTask;

    QString m_resourceToRemove; // the older file's name, from its record
    // Why the version cannot be installed at all; the task fails with it when started.
    QString m_refusal;
    // Null without a record to write: the download goes straight to its place in the folder.
    std::unique_ptr<ResourceReplacement> m_replacement;
};
