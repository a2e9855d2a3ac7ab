#pragma once

#include "minecraft/instances/tasks/InstanceTask.h"
#include "modplatform/modpacks/PackUpdate.h"
#include "modplatform/modrinth/ModrinthPackIndex.h"
#include "net/NetJob.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>

#include <memory>

class BaseInstance;
class InstanceList;
class MinecraftInstance;

// Turns an unpacked Modrinth pack (".mrpack") in the staging folder into an instance, or into
// an update of the instance installed from the same pack: reads "modrinth.index.json", puts the
// override folders in place, writes the instance's settings and components, downloads every
// listed file into the game folder under its SHA-512 and keeps the index and the override lists
// in "mrpack/" for the next update, with what the override files held. An update leaves the
// existing instance alone: the staged folder is merged into it at the commit, which also removes
// what the older pack version had and this one no longer has, as long as it is still what that
// version placed. Runs on the GUI thread.
class ModrinthCreationTask : public InstanceTask {
    Q_OBJECT

public:
    // instanceList: where similar instances are looked up; not owned, may be null (then the
    // pack always becomes a new instance). replaceId: the instance an update replaces, or empty.
    ModrinthCreationTask(const QString &stagingPath, bool trustedSource, SettingsObject *globalSettings,
                         InstanceList *instanceList, const QString &packId, const QString &packVersionId,
                         const QString &replaceId = {});
    ~ModrinthCreationTask() override;

    Expected<void> prepareCommit(const QString &instanceRoot) override;

public slots:
    bool abort() override;

protected:
    void executeTask() override;

private slots:
    void finishInstall();

private:
    enum class IndexRole : quint8 { Current = 0, Old = 1 };

    BaseInstance *findSimilarInstance() const;
    void prepareUpdate(BaseInstance *found);
    // Schedules what the older version put into the found instance and this one does not have.
    bool planUpdateRemovals(BaseInstance *found);
    // Reads an index into target. False when the task has ended (failed, or refused by the user).
    bool readPackIndex(const QString &path, QList<Modrinth::PackIndexFile> &target, IndexRole role,
                       bool showDialog);
    void buildInstance();
    bool placeOverrides();
    bool confirmUntrustedFiles() const;
    bool createInstance();
    void recordManagedPack(BaseInstance &instance) const;
    // False when the task has ended.
    bool startDownloads();
    Net::Request::Ptr makeDownload(const QUrl &url, const QString &target, const Modrinth::PackIndexFile &file) const;
    void downloadsSucceeded();
    void filesChecked(const OldPackFiles::Judged &judged);
    void subTaskProgress(qint64 current, qint64 total);
    QString gameFolder() const;

    bool m_trustedSource;
    InstanceList *m_instanceList; // not owned
    // Component uid to version, from the index's "dependencies".
    QMap<QString, QString> m_components;
    // The loader named to the platform with each download: the last one the pack names.
    QString m_loaderName;
    QString m_managedPackId;
    QString m_managedVersionId;
    QString m_managedPackName;
    QList<Modrinth::PackIndexFile> m_packFiles;
    bool m_indexRead = false;
    QString m_gameFolderName = QStringLiteral("minecraft");
    std::unique_ptr<MinecraftInstance> m_createdInstance;
    QPointer<BaseInstance> m_targetInstance;
    PackUpdate m_update;
    // Lowercase hex SHA-512 to where the mod with it is downloaded, for the platform metadata.
    QHash<QString, QString> m_modTargets;
};
