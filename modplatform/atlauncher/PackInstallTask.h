#pragma once

#include "core/Expected.h"
#include "meta/Version.h"
#include "minecraft/instances/tasks/InstanceTask.h"
#include "modplatform/atlauncher/ModPlacement.h"
#include "modplatform/atlauncher/ModPlan.h"
#include "modplatform/atlauncher/PackVersion.h"
#include "modplatform/atlauncher/UserInteractionSupport.h"
#include "net/NetJob.h"
#include "net/ReplyReading.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class MinecraftInstance;
class PackProfile;

namespace ATLauncher {

// Installs one version of an ATLauncher pack into the staging folder: its manifest, its
// configuration archive, the chosen mods, the loader and two component files made from the
// manifest. Questions go to the user-interaction object it owns.
class PackInstallTask : public InstanceTask {
    Q_OBJECT

public:
    PackInstallTask(UserInteractionSupport *support, const QString &packName, const QString &version);
    // Stops the running download and waits for a running extraction: both write into staging.
    ~PackInstallTask() override;

    // The pack name reduced to ASCII letters and digits, as addresses and the cache use it.
    static QString safePackName(const QString &packName);

public slots:
    // Only while the configuration archive or the mods are downloading and have shown progress.
    bool abort() override;

protected:
    void executeTask() override;

private slots:
    void onDownloadSucceeded();
    void onDownloadFailed(const QString &reason);
    void onDownloadAborted();
    void onModsDownloaded();
    void onModsExtracted();

private:
    using VersionLookups = QMap<QString, Meta::Version::Ptr>; // "uid@version" to the version, when known

    void onGameVersionLoaded(const Meta::Version::Ptr &version);
    void installConfigs();
    void extractConfigs();
    void onConfigsExtracted();
    void installMods();
    void downloadMods(const QStringList &chosen);
    // Builds the mod job; files that may not be downloaded go to the user first.
    void startModDownload(const QList<VersionMod> &mods, const VersionLookups &forge);
    void startModJob(const NetJob::Ptr &job);
    void install();
    void installLoader();
    void finishInstall(const QString &loaderUid, const QString &loaderVersion);
    void failInstall(const QString &reason);

    // Loads each "uid@version" in turn and calls done with what was found.
    void lookUpVersions(QStringList wanted, VersionLookups found, std::function<void(const VersionLookups &)> done);
    // The loader version, or an empty text after the task has ended.
    void resolveLoaderVersion(const QString &uid, std::function<void(const QString &)> done);
    bool writeLibrariesComponent(const QString &root, PackProfile &profile, const VersionLookups &liteLoader);
    bool writePackComponent(const QString &root, PackProfile &profile);
    void runDownload(const NetJob::Ptr &job, std::function<void()> succeeded);
    void dropJob();
    // The ATLauncher address of a pack file, "packs/<safe name>/versions/<version>/<file>".
    QUrl packFileAddress(const QString &file) const;
    QString gameFolder() const;

    std::unique_ptr<UserInteractionSupport> m_support;
    bool m_abortable = false;
    NetJob::Ptr m_job;
    std::shared_ptr<Net::ReplyReading<PackVersion>> m_manifestReading;
    QString m_packName;
    QString m_safePackName;
    QString m_versionName;
    PackVersion m_manifest;
    std::unique_ptr<ModPlan> m_plan;
    QString m_configsPath;
    Meta::Version::Ptr m_gameVersion;
    QMap<QString, Meta::Version::Ptr> m_componentsToInstall; // by uid
    QFuture<Expected<QStringList>> m_configsFuture;
    QFutureWatcher<Expected<QStringList>> m_configsWatcher;
    QFuture<Expected<void>> m_modsFuture;
    QFutureWatcher<Expected<void>> m_modsWatcher;
    Task::Ptr m_metaLoad;
    std::unique_ptr<MinecraftInstance> m_instance;
};

} // namespace ATLauncher
