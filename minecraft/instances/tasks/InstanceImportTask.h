#pragma once

#include "core/Expected.h"
#include "core/tasks/TaskStepProgress.h"
#include "minecraft/instances/tasks/InstanceTask.h"
#include "minecraft/instances/tasks/ModpackHandOver.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QMap>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>

class QWidget;

// Turns a modpack archive (a local file or a download) into a new instance, or an update of an
// existing one: downloads it when needed, tells its kind from marker entries, extracts it into
// the staging folder and builds the instance itself (an exported instance, "instance.cfg") or
// hands it to the modpack subsystem (CurseForge, Modrinth, Technic). Packs come from strangers:
// an imported instance keeps its game settings but not what would run programs (commands, Java
// location and arguments, native library paths, environment variables) or reach other
// instances, and nothing of a pack lands outside the staging folder, apart from its icon, which
// is added to the icons folder without replacing any icon there.
class InstanceImportTask : public InstanceTask {
    Q_OBJECT

public:
    using ExtraData = std::shared_ptr<QMap<QString, QString>>;

    // extraData: "pack_id", "pack_version_id", "original_instance_id" from the page that made the
    // task; may be null. promptParent is not owned and may be null.
    InstanceImportTask(const QUrl &sourceUrl, bool trustedSource, QWidget *promptParent = nullptr,
                       ExtraData extraData = {});
    // Stops the marker search and waits for it.
    ~InstanceImportTask() override;

    PackKind packKind() const { return m_packKind; }
    // For an exported instance, the archive folder holding "instance.cfg"; empty for the top level.
    QString packRoot() const { return m_packRoot; }
    QString archiveFile() const { return m_archiveFile; }

    // The path below a download cache base where the archive of a link is kept: the host, then
    // the decoded path. A part whose decoded form is "." or ".." or holds a separator is kept
    // percent-encoded, and the whole must lie inside cacheFolder, so no link reaches outside it.
    static Expected<QString> cacheKeyFor(const QUrl &url, const QString &cacheFolder);

    // Adds the pack's image (a file in folder named key, else "icon.png" there or in its
    // "overrides" folder) to the icons folder under key, or under a free variant of key when an
    // icon of that name exists. The adopted key; empty when the pack has no image or the icons
    // folder is unknown, and for the key "default", the built-in icon. Fails for a key that is
    // not a plain file name.
    Expected<QString> adoptPackIcon(const QString &folder, const QString &key);
    Expected<void> prepareCommit(const QString &instanceRoot) override;

public slots:
    bool abort() override;

protected:
    void executeTask() override;

private:
    struct Detection {
        PackKind kind = PackKind::Undetected;
        QString packRoot;
        // The archive folder whose entries are extracted, as the archive names it ("" or ending in "/").
        QString prefix;
    };

    static Expected<Detection> detectPack(const QString &archivePath, const std::shared_ptr<std::atomic_bool> &cancelled);
    void fetchArchive();
    void processZipPack();
    void detectionFinished();
    // prefix: the archive folder whose entries are extracted, as in Detection.
    void startExtraction(const QString &target, const QString &prefix);
    void extractFinished();
    void repairPermissions();
    void repairFolder(const QString &folder);
    void installZLRPack();
    void installFlamePack();
    void installModrinthPack();
    void installTechnicPack();
    // The pack ids the creating page passed on, for the platform hand-overs.
    PackHandOverRequest requestFromPage(PackKind kind) const;
    void handOver(PackHandOverRequest request, const QString &iconPattern);
    QString iconsFolder() const;

    QUrl m_packUrl;
    bool m_trustedSource;
    QString m_archiveFile;
    Task::Ptr m_subTask;
    PackKind m_packKind = PackKind::Undetected;
    ExtraData m_extraData;
    QWidget *m_promptParent; // not owned
    QString m_packRoot;
    TaskStepProgress::Ptr m_extractStep;
    std::shared_ptr<std::atomic_bool> m_detectionCancelled;
    QFuture<Expected<Detection>> m_detection;
    QFutureWatcher<Expected<Detection>> m_detectionWatcher;
};
