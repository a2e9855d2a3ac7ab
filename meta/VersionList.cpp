/*
 * Keeps the versions of one package as model rows beside a lookup by id and a recommended version.
 * A parsed list gets its rows through replaceVersions(), and mergeList() folds it into the live
 * list, updating known versions in place and appending the others through appendVersion(), which
 * keeps rows and lookup in step. Once something listens to dataChanged, every version is given a
 * pointer to the list and its row number, and its changes return through versionChanged().
 */
#include "meta/VersionList.h"

#include "core/tasks/SequentialTask.h"
#include "meta/Index.h"
#include "meta/JsonFormat.h"
#include "meta/OnDemandFormat.h"

#include <QDateTime>
#include <QDebug>
#include <QMetaMethod>
#include <QThread>

#include <algorithm>

namespace Meta {

namespace {

const QString releaseType = QStringLiteral("release");
const QString gameUid = QStringLiteral("net.minecraft");

// The probe carries a uid alone, which is enough because the set orders by uid. A requirement on
// that uid whose equals is empty or different does not count.
bool requiresExactly(const Version::Ptr &version, const QString &uid, const QString &equals)
{
    const RequireSet &requirements = version->requiredSet();
    const auto it = requirements.find(Require{uid, {}, {}});
    return it != requirements.end() && it->equals == equals;
}

} // namespace

VersionList::VersionList(const QString &uid)
    : m_uid(uid),
      m_supportedRoles{BaseVersionRole, VersionRole,  VersionIdRole,   ParentGameVersionRole,
                       TypeRole,        UidRole,      TimeRole,        RequiresRole,
                       SortRole,        RecommendedRole, LatestRole,   MetaVersionRole}
{
    setObjectName(QStringLiteral("Version list: ") + uid);
}

VersionList::~VersionList()
{
    // Callers may keep versions beyond the list; they must not tell a list that is gone.
    for (const Version::Ptr &version : std::as_const(m_versions)) {
        // A version has room for one watcher, so one that another list has claimed since is left
        // alone.
        if (version->m_watcher == this)
            version->m_watcher = nullptr;
    }
}

void VersionList::setName(const QString &name)
{
    m_name = name;
    emit nameChanged(name);
}

Task::Ptr VersionList::createLoadTask(bool force)
{
    //: This is for the task name that loads the meta index.
    auto task = makeShared<SequentialTask>(tr("Load meta for %1").arg(m_uid));
    // m_index is a QPointer and reads as null once the index is destroyed; the list then loads
    // alone.
    if (m_index)
        task->queueSubtask(m_index->makeLoadTask(NetworkMode::Online, force));
    task->queueSubtask(makeLoadTask(NetworkMode::Online, force));
    return task;
}

bool VersionList::isReady() const
{
    return loadedAndCurrent();
}

// The row must be within 0 and versionCount() - 1; unlike data(), this does not check it.
BaseVersion::Ptr VersionList::versionAt(int row) const
{
    return m_versions.at(row);
}

void VersionList::sortList()
{
    beginResetModel();
    // The sort is stable, so versions that lessThan() does not tell apart keep their order. The
    // lookup holds versions and not rows, so it stays valid.
    std::stable_sort(m_versions.begin(), m_versions.end(),
                     [](const Version::Ptr &left, const Version::Ptr &right) { return left->lessThan(*right); });
    // The rows moved: each version's changes must name its new row.
    if (m_watching)
        watchEveryVersion();
    endResetModel();
}

bool VersionList::hasVersion(const QString &id) const
{
    return lookup().contains(id);
}

Version::Ptr VersionList::version(const QString &id)
{
    const auto &byId = lookup();
    if (const auto it = byId.constFind(id); it != byId.constEnd())
        return *it;
    // The new version knows only its uid and id. A later mergeList() fills in this same object, so
    // the caller's pointer sees the data arrive.
    auto version = std::make_shared<Version>(m_uid, id);
    const int row = int(m_versions.size());
    // The row is announced before it exists, as the model protocol asks: with 5 versions held, row
    // 5 is announced and then appended.
    beginInsertRows(QModelIndex(), row, row);
    appendVersion(version);
    endInsertRows();
    return version;
}

Task::Ptr VersionList::loadIfNeeded(QObject *context, std::function<void()> done)
{
    if (isReady()) {
        QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
        return {};
    }
    const Task::Ptr task = createLoadTask(false);
    startThenContinue(task, context, std::move(done));
    return task;
}

// Gives the first match in row order, not the newest. Only the version's own flag counts here, not
// the ids from addExtraRecommended().
Version::Ptr VersionList::recommendedRequiring(const QString &uid, const QString &version) const
{
    for (const auto &candidate : m_versions) {
        if (candidate->isRecommended() && requiresExactly(candidate, uid, version))
            return candidate;
    }
    return {};
}

// Runs betterOf() over the matches, so a release is preferred to a later version of another type.
// Null when nothing matches.
Version::Ptr VersionList::newestRequiring(const QString &uid, const QString &version) const
{
    Version::Ptr best;
    for (const auto &candidate : m_versions) {
        if (requiresExactly(candidate, uid, version))
            best = betterOf(best, candidate);
    }
    return best;
}

// Compares by time alone, whatever the type, unless onlyRelease filters first. Of two versions
// with the same time the later row wins; null when none qualifies.
Version::Ptr VersionList::newestVersion(bool onlyRelease) const
{
    Version::Ptr best;
    for (const auto &candidate : m_versions) {
        if (onlyRelease && candidate->type() != releaseType)
            continue;
        if (!best || candidate->rawTime() >= best->rawTime())
            best = candidate;
    }
    return best;
}

void VersionList::replaceVersions(const QList<Version::Ptr> &versions)
{
    beginResetModel();
    m_versions = versions;
    std::stable_sort(m_versions.begin(), m_versions.end(),
                     [](const Version::Ptr &left, const Version::Ptr &right) {
                         return left->rawTime() > right->rawTime();
                     });
    // The old entries name versions of the former rows. With the flag down, lookup() builds the
    // hash anew from the current rows when it is next asked.
    m_lookup.clear();
    m_lookupBuilt = false;
    m_recommended.reset();
    // The rows are newest first by now, so the first release met is the newest one. Without any
    // release there is no recommended version.
    for (const Version::Ptr &version : std::as_const(m_versions)) {
        if (version->type() == releaseType) {
            m_recommended = version;
            break;
        }
    }
    endResetModel();
}

// Rows that other does not have are kept, so a merge never shrinks the list.
void VersionList::mergeList(const Ptr &other)
{
    if (m_name != other->m_name)
        setName(other->m_name);
    // A list document carries no checksum of its own; keep what the index gave.
    takeExpectedSha256(*other);

    beginResetModel();
    if (other->m_versions.isEmpty())
        qWarning() << "Empty list loaded ...";
    // A first load takes every version: room for them all at once, not growth step by step.
    if (m_versions.isEmpty()) {
        m_versions.reserve(other->m_versions.size());
        m_lookup.reserve(other->m_versions.size());
    }
    // The loop reads m_lookup directly, so it must be built by now; otherwise known versions would
    // not be found and would be appended a second time.
    lookup();
    for (const auto &incoming : std::as_const(other->m_versions)) {
        Version::Ptr live = incoming;
        if (const auto it = m_lookup.constFind(incoming->version()); it != m_lookup.constEnd()) {
            live = *it;
            live->mergeFrom(incoming);
        } else {
            appendVersion(incoming);
        }
        // The comparison takes live and not incoming, so that m_recommended points at the object
        // in this list and not at a copy that goes away with other.
        m_recommended = betterOf(m_recommended, live);
    }
    endResetModel();
}

QStringList VersionList::mirrorPathParts() const
{
    return {m_uid, QStringLiteral("index.json")};
}

Expected<void> VersionList::checkMirrorNames() const
{
    return checkNamePart(m_uid);
}

Expected<std::shared_ptr<BaseEntity>> VersionList::parseDocument(const QJsonObject &object, QThread *home)
{
    if (auto format = checkFormatVersion(object, true); !format)
        return Unexpected(format.error());
    auto parsed = parseVersionListJson(object);
    if (!parsed)
        return Unexpected(parsed.error());
    const Ptr &list = *parsed;
    // A QObject can be pushed to another thread only from the one it lives in, so the move is made
    // here, before the list is handed on.
    list->moveToThread(home);
    return std::shared_ptr<BaseEntity>(list);
}

std::shared_ptr<BaseEntity> VersionList::readDocument(const QByteArray &bytes)
{
    return readVersionListOnDemand(bytes);
}

void VersionList::mergeParsed(const std::shared_ptr<BaseEntity> &parsed)
{
    mergeList(std::static_pointer_cast<VersionList>(parsed));
}

QVariant VersionList::data(const QModelIndex &index, int role) const
{
    // The model is flat: an index with a parent has no data, and neither has a row beyond the end.
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= m_versions.size())
        return {};
    const Version::Ptr &version = m_versions.at(index.row());
    switch (role) {
    case BaseVersionRole:
        return QVariant::fromValue(BaseVersion::Ptr(version));
    case VersionRole:
    case VersionIdRole:
        return version->version();
    case ParentGameVersionRole: {
        // A version that asks nothing of the game gives an invalid QVariant, which differs from
        // the empty string of a requirement without an exact version.
        const auto it = version->requiredSet().find(Require{gameUid, {}, {}});
        return it != version->requiredSet().end() ? QVariant(it->equals) : QVariant();
    }
    case RecommendedRole:
        return version->isRecommended() || m_extraRecommended.contains(version->version());
    case TypeRole:
        return version->type();
    case JavaMajorRole:
        return javaMajorText(version->version());
    case SortRole:
        return version->rawTime();
    case UidRole:
        return version->uid();
    case TimeRole:
        // The time is kept in seconds and Qt takes milliseconds: 1000 becomes 1000000, which is
        // 00:16:40 UTC on the first day of the epoch.
        return QDateTime::fromMSecsSinceEpoch(version->rawTime() * 1000, Qt::UTC);
    case RequiresRole:
        return QVariant::fromValue(version->requiredSet());
    case MetaVersionRole:
        return QVariant::fromValue(version);
    default:
        return {};
    }
}

QHash<int, QByteArray> VersionList::roleNames() const
{
    QHash<int, QByteArray> names = BaseVersionList::roleNames();
    names.insert(UidRole, "uid");
    names.insert(TimeRole, "time");
    names.insert(SortRole, "sort");
    names.insert(RequiresRole, "requires");
    return names;
}

// Null stands for "none yet", so a search can start from an empty pointer.
Version::Ptr VersionList::betterOf(const Version::Ptr &current, const Version::Ptr &candidate)
{
    if (!current)
        return candidate;
    if (!candidate)
        return current;
    if (current->type() == candidate->type())
        return current->rawTime() > candidate->rawTime() ? current : candidate;
    // Times play no part between different types: a release of time 100 beats a snapshot of time
    // 200. If neither is a release, the candidate is taken, so the order of the calls decides.
    return current->type() == releaseType ? current : candidate;
}

// Qt calls this for each new connection. m_watching is never lowered again, so watching goes on
// after the last listener has left.
void VersionList::connectNotify(const QMetaMethod &signal)
{
    BaseVersionList::connectNotify(signal);
    if (m_watching || signal != QMetaMethod::fromSignal(&QAbstractItemModel::dataChanged))
        return;
    m_watching = true;
    watchEveryVersion();
}

void VersionList::watchEveryVersion()
{
    for (int row = 0; row < m_versions.size(); ++row)
        watchVersion(row, m_versions.at(row));
}

// Replaces an earlier watcher, so the list that claimed a version last hears of its changes.
void VersionList::watchVersion(int row, const Version::Ptr &version)
{
    version->m_watcher = this;
    version->m_row = row;
}

void VersionList::versionChanged(int row, Version::Change change)
{
    const QModelIndex changed = index(row);
    switch (change) {
    case Version::Change::Type:
        emit dataChanged(changed, changed, {TypeRole});
        break;
    case Version::Change::Time:
        // Both roles are computed from rawTime(), so views sorted by SortRole must hear of it too.
        emit dataChanged(changed, changed, {TimeRole, SortRole});
        break;
    case Version::Change::Requires:
        emit dataChanged(changed, changed, {RequiresRole});
        break;
    }
}

const QHash<QString, Version::Ptr> &VersionList::lookup() const
{
    // The flag starts out true because a new list and its hash are both empty; replaceVersions()
    // is what lowers it.
    if (!m_lookupBuilt) {
        m_lookup.reserve(m_versions.size());
        // Of two rows with one id the later one is found, as when rows are added one by one.
        for (const Version::Ptr &version : m_versions)
            m_lookup.insert(version->version(), version);
        m_lookupBuilt = true;
    }
    return m_lookup;
}

void VersionList::appendVersion(const Version::Ptr &version)
{
    // Brings the hash up to date with the rows so far, so that the insert completes it and does
    // not leave it with a single entry.
    lookup();
    m_lookup.insert(version->version(), version);
    // This comes before the append, while the size is still the row the version is about to get.
    if (m_watching)
        watchVersion(int(m_versions.size()), version);
    m_versions.append(version);
}

} // namespace Meta
