#pragma once

#include "minecraft/instances/commit/InstanceCommit.h"
#include "minecraft/instances/InstanceGroups.h"
#include "minecraft/instances/InstanceTrash.h"
#include "minecraft/instances/staging/StagingFolder.h"

#include <QAbstractListModel>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class BaseInstance;
class INISettingsObject;
class InstanceListLoader;
class InstanceTask;
class Setting;
class SettingsObject;

// Every instance the launcher knows, one row each. Instances are the folders holding an
// "instance.cfg" directly below the instance roots ("InstanceDir", then
// "AdditionalInstanceDirs"); a folder name claimed by an earlier root is skipped in later ones.
// A watcher on the roots keeps the rows in step with the folders; instances that stay keep
// their objects. The list owns its instances: a row that goes takes its instance with it, except
// that a busy instance (a launch asked for or running) lives on, out of the list, until its
// launch has ended.
// It also keeps the instance groups ("instgroups.json" in the current folder), the trash history
// of this run and the commit of staged instances. GUI thread only.
class InstanceList : public QAbstractListModel {
    Q_OBJECT

public:
    enum AdditionalRoles {
        GroupNameRole = Qt::UserRole,
        InstanceObjectRole = 0x34B1CB48, // the BaseInstance pointer
        InstanceKeyRole = 0x34B1CB49,    // the instance id
    };

    // The roots are made when missing (relative paths from the current folder, an empty one
    // meaning the current folder itself), taken in canonical form and each once. Loads nothing:
    // reloadInstances() or loadInBackground() does.
    InstanceList(SettingsObject *globalSettings, const QStringList &roots, QObject *parent = nullptr);
    ~InstanceList() override;

    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The edit role renames the instance; true for any valid index, renamed or not.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    // With exactly one index, "application/x-instanceid" holds its id.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    // Accepts instance ids and changes nothing: the view assigns the group itself.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Brings the rows in step with the folders: new folders are appended, vanished ones marked
    // Vanished and removed. Then the play time of existing instances is added to the total once.
    // A background load under way is finished here, and instancesLoaded() follows.
    void reloadInstances();
    // The same in the background, to the same rows: the folders are found and their settings
    // read on a pool thread; the rows come in discovery order, a few at a time, so that a
    // window showing the list keeps painting. Ends with instancesLoaded(). Folder changes seen
    // meanwhile are taken in once it is done. Does nothing while a load runs.
    void loadInBackground();
    // A background load has not ended yet: look-ups may miss instances still to come.
    bool isLoading() const { return m_loader != nullptr; }
    // The instance ids of all roots in discovery order.
    QStringList scanRoots();
    // A new instance object for the folder of that id; null for a type that is not listed.
    std::unique_ptr<BaseInstance> openInstance(const QString &id);

    // By id or uuid; null when none matches.
    BaseInstance *findInstance(const QString &idOrUuid) const;
    BaseInstance *findByManagedPackName(const QString &name) const;
    int indexOfInstance(const BaseInstance *instance) const;
    BaseInstance *instanceAt(int row) const;
    // The ids, in row order, of the instances that use this one's files through links.
    QStringList linkedInstancesOf(const QString &id) const;
    // Canonical; the first is the default root.
    QStringList instanceRoots() const { return m_instanceRoots; }

    // A fresh empty folder below ".tmp" of the requested root (empty: the default root); empty
    // when the root is not configured or no folder could be made. The list holds the folder's
    // lock (see StagingFolder) until removeStagingFolder() or its own end, which removes the
    // folder too: no install outlives the list that commits it.
    QString createStagingFolder(const QString &requestedRoot);
    // Removes a staging folder (when still there) and the ".tmp" holding it once no other
    // staging folder is left in it: an install that ended leaves its root as it found it.
    void removeStagingFolder(const QString &stagingPath);
    // Moves a finished staging folder into its root as a new instance, or merges it into the
    // instance the task overrides with the task's planned removals, all or nothing
    // (InstanceCommit; blocked while that instance runs), then lists and selects it. After a
    // failure the staging folder holds what it held.
    InstanceCommit::Result placeStagedInstance(const QString &stagingPath, InstanceTask *task, const QString &groupName);

    QString groupNameOf(const QString &idOrUuid) const;
    QStringList groupNames() const;
    // Whether the group's section is shown folded; the empty name is the ungrouped section.
    bool isGroupCollapsed(const QString &group) const { return m_groups.isHidden(group); }
    // The empty group means ungrouped.
    void assignGroup(const QString &idOrUuid, const QString &group);
    void renameGroup(const QString &oldName, const QString &newName);
    void deleteGroup(const QString &name);
    // Lowers the count of a non-empty group; at zero it is gone, collapsed state included.
    void releaseGroup(const QString &group) { m_groups.release(group); }
    void readGroupFile();
    // Refused before the first discovery and while the file on disk could not be read, so that
    // neither an incomplete view nor a failed read ever replaces the user's file.
    void writeGroupFile();

    // Moves the instance folder and its launchers to the trash; false when the trash is not
    // available or refuses, and the caller then deletes the instance.
    bool trashInstance(const QString &idOrUuid);
    // Brings back the newest trashed instance; false when something could not come back.
    bool undoTrashInstance();
    void deleteInstance(const QString &idOrUuid);
    bool canUndoTrash() const { return m_trash.canUndo(); }
    // The platform's trash unless replaced.
    void setMoveToTrash(InstanceTrash::MoveToTrash move) { m_trash.setMoveToTrash(std::move(move)); }

signals:
    void dataIsInvalid();
    void instancesChanged();
    void instanceSelectRequest(const QString &id);
    void groupsChanged(const QSet<QString> &groups);
    // A background load ended: every instance on disk is listed.
    void instancesLoaded();

public slots:
    // A roots setting changed; both are read again. While an instance is busy, the change waits
    // until the last launch has ended.
    void on_InstFolderChanged(const Setting &setting, const QVariant &value);
    void on_GroupStateChanged(const QString &group, bool collapsed);
    void propertiesChanged(BaseInstance *instance);
    void providerUpdated();
    void instanceDirContentsChanged(const QString &path);

private:
    using InstancePtr = std::unique_ptr<BaseInstance>;

    void resumeWatching();
    std::unique_ptr<BaseInstance> openInstance(const QString &id, const QString &instanceRoot,
                                               std::unique_ptr<INISettingsObject> settings);
    QHash<QString, int> rowsById() const;
    // Marks the instances of these rows Vanished and takes the rows out.
    void dropRows(const QList<int> &rows);
    void appendInstances(std::vector<std::unique_ptr<BaseInstance>> added);
    void takeDiscovery(const QStringList &ids, const QHash<QString, QString> &rootOfId);
    void adoptLoaded();
    // Ends a background load without listing the rest (the caller reads the folders itself);
    // false when none ran.
    bool stopLoading();
    void finishLoading();
    QString defaultRoot() const { return m_instanceRoots.value(0); }
    bool anyBusy() const;
    void migratePlayTime();
    void followRootSettings();
    void applyRoots(const QStringList &roots);
    void adopt(InstancePtr instance);
    // Takes the rows out; busy instances are kept until their launches end.
    void takeRows(int first, int last);
    void release(InstancePtr instance);
    void instanceBusyChanged(BaseInstance *instance, bool busy);
    void emitGroupChanged(const BaseInstance *instance);

    SettingsObject *m_globalSettings; // not owned
    QStringList m_instanceRoots;
    QFileSystemWatcher m_watcher;
    std::vector<InstancePtr> m_instances;
    // Out of the list, kept alive until their launches end.
    std::vector<InstancePtr> m_departing;
    QHash<QString, QString> m_rootOfInstance;
    InstanceGroups m_groups;
    bool m_groupFileRead = false;
    bool m_groupFileUnreadable = false;
    const QString m_groupFilePath = QStringLiteral("instgroups.json");
    bool m_instancesKnown = false;
    bool m_changesPending = false;
    int m_watchCount = 0;
    bool m_rootChangePending = false;
    InstanceTrash m_trash;
    // The staging folders of the installs running in this program, by path.
    std::map<QString, std::unique_ptr<StagingFolder>> m_staging;
    // A background load was stopped; the reload that follows ends it.
    bool m_loadCutShort = false;
    // Set while a background load runs; last, so that it stops first.
    std::unique_ptr<InstanceListLoader> m_loader;
};
