/*
 * Serves the detected Java installations as a model and runs one detection at a time.
 * createLoadTask moves the status to Loading and starts a task that later calls updateListData,
 * which swaps in the new entries, sorts them, sets Loaded and drops the task. Until then the old
 * entries stay visible.
 */
#include "java/JavaInstallList.h"

#include "java/JavaInstall.h"

#include <algorithm>

JavaInstallList::JavaInstallList(QObject *parent, bool onlyManaged)
    : BaseVersionList(parent), m_onlyManaged(onlyManaged)
{
}

Task::Ptr JavaInstallList::createLoadTask(bool force)
{
    Q_UNUSED(force)
    if (m_status != Status::Loading) {
        // Set before the start, so a detection that ends inside start() leaves Loaded standing;
        // the return below then gives an empty pointer.
        m_status = Status::Loading;
        m_loadTask = makeShared<JavaListLoadTask>(this, m_onlyManaged);
        m_loadTask->start();
    }
    return m_status == Status::Loading ? Task::Ptr(m_loadTask) : Task::Ptr();
}

bool JavaInstallList::isReady() const
{
    return m_status == Status::Loaded;
}

BaseVersion::Ptr JavaInstallList::versionAt(int row) const
{
    // The row must be from 0 to versionCount() - 1.
    return m_versions.at(row);
}

int JavaInstallList::versionCount() const
{
    return int(m_versions.size());
}

QList<int> JavaInstallList::supportedRoles() const
{
    return {BaseVersionRole, VersionIdRole, VersionRole, RecommendedRole, PathRole, ArchitectureRole};
}

void JavaInstallList::sortList()
{
    beginResetModel();
    sortEntries();
    endResetModel();
}

// Ascending in the installation order; entries that order cannot tell apart keep their place.
void JavaInstallList::sortEntries()
{
    std::stable_sort(m_versions.begin(), m_versions.end(),
                     [](const BaseVersion::Ptr &a, const BaseVersion::Ptr &b) { return a->lessThan(*b); });
}

QVariant JavaInstallList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= versionCount())
        return {};
    const auto install = std::dynamic_pointer_cast<JavaInstall>(m_versions.at(index.row()));
    switch (role) {
    case BaseVersionRole:
    case VersionRole:
    case VersionIdRole:
        return BaseVersionList::data(index, role);
    case RecommendedRole:
        return false;
    case PathRole:
        return install ? install->path : QVariant();
    case ArchitectureRole:
        return install ? install->arch : QVariant();
    case SortRole:
        // Falls as the row grows (0, -1, -2), so a view sorting by this role in descending order
        // keeps the list's own order.
        return -index.row();
    default:
        return {};
    }
}

void JavaInstallList::updateListData(QList<BaseVersion::Ptr> versions)
{
    beginResetModel();
    m_versions = std::move(versions);
    // Sorted within the same reset; sortList() would open a second one inside it.
    sortEntries();
    endResetModel();
    m_status = Status::Loaded;
    m_loadTask.reset();
}
