#pragma once

#include "core/Expected.h"
#include "core/QObjectPtr.h"
#include "core/tasks/Task.h"
#include "meta/BaseEntity.h"
#include "meta/versionfile/LaunchProfile.h"
#include "minecraft/modindex/ModLoaderType.h"
#include "minecraft/profile/Component.h"

#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ComponentUpdateTask;
class Library;
class MinecraftInstance;

// The ordered component list of one game instance: the game, mod loaders, libraries, jar mods,
// agents and custom patches. It keeps the list in "zlr-pack.json" in the instance folder (saved
// a few seconds after the last change), shows it as a two-column list model with check boxes,
// starts the resolution that loads every component's version file and settles requirements, and
// builds the launch profile from the enabled components. GUI thread only.
class PackProfile : public QAbstractListModel {
    Q_OBJECT

public:
    enum Column { NameColumn = 0, VersionColumn = 1 };
    enum class MoveDirection { MoveUp = 0, MoveDown = 1 };

    static constexpr int defaultSaveDelayMs = 5000;
    // The game's own component.
    static inline const QString gameUid = QStringLiteral("net.minecraft");

    explicit PackProfile(MinecraftInstance *instance);
    // Undoes a running resolution's changes, then writes a pending save.
    ~PackProfile() override;

    MinecraftInstance *instance() const { return m_instance; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Re-reads the file and starts a resolution in the mode. While a resolution of the same mode
    // runs nothing is done; one of the other mode is aborted (its changes undone) first.
    Expected<void> reloadComponents(Meta::NetworkMode mode);
    // Starts a resolution of the list as it is; a resolution still running is aborted first.
    void startResolve(Meta::NetworkMode mode);
    // The running resolution, null when none runs. A launch waits for its end before it takes the
    // launch profile.
    shared_qobject_ptr<ComponentUpdateTask> currentUpdateTask() const { return m_updateTask; }

    // Saves the list once the save delay has passed without a further change. Refused before
    // the file was read once, and while the file on disk could not be read.
    void scheduleSave();
    // Writes a pending save now; false when one was pending and could not be written (it stays
    // pending). During a resolution the write waits for its end.
    bool flushPendingSave();
    void invalidateLaunchProfile();
    // The delay between the last change and the save.
    void setSaveDelay(int milliseconds);
    bool isLoaded() const { return m_loaded; }
    // For a new instance that has no file yet: the list counts as read, and as unsaved.
    void markBuiltFromScratch();
    bool hasPendingSave() const { return m_dirty; }

    // Never null: built from the enabled components on first use and kept until invalidated.
    std::shared_ptr<LaunchProfile> launchProfile() const;
    Component::Ptr componentAt(int row) const;
    Component::Ptr findComponent(const QString &uid) const;
    // The cached version of that component; empty when there is none.
    QString versionOfComponent(const QString &uid) const;

    // Adds at the end or at a row; refused (false, with a warning) for an empty uid or one
    // already listed.
    bool pushComponent(const Component::Ptr &component);
    bool placeComponent(int row, const Component::Ptr &component);
    // Removes the component and its files (the patch, a jar mod's jar). Refused for an important
    // component, a row outside the list, or when a file cannot be deleted.
    bool removeComponentAt(int row);
    bool removeComponentByUid(const QString &uid);
    bool customizeComponent(int row);
    bool revertComponent(int row);
    // Swaps with the neighbour; nothing happens at either end or outside the list.
    void shiftComponent(int row, MoveDirection direction);

    // Copies version files into "patches" and adds them; false when any could not be added.
    bool importComponentFiles(const QStringList &paths);
    bool createEmptyComponent(const QString &uid, const QString &name);
    bool importJarMods(const QStringList &paths);
    bool setCustomMainJar(const QString &path);
    bool importAgents(const QStringList &paths);
    // Sets the version of the component (added when missing). For an important component the
    // components linked to it follow in an online resolution started here.
    bool assignComponentVersion(const QString &uid, const QString &version, bool important);

    // The loaders of the enabled loader components; no value when there is none.
    std::optional<ModPlatform::ModLoaderTypes> installedLoaderFlags() const;
    // The installed loaders and those that load their mods too: Fabric with Quilt, Forge with
    // NeoForge on 1.20.1.
    std::optional<ModPlatform::ModLoaderTypes> compatibleLoaderFlags() const;
    // The installed loaders in list order, then those compatibleLoaderFlags() adds.
    QList<ModPlatform::ModLoaderType> installedLoaderEntries() const;
    // Moves the game component to the newest game version of the metadata (only releases when
    // asked), loading its metadata first. done gets whether the version changed, or why it could
    // not be changed (no game component, the custom patch could not be reverted); it runs from
    // the event loop, never inside this call, and not when context is destroyed first. Returns
    // the running metadata load, or null when none was needed.
    Task::Ptr bumpMinecraftVersion(bool releasesOnly, QObject *context,
                                   std::function<void(const Expected<bool> &)> done);

signals:
    // The game component ("net.minecraft") changed.
    void minecraftChanged();

public slots:
    // Writes the file now, whether the list was read or not (new instances write their first
    // file this way); refused while the file on disk could not be read.
    bool save_internal();
    void updateSucceeded();
    void updateFailed(const QString &reason);
    void disableInteraction(bool disabled);

private:
    friend class ComponentUpdateTask;

    // Changes a resolution makes are saved only when it succeeds; while one of these lives, the
    // profile records changes for the resolution's end instead of scheduling a save.
    class ResolutionEdit {
    public:
        explicit ResolutionEdit(PackProfile &profile) : m_profile(profile) { ++m_profile.m_resolutionEdits; }
        ~ResolutionEdit() { --m_profile.m_resolutionEdits; }
        ResolutionEdit(const ResolutionEdit &) = delete;
        ResolutionEdit &operator=(const ResolutionEdit &) = delete;

    private:
        PackProfile &m_profile;
    };

    QString profilePath() const;
    QString logPrefix() const;
    Expected<void> load();
    void componentChanged(Component *component);
    void connectComponent(const Component::Ptr &component);
    bool isResolving() const;
    // scheduleSave() without looking at resolution edits.
    void requestSave();
    void saveTimerFired();
    // Ends the held resolution: its signals are cut, its changes undone, and it is dropped.
    void dropUpdateTask();
    // What the held resolution left for its end.
    void settleResolution(bool succeeded);
    bool removeComponentFiles(const Component &component);
    bool removeJarModFile(const Library &library);
    // Takes the row out of the list without touching files or saving.
    Component::Ptr takeComponentAt(int row);
    int rowOf(const Component *component) const;
    QString patchesFolder() const;
    // Whether a component with this uid may be added: not empty, not listed. Logs the refusal.
    bool acceptsNewUid(const QString &uid) const;
    // Writes the version file as the patch of its uid and adds a component made from it.
    bool addPatchComponent(const VersionFile::Ptr &file);
    bool importJarFiles(const QStringList &paths, const QString &targetFolder,
                        const std::function<VersionFile::Ptr(const QString &id, const QString &baseName)> &makeFile);
    void continueBump(const Component::Ptr &game, const QString &oldVersion, bool releasesOnly,
                      const std::function<void(const Expected<bool> &)> &done);
    void watchAutoUpdate();

    MinecraftInstance *m_instance; // not owned; owns this profile
    mutable std::shared_ptr<LaunchProfile> m_profileCache;
    QList<Component::Ptr> m_components;
    QMap<QString, Component::Ptr> m_componentIndex;
    bool m_dirty = false;
    QTimer m_saveTimer;
    shared_qobject_ptr<ComponentUpdateTask> m_updateTask;
    bool m_loaded = false;
    // The file on disk could not be read: the next save must not replace it.
    bool m_fileUnreadable = false;
    bool m_interactionDisabled = false;
    int m_resolutionEdits = 0;
    // The running resolution changed the list; saved when it succeeds.
    bool m_resolutionChanged = false;
    // A save came due while a resolution ran; it is made when the resolution ends.
    bool m_saveDeferred = false;
    bool m_watchingAutoUpdate = false;
};
