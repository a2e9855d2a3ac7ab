/*
 * Manages one component of an instance's profile: its uid, its chosen version and the version file
 * behind it, which comes from the meta index or from a custom patch. versionFile prefers the meta
 * version, so customize and revert switch sources by setting one pointer and clearing the other.
 * setVersion and revert clear m_loaded when the index has nothing current, and loadMetadata can
 * then fetch it. The cached fields are copies of the file's values, brought up to date by
 * refreshCachedData, and listeners hear of changes through dataChanged.
 */
#include "minecraft/profile/Component.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "meta/Index.h"
#include "meta/versionfile/VersionFileJson.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/ModLoaderComponents.h"
#include "minecraft/profile/PackProfile.h"
#include "minecraft/profile/ProfileLogging.h"

#include <QDebug>

#include <utility>

Component::Component(PackProfile *parent, const QString &uid) : m_parent(parent), m_uid(uid) {}

Component::Component(PackProfile *parent, const QString &uid, const VersionFile::Ptr &file)
    : m_parent(parent), m_uid(uid), m_customFile(file), m_loaded(true)
{
    if (file) {
        cachedName = file->name;
        cachedVersion = file->version;
    }
}

Component::~Component() = default;

PackProfile *Component::packProfile() const
{
    return m_parent;
}

QString Component::name() const
{
    return cachedName.isEmpty() ? m_uid : cachedName;
}

bool Component::isCustomizable() const
{
    // customize writes this data out as the patch, so it has to be loaded first.
    return m_metaVersion && m_metaVersion->data();
}

bool Component::isRevertible() const
{
    const Meta::Index *index = AppServices::metaIndexInUse();
    return isCustom() && index && index->knowsUid(m_uid);
}

VersionFile::Ptr Component::versionFile() const
{
    if (m_metaVersion)
        return m_metaVersion->data();
    return m_customFile;
}

Expected<QString> Component::customPatchPath() const
{
    // The uid becomes a file name, so it is checked before a path is built from it. A uid
    // "net.example" gives "patches/net.example.json" under the instance root.
    if (!VersionFile::isValidUid(m_uid))
        return Unexpected(tr("The component id \"%1\" cannot name a patch file").arg(m_uid));
    if (!m_parent || !m_parent->instance())
        return Unexpected(tr("The component %1 belongs to no instance").arg(m_uid));
    const QString patches = FS::joinPaths(m_parent->instance()->instanceRoot(), QStringLiteral("patches"));
    return FS::confinedPath(patches, m_uid + QStringLiteral(".json"));
}

QStringList Component::knownConflicts() const
{
    return ModLoaderComponents::table.value(m_uid).knownConflicts;
}

QDateTime Component::releaseDateTime() const
{
    if (m_metaVersion)
        return QDateTime::fromSecsSinceEpoch(m_metaVersion->rawTime(), Qt::UTC);
    if (m_customFile)
        return m_customFile->releaseTime;
    // With no file to ask, the answer is the time of the call and differs from one call to the
    // next.
    return QDateTime::currentDateTime();
}

QList<PatchProblem> Component::problems() const
{
    const VersionFile::Ptr file = versionFile();
    if (!file)
        return {{ProblemSeverity::Error, tr("Patch is not loaded yet.")}};
    return file->problems() + m_problems;
}

ProblemSeverity Component::problemSeverity() const
{
    const VersionFile::Ptr file = versionFile();
    if (!file)
        return ProblemSeverity::Error;
    return std::max(file->problemSeverity(), m_problemSeverity);
}

bool Component::setActive(bool active)
{
    // Important and dependency-only components cannot be switched off: setActive(false) on one
    // that is enabled changes nothing, emits nothing and returns false.
    const bool wanted = (important || dependencyOnly) ? false : !active;
    if (wanted == disabled)
        return false;
    disabled = wanted;
    emit dataChanged();
    return true;
}

Meta::Version::Ptr Component::loadedMetaVersion(const QString &versionId) const
{
    Meta::Index *index = AppServices::metaIndexInUse();
    if (!index)
        return {};
    const Meta::Version::Ptr entry = index->versionList(m_uid)->version(versionId);
    // A result that is not null has data and is current; callers take null to mean that the
    // version must be loaded first.
    return entry->data() && entry->loadedAndCurrent() ? entry : Meta::Version::Ptr();
}

void Component::setVersion(const QString &newVersion)
{
    if (newVersion == version)
        return;
    version = newVersion;
    // A custom component keeps its file; only the version it reverts to changes.
    if (m_loaded && !isCustom()) {
        // Set here because refreshCachedData leaves cachedVersion alone when there is no file. In
        // that case it just drops the old version's requirements and conflicts.
        cachedVersion = newVersion;
        m_metaVersion = loadedMetaVersion(newVersion);
        if (!m_metaVersion)
            m_loaded = false;
        refreshCachedData();
    }
    emit dataChanged();
}

bool Component::customize()
{
    if (isCustom())
        return false;
    const auto path = customPatchPath();
    if (!path) {
        qCWarning(instanceProfileC).noquote() << path.error();
        return false;
    }
    // Fetched while m_metaVersion is still set, as that is where the data comes from.
    const VersionFile::Ptr file = versionFile();
    if (!file || !FS::makeParentFolder(*path))
        return false;
    // The patch is saved before any member changes, so a failed save leaves the component on its
    // meta version.
    if (!VersionFileJson::saveFile(VersionFileJson::write(*file), *path))
        return false;
    m_customFile = file;
    m_metaVersion.reset();
    emit dataChanged();
    return true;
}

bool Component::revert()
{
    if (!isCustom())
        return true;
    // A uid that cannot name a patch file never had one written for it.
    if (const auto path = customPatchPath(); path) {
        // The patch file goes first: if it cannot be removed, the component stays custom and still
        // agrees with the disk.
        if (FS::entryExists(*path) && !FS::removePath(*path))
            return false;
    }
    m_customFile.reset();
    m_metaVersion = loadedMetaVersion(version);
    if (!m_metaVersion)
        m_loaded = false;
    emit dataChanged();
    return true;
}

void Component::addProblem(ProblemSeverity severity, const QString &description)
{
    // The severity only rises until resetProblems; std::max relies on the enum's values growing
    // with severity.
    m_problemSeverity = std::max(m_problemSeverity, severity);
    m_problems.append({severity, description});
    emit dataChanged();
}

void Component::resetProblems()
{
    m_problems.clear();
    m_problemSeverity = ProblemSeverity::None;
    emit dataChanged();
}

bool Component::requireSetsEqual(const Meta::RequireSet &left, const Meta::RequireSet &right)
{
    if (left.size() != right.size())
        return false;
    for (const Meta::Require &require : left) {
        const auto other = right.find(require);
        // The set's own lookup need not take equals and suggests into account, so both are
        // compared here. As the sizes are the same, checking left against right is enough.
        if (other == right.end() || other->equals != require.equals || other->suggests != require.suggests)
            return false;
    }
    return true;
}

void Component::refreshCachedData()
{
    const VersionFile::Ptr file = versionFile();
    if (!file) {
        // Name, version and the volatile flag are kept, so the component can still be shown
        // without its file.
        cachedRequires.clear();
        cachedConflicts.clear();
        emit dataChanged();
        return;
    }
    bool changed = false;
    // Assigns only on a difference, so a refresh that brings the same values emits no signal.
    const auto update = [&changed](auto &field, const auto &value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    update(cachedName, file->name);
    update(cachedVersion, file->version);
    update(cachedVolatile, file->isVolatile);
    if (!requireSetsEqual(cachedRequires, file->requirements)) {
        cachedRequires = file->requirements;
        changed = true;
    }
    if (!requireSetsEqual(cachedConflicts, file->conflicts)) {
        cachedConflicts = file->conflicts;
        changed = true;
    }
    if (changed)
        emit dataChanged();
}

bool Component::hasMetadataAtHand() const
{
    return m_loaded || (m_metaVersion && m_metaVersion->data() && m_metaVersion->loadedAndCurrent());
}

void Component::applyLoadedMetadata(const Meta::Version::Ptr &version)
{
    m_metaVersion = version;
    // Set before the refresh, whose signal may lead listeners to ask for the component's state.
    m_loaded = true;
    refreshCachedData();
}

Task::Ptr Component::loadMetadata(QObject *context, std::function<void()> done)
{
    Meta::Index *index = AppServices::metaIndexInUse();
    if (hasMetadataAtHand() || !index) {
        if (!m_loaded)
            applyLoadedMetadata(m_metaVersion);
        // Queued on the context's event loop and not called directly, so done comes later here as
        // well. The null task tells the caller that there is nothing to wait for.
        QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
        return {};
    }
    // The component may be deleted while the load runs; the pointer is then null, and done is
    // still called.
    const QPointer<Component> self(this);
    return index->loadVersion(m_uid, version, context, [self, done = std::move(done)](const Meta::Version::Ptr &loaded) {
        if (self)
            self->applyLoadedMetadata(loaded);
        done();
    });
}

Component::VersionState Component::versionState() const
{
    // The values must stand in the order VersionState expects. Problems and the disabled flag are
    // not part of the snapshot, so a restore leaves them as they are.
    return {version,       cachedName,    cachedVersion, cachedRequires, cachedConflicts,
            cachedVolatile, m_metaVersion, m_customFile,  m_loaded};
}

void Component::restoreVersionState(const VersionState &state)
{
    // Assigned directly, since setVersion would look the version up again and refresh the cached
    // values over the saved ones.
    version = state.version;
    cachedName = state.cachedName;
    cachedVersion = state.cachedVersion;
    cachedRequires = state.cachedRequires;
    cachedConflicts = state.cachedConflicts;
    cachedVolatile = state.cachedVolatile;
    m_metaVersion = state.metaVersion;
    m_customFile = state.customFile;
    m_loaded = state.loaded;
    emit dataChanged();
}
