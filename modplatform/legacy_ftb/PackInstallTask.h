#pragma once

#include "core/Expected.h"
#include "minecraft/instances/tasks/InstanceTask.h"
#include "modplatform/legacy_ftb/Modpack.h"
#include "net/NetJob.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QString>

#include <memory>

class MinecraftInstance;
class QNetworkAccessManager;

namespace LegacyFTB {

// Installs one version of a legacy FTB pack: downloads its archive into the download cache,
// unpacks it, moves the game folder into place, takes Forge from "minecraft/pack.json" and the
// jar mods from "instMods", and ends with the game-file download.
class PackInstallTask : public InstanceTask {
    Q_OBJECT

public:
    PackInstallTask(QNetworkAccessManager *network, const Modpack &pack, const QString &version);
    // Stops a running game-file download, and waits for a running extraction: both write into
    // the staging folder.
    ~PackInstallTask() override;

public slots:
    bool abort() override;

protected:
    void executeTask() override;

private slots:
    void onUnzipFinished();
    void onUnzipCanceled();

private:
    void downloadPack();
    void unzip();
    // Whether the archive named Forge in "pack.json"; warnings for a missing or broken file.
    bool installForge(const QString &gameFolder);
    // Whether the archive had jar mods; error when they could not be added.
    Expected<bool> installJarMods(const QString &folder);

    QPointer<QNetworkAccessManager> m_network; // not owned
    QFuture<Expected<QStringList>> m_extractFuture;
    QFutureWatcher<Expected<QStringList>> m_extractWatcher;
    NetJob::Ptr m_downloadJob;
    QString m_archivePath;
    std::unique_ptr<MinecraftInstance> m_instance;
    Modpack m_pack;
    QString m_version;
};

} // namespace LegacyFTB
