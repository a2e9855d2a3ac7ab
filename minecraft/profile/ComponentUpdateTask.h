#pragma once

#include "core/tasks/Task.h"
#include "meta/BaseEntity.h"
#include "meta/Require.h"
#include "minecraft/profile/Component.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <utility>

class PackProfile;

// Brings an instance's component list into a launchable state: settles where every component's
// version file comes from (custom patch, metadata in memory, or a metadata load), runs the
// actions the user's version changes left, then resolves requirements (obsolete components
// removed, missing ones added, dependency-only versions corrected) in rounds until nothing
// changes, and attaches the problems found. Offline it loads only what the local metadata
// copy holds and only checks. The pack profile starts one per reload; everything runs on the GUI
// thread, and every wait is on a signal.
//
// The task changes the list as it goes. Ending in failure or abort it undoes those changes, and
// files it would delete or rewrite are touched only once it succeeded, so a failed resolution
// leaves the instance as it was.
class ComponentUpdateTask : public Task {
    Q_OBJECT

public:
    // Rounds of additions and version changes before a resolution that does not settle gives up.
    static constexpr int maxResolutionRounds = 32;

    ComponentUpdateTask(PackProfile *profile, Meta::NetworkMode mode);
    ~ComponentUpdateTask() override;

    Meta::NetworkMode netMode() const { return m_mode; }
    // Whether every metadata load of the current round can be aborted.
    bool isAbortable() const override;

public slots:
    // Ends the task as aborted at once, undoing its changes; loads that refuse to stop are left
    // to end on their own and no longer heard.
    bool abort() override;

protected:
    // The work begins from the event loop, so the task is always still running when start()
    // returns and its starter can connect to its end.
    void executeTask() override;

private:
    enum class LoadResult { LoadedLocal = 0, RequiresRemote = 1, Failed = 2 };

    struct RemoteLoadEntry {
        Component::Ptr component;
        Task::Ptr task;
        bool finished = false;
        bool succeeded = false;
    };

    // A requirement gathered from all components, with the row of the first that carries it.
    struct GatheredRequire {
        Meta::Require require;
        int firstDependee = 0;
    };
    using GatheredRequires = std::map<QString, GatheredRequire>; // by uid

    // One change made to the list, kept to undo it.
    struct Change {
        enum class Kind { Added, Removed, VersionChanged, ActionSet };
        Kind kind;
        Component::Ptr component;
        int row = -1;
        Component::VersionState state;
        UpdateAction action;
    };

    QList<Component::Ptr> components() const;
    QString logPrefix() const;

    LoadResult loadOne(const Component::Ptr &component, Task::Ptr &loadTask);
    void loadAll();
    void startLoads();
    void loadEnded(int entry, bool succeeded, const QString &reason);
    void afterLoad();

    void startActionPass();
    void nextAction();
    // Runs the component's pending action; true when it ends later, through actionEnded().
    bool applyUpdateAction(const Component::Ptr &component);
    // Clears the component's action and removes what the pass queued for removal.
    void finishAction(const Component::Ptr &component);
    void actionEnded(const Component::Ptr &component);
    void logAction(const Component &component, const char *name, const QString &words) const;
    // Loads the component's metadata and ends its action.
    void loadActionMetadata(const Component::Ptr &component);
    bool pickCompatibleVersion(const Component::Ptr &component, const UpdateActionLatestRecommendedCompatible &action);
    void followImportantChange(const Component::Ptr &component, const QString &oldVersion);
    void linkAfterImportantChange(const Component::Ptr &component, const Meta::Version::Ptr &oldVersion);
    QList<Component::Ptr> linkedComponents(const QString &uid) const;

    bool collectRequirements(GatheredRequires &gathered) const;
    static bool mergeRequirement(GatheredRequire &existing, const GatheredRequire &added);
    void resolve(bool checkOnly);
    bool removeObsoleteComponents(GatheredRequires &gathered);
    bool classifyRequirements(const GatheredRequires &gathered, QList<GatheredRequire> &toAdd,
                              QList<GatheredRequire> &toChange) const;
    QString defaultVersionFor(const Meta::Require &require) const;
    void reportProblems();

    // The changes to the list, each recorded for undoing.
    void addComponent(int row, const Component::Ptr &component);
    bool removeComponent(const QString &uid);
    void changeVersion(const Component::Ptr &component, const QString &version);
    void setAction(const Component::Ptr &component, const UpdateAction &action);

    void succeed();
    void fail(const QString &reason);
    void commitChanges();
    void undoChanges();

    QPointer<PackProfile> m_profile;
    Meta::NetworkMode m_mode;
    QList<RemoteLoadEntry> m_entries;
    bool m_allLoadsSucceeded = true;
    int m_loadsInProgress = 0;
    int m_round = 0;

    // The update-action pass: the list as it stood when the pass began.
    QList<Component::Ptr> m_passComponents;
    int m_passIndex = 0;
    QStringList m_passRemovals;
    bool m_passAddedActions = false;
    Task::Ptr m_actionLoad;

    QList<Change> m_changes;
    // Removed components whose files go once the task succeeded.
    QList<Component::Ptr> m_removedComponents;
    // Custom patches whose uid is put right once the task succeeded.
    QList<std::pair<QString, VersionFile::Ptr>> m_patchRepairs;
};
