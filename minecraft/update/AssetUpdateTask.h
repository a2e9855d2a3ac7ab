#pragma once

#include "minecraft/update/DownloadJobTask.h"

#include <QPointer>

class MinecraftInstance;

// Brings the asset index of the instance's game version and every object it names into the
// shared asset store: the index is always asked for again (the server may answer "not
// modified"), then only missing objects are downloaded, each checked against its hash.
class AssetUpdateTask : public DownloadJobTask {
    Q_OBJECT

public:
    explicit AssetUpdateTask(MinecraftInstance *instance);
    ~AssetUpdateTask() override;

private slots:
    void assetIndexFinished();
    void assetIndexFailed(const QString &reason);
    void assetsFailed(const QString &reason);

protected:
    void executeTask() override;

private:
    // Makes the cached index stale, so that the next run downloads it again.
    void forgetIndex(const QString &id);

    QPointer<MinecraftInstance> m_instance; // not owned
};
