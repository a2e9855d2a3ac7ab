#pragma once

#include "core/Expected.h"
#include "core/QObjectPtr.h"
#include "core/tasks/Task.h"
#include "meta/Require.h"
#include "meta/Version.h"
#include "meta/versionfile/ProblemProvider.h"
#include "meta/versionfile/VersionFile.h"
#include "minecraft/profile/UpdateAction.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class PackProfile;

// One entry of an instance's component list: the game, a mod loader, a library, a jar mod, an
// agent or a custom patch. It keeps the version wanted, three user-facing flags and what its
// version file said last (name, version, requirements, conflicts, volatile flag), which the
// pack profile file stores. Its version file comes from a custom patch in the instance's
// "patches" folder (the component is then custom) or from the component metadata.
// GUI thread only.
class Component : public QObject, public ProblemProvider {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<Component>;

    // What a version change touches, so that a failed resolution can put it back.
    struct VersionState {
        QString version;
        QString cachedName;
        QString cachedVersion;
        Meta::RequireSet cachedRequires;
        Meta::RequireSet cachedConflicts;
        bool cachedVolatile = false;
        Meta::Version::Ptr metaVersion;
        VersionFile::Ptr customFile;
        bool loaded = false;
    };

    Component(PackProfile *parent, const QString &uid);
    // A custom component made from a version file just written to its patch path: loaded, with
    // the file's name and version cached.
    Component(PackProfile *parent, const QString &uid, const VersionFile::Ptr &file);
    ~Component() override;

    const QString &uid() const { return m_uid; }
    PackProfile *packProfile() const;

    // cachedName, or the uid when there is none.
    QString name() const;
    // Important and dependency-only components are always enabled.
    bool isEnabled() const { return important || dependencyOnly || !disabled; }
    bool isCustom() const { return bool(m_customFile); }
    bool isRemovable() const { return !important; }
    bool isCustomizable() const;
    // Custom, and the metadata lists the uid.
    bool isRevertible() const;
    bool isLoaded() const { return m_loaded; }
    // The metadata version's file when a metadata version is set (even while it has none), else
    // the custom file. Never starts a load.
    VersionFile::Ptr versionFile() const;
    Meta::Version::Ptr metaVersion() const { return m_metaVersion; }
    // "patches/<uid>.json" in the instance folder. The uid comes from files anyone can hand
    // over, so one that is no valid component id, or would lead out of "patches", is refused.
    Expected<QString> customPatchPath() const;
    // Loaders this one is known not to work with; empty for anything but a known loader.
    QStringList knownConflicts() const;
    QDateTime releaseDateTime() const;

    QList<PatchProblem> problems() const override;
    ProblemSeverity problemSeverity() const override;

    // Returns whether the disabled flag changed.
    bool setActive(bool active);
    void setVersion(const QString &newVersion);
    // Writes the metadata version file as the custom patch; false when the component is custom
    // already, has no version file or the write failed (the old file is then untouched).
    bool customize();
    // Deletes the custom patch and goes back to the metadata; true for a component that is not
    // custom.
    bool revert();
    void addProblem(ProblemSeverity severity, const QString &description);
    void resetProblems();
    void refreshCachedData();

    // Asynchronous form of a blocking metadata load: unless the component is loaded, makes sure
    // its metadata version (uid, version) is loaded, then marks it loaded and refreshes the
    // cached data. done runs from the event loop once that is settled, however the load ended,
    // never inside this call and not at all when context is destroyed first. Returns the
    // running load, or null when nothing had to be loaded.
    Task::Ptr loadMetadata(QObject *context, std::function<void()> done);
    // Whether loadMetadata() has nothing to fetch: loaded, or its metadata version is in memory.
    bool hasMetadataAtHand() const;
    // What a finished metadata load leaves: the version (loaded or not) backs the component,
    // which counts as loaded and takes the cached data of its file.
    void applyLoadedMetadata(const Meta::Version::Ptr &version);

    // The resolution settles the source of the version file.
    void setCustomFile(const VersionFile::Ptr &file) { m_customFile = file; }
    void setMetaVersion(const Meta::Version::Ptr &version) { m_metaVersion = version; }
    void setLoaded(bool loaded) { m_loaded = loaded; }

    VersionState versionState() const;
    void restoreVersionState(const VersionState &state);

    // Same uids with the same "equals" and "suggests" in both.
    static bool requireSetsEqual(const Meta::RequireSet &left, const Meta::RequireSet &right);

    // The fields the pack profile file keeps. The uid never changes.
    QString version; // for a custom component: the version it reverts to
    bool dependencyOnly = false;
    bool important = false;
    bool disabled = false;
    QString cachedName;
    QString cachedVersion;
    Meta::RequireSet cachedRequires;
    Meta::RequireSet cachedConflicts;
    bool cachedVolatile = false;

    UpdateAction updateAction;

signals:
    void dataChanged();

private:
    // The metadata version of (uid, version) when it is already in memory with its file, else
    // null; never starts a load.
    Meta::Version::Ptr loadedMetaVersion(const QString &versionId) const;

    QPointer<PackProfile> m_parent;
    QString m_uid;
    Meta::Version::Ptr m_metaVersion;
    VersionFile::Ptr m_customFile;
    bool m_loaded = false;
    QList<PatchProblem> m_problems;
    ProblemSeverity m_problemSeverity = ProblemSeverity::None;
};
