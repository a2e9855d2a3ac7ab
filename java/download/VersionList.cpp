/*
 * Presents the runtimes of one metadata version as the rows of a Qt model. The rows are built in
 * the constructor and again after each successful load started through createLoadTask, by reading
 * the version's JSON, keeping this platform's entries and sorting them. Changes to m_runtimes
 * happen inside a model reset, so views do not keep indexes to old rows.
 */
#include "java/download/VersionList.h"

#include "java/JavaCommon.h"
#include "platform/JavaPlatform.h"

#include <QDebug>
#include <QSysInfo>

#include <algorithm>

namespace Java {

VersionList::VersionList(Meta::Version::Ptr version, QObject *parent)
    : BaseVersionList(parent), m_version(std::move(version))
{
    // Fills the list at once when the version is already loaded; otherwise it stays empty until a
    // load succeeds.
    rebuildForPlatform();
}

Task::Ptr VersionList::createLoadTask(bool force)
{
    if (!m_version)
        return {};
    // The same running load may be handed out more than once, so the connection is a unique one;
    // otherwise a single success would rebuild the list several times.
    const Task::Ptr task = m_version->makeLoadTask(Meta::NetworkMode::Online, force);
    // On success, not on the end: a view following the same load's success must find the runtimes
    // in place already, and this connection comes before the view's.
    connect(task.get(), &Task::succeeded, this, &VersionList::rebuildForPlatform, Qt::UniqueConnection);
    return task;
}

bool VersionList::isReady() const
{
    return m_version && m_version->isLoaded() && m_version->loadedAndCurrent();
}

BaseVersion::Ptr VersionList::versionAt(int row) const
{
    // The row must be in range: unlike data, this does no check of its own.
    return m_runtimes.at(row);
}

int VersionList::versionCount() const
{
    return int(m_runtimes.size());
}

QList<int> VersionList::supportedRoles() const
{
    return {BaseVersionRole, VersionIdRole, VersionRole, RecommendedRole, JavaNameRole, TypeRole, TimeRole};
}

void VersionList::sortList()
{
    beginResetModel();
    sortEntries();
    endResetModel();
}

// Greater entries first; those the order cannot tell apart keep their place.
void VersionList::sortEntries()
{
    // The comparison must stay strict, as std::stable_sort requires; a "greater or equal" here
    // would break it.
    std::stable_sort(m_runtimes.begin(), m_runtimes.end(),
                     [](const Metadata::Ptr &a, const Metadata::Ptr &b) { return *a > *b; });
}

void VersionList::rebuildForPlatform()
{
    // Returns before the reset begins, so the present rows stay as they are.
    if (!m_version || !m_version->isLoaded())
        return;
    const QString platform = JavaCommon::javaRuntimePlatformName();
    beginResetModel();
    // Cleared before reading, so runtimes that cannot be read leave an empty list and not the old
    // rows.
    m_runtimes.clear();
    const auto runtimes = Metadata::fromJsonList(m_version->data()->runtimes);
    if (!runtimes)
        qWarning() << "The Java runtimes of" << m_version->versionId() << "cannot be read:" << runtimes.error();
    if (!runtimes || runtimes->isEmpty()) {
        qWarning() << "No Java versions found for your operating system:" << JavaPlatform::systemName()
                   << QSysInfo::currentCpuArchitecture();
    } else {
        for (const Metadata::Ptr &runtime : *runtimes) {
            if (runtime->runtimeOS == platform)
                m_runtimes.append(runtime);
        }
        sortEntries();
    }
    endResetModel();
}

QVariant VersionList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= versionCount())
        return {};
    const Metadata::Ptr &runtime = m_runtimes.at(index.row());
    switch (role) {
    case BaseVersionRole:
        // Converted to the base pointer first, because a QVariant keeps the exact type and one
        // holding Metadata::Ptr would be of another type.
        return QVariant::fromValue(BaseVersion::Ptr(runtime));
    case VersionRole:
    case VersionIdRole:
        return runtime->version.text;
    case RecommendedRole:
        return false;
    case TypeRole:
        return runtime->packageType;
    case JavaNameRole:
        return runtime->name;
    case JavaMajorRole:
        return javaMajorText(runtime->version.text);
    case SortRole:
        // Row 0 gives 0 and row 3 gives -3, so sorting by this role in descending order gives the
        // list's own order.
        return -index.row();
    case TimeRole:
        return runtime->releaseTime;
    default:
        return {};
    }
}

} // namespace Java
