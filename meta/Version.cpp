/*
 * Holds what is known of one version and folds freshly parsed copies into the live object. A
 * document is turned into a separate Version by readDocument() or parseDocument(), and
 * mergeParsed() then carries its fields and version file over to the version that callers hold.
 * Type, time and requirement setters report through changed(), which does nothing until a list has
 * made itself the watcher. Requirement sets are shared and immutable, with a null pointer standing
 * for the empty set.
 */
#include "meta/Version.h"

#include "meta/Index.h"
#include "meta/JsonFormat.h"
#include "meta/VersionList.h"
#include "meta/VersionOnDemand.h"

#include <utility>

namespace Meta {

Version::Version(const QString &uid, const QString &version) : m_uid(uid), m_version(version) {}

Version::~Version() = default;

namespace {

// The accessors return references, so a null set needs a lasting empty one to refer to; a
// temporary would dangle.
const RequireSet &noRequirements()
{
    static const RequireSet none;
    return none;
}

std::shared_ptr<const RequireSet> sharedOrNone(RequireSet requirements)
{
    return requirements.empty() ? nullptr : std::make_shared<const RequireSet>(std::move(requirements));
}

} // namespace

const RequireSet &Version::requiredSet() const
{
    return m_requires ? *m_requires : noRequirements();
}

const RequireSet &Version::conflictSet() const
{
    return m_conflicts ? *m_conflicts : noRequirements();
}

QString Version::displayName() const
{
    return m_data ? m_data->name : m_uid;
}

QStringList Version::mirrorPathParts() const
{
    return {m_uid, m_version + QStringLiteral(".json")};
}

// Checks the two parts that mirrorPathParts() is built from, uid first, and returns the first
// failure.
Expected<void> Version::checkMirrorNames() const
{
    if (auto uid = checkNamePart(m_uid); !uid)
        return uid;
    // "index" would name the version list's own mirror file and cache entry, so loading such a
    // version would replace, or remove, the list's document.
    if (m_version == QLatin1String("index"))
        return Unexpected(BaseEntity::tr("\"%1\" cannot name a metadata file").arg(m_version));
    return checkNamePart(m_version);
}

// A version is no QObject: there is no thread to hand it to.
Expected<std::shared_ptr<BaseEntity>> Version::parseDocument(const QJsonObject &object, QThread *)
{
    if (auto format = checkFormatVersion(object, true); !format)
        return Unexpected(format.error());
    auto parsed = parseVersionJson(object);
    if (!parsed)
        return Unexpected(parsed.error());
    return std::shared_ptr<BaseEntity>(*parsed);
}

std::shared_ptr<BaseEntity> Version::readDocument(const QByteArray &bytes)
{
    return readVersionOnDemand(bytes);
}

// The cast is unchecked: parsed must come from this class's own parser or reader.
void Version::mergeParsed(const std::shared_ptr<BaseEntity> &parsed)
{
    const auto other = std::static_pointer_cast<Version>(parsed);
    mergeFrom(other);
    // A copy without a version file leaves the one already attached in place.
    if (other->m_data)
        m_data = other->m_data;
}

void Version::setType(const QString &type)
{
    m_type = type;
    changed(Change::Type);
}

void Version::setTime(qint64 seconds)
{
    m_time = seconds;
    changed(Change::Time);
}

void Version::setRequires(RequireSet requirements, RequireSet conflicts)
{
    setSharedRequires(sharedOrNone(std::move(requirements)), sharedOrNone(std::move(conflicts)));
}

// An empty set is dropped for null, so "asks nothing" has one form however the caller passed it.
void Version::setSharedRequires(std::shared_ptr<const RequireSet> requirements,
                                std::shared_ptr<const RequireSet> conflicts)
{
    m_requires = requirements && !requirements->empty() ? std::move(requirements) : nullptr;
    m_conflicts = conflicts && !conflicts->empty() ? std::move(conflicts) : nullptr;
    changed(Change::Requires);
}

void Version::mergeFrom(const Ptr &other)
{
    if (other->m_carriesRecommendation)
        m_recommended = other->m_recommended;
    if (m_type != other->m_type) {
        m_type = other->m_type;
        changed(Change::Type);
    }
    if (m_time != other->m_time) {
        m_time = other->m_time;
        changed(Change::Time);
    }
    // Requirement sets compare by uid alone: a new version asked of the same component does not
    // count as a change.
    if (m_requires != other->m_requires && requiredSet() != other->requiredSet())
        m_requires = other->m_requires;
    // Comparing the pointers first spares the comparison of contents when both versions share one
    // set, or both have none.
    if (m_conflicts != other->m_conflicts && conflictSet() != other->conflictSet())
        m_conflicts = other->m_conflicts;
    m_volatile = other->m_volatile;
    takeExpectedSha256(*other);
}

// m_row means something only while m_watcher is set; the list writes both together in
// watchVersion().
void Version::changed(Change change)
{
    if (m_watcher)
        m_watcher->versionChanged(m_row, change);
}

} // namespace Meta
