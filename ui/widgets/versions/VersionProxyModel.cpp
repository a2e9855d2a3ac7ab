/*
 * Presents the sorted and filtered rows of a version list as a table whose cells come from roles
 * of one inner row. setSourceModel() derives the columns and hands the list to the inner filter
 * model; data() then maps a cell to its inner row and picks a role by column. The inner model's
 * change signals are repeated as this model's own. Row numbers are the same in both models, so
 * only a re-sort needs bookkeeping, done with persistent indexes between two slots.
 */
#include "ui/widgets/versions/VersionProxyModel.h"

#include "meta/BaseVersionList.h"
#include "ui/widgets/versions/VersionFilterModel.h"

#include <QDateTime>
#include <QIcon>
#include <QPixmap>
#include <QPixmapCache>

namespace {

struct ColumnTexts {
    const char *header;
    const char *toolTip;
};

// Hands out untranslated literals: QT_TRANSLATE_NOOP only marks them for extraction, and
// headerData() translates them at each call, so a language switch needs no rebuilt table. The
// context must stay VersionProxyModel, because tr() looks them up there.
ColumnTexts versionProxyColumnTexts(VersionProxyModel::Column column)
{
    using Column = VersionProxyModel::Column;
    switch (column) {
    case Column::Version:
        return {QT_TRANSLATE_NOOP("VersionProxyModel", "Version"),
                QT_TRANSLATE_NOOP("VersionProxyModel", "The name of the version.")};
    case Column::Branch:
        return {QT_TRANSLATE_NOOP("VersionProxyModel", "Branch"),
                QT_TRANSLATE_NOOP("VersionProxyModel", "The version's branch")};
    case Column::Type:
        return {QT_TRANSLATE_NOOP("VersionProxyModel", "Type"),
                QT_TRANSLATE_NOOP("VersionProxyModel", "The version's type")};
    case Column::Architecture:
        return {QT_TRANSLATE_NOOP("VersionProxyModel", "Architecture"),
                QT_TRANSLATE_NOOP("VersionProxyModel", "CPU Architecture")};
    case Column::Path:
        return {QT_TRANSLATE_NOOP("VersionProxyModel", "Path"),
                QT_TRANSLATE_NOOP("VersionProxyModel", "Filesystem path to this version")};
    case Column::Released:
        return {QT_TRANSLATE_NOOP("VersionProxyModel", "Released"),
                QT_TRANSLATE_NOOP("VersionProxyModel", "Release date of this version")};
    case Column::JavaName:
        return {QT_TRANSLATE_NOOP("VersionProxyModel", "Java Name"),
                QT_TRANSLATE_NOOP("VersionProxyModel", "The alternative name of the Java version")};
    case Column::MajorVersion:
        return {QT_TRANSLATE_NOOP("VersionProxyModel", "Major Version"),
                QT_TRANSLATE_NOOP("VersionProxyModel", "The Java major version")};
    }
    return {"", ""};
}

// Rows without a marker get an empty icon of the marker's size so that all names line up.
QPixmap versionProxyPlaceholder()
{
    const QString key = QStringLiteral("placeholder");
    QPixmap pixmap;
    // The cache may drop the pixmap at any time, so a miss draws it anew.
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

} // namespace

VersionProxyModel::VersionProxyModel(QObject *parent)
    : QAbstractProxyModel(parent), m_filterModel(new VersionFilterModel(this))
{
    m_filterModel->setSortRole(BaseVersionList::SortRole);
    // Sorting is requested once; the inner model's dynamic sorting, on by default in Qt, keeps the
    // order as rows come and change.
    m_filterModel->sort(0, Qt::DescendingOrder);
    connect(m_filterModel, &QAbstractItemModel::dataChanged, this, &VersionProxyModel::sourceDataChanged);
    connect(m_filterModel, &QAbstractItemModel::rowsAboutToBeInserted, this,
            &VersionProxyModel::sourceRowsAboutToBeInserted);
    connect(m_filterModel, &QAbstractItemModel::rowsInserted, this, &VersionProxyModel::sourceRowsInserted);
    connect(m_filterModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &VersionProxyModel::sourceRowsAboutToBeRemoved);
    connect(m_filterModel, &QAbstractItemModel::rowsRemoved, this, &VersionProxyModel::sourceRowsRemoved);
    connect(m_filterModel, &QAbstractItemModel::modelAboutToBeReset, this, &VersionProxyModel::sourceAboutToBeReset);
    connect(m_filterModel, &QAbstractItemModel::modelReset, this, &VersionProxyModel::sourceReset);
    // The inner model re-sorts with a layout change when the list's sort keys change; a view's
    // selection must follow its version to the new row.
    connect(m_filterModel, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &VersionProxyModel::sourceLayoutAboutToBeChanged);
    connect(m_filterModel, &QAbstractItemModel::layoutChanged, this, &VersionProxyModel::sourceLayoutChanged);
    // The base class gets the inner model as its source, not the list, so sourceModel() and
    // mapToSource() speak of inner rows. The qualified call is needed, as this class's own
    // override accepts only a BaseVersionList.
    QAbstractProxyModel::setSourceModel(m_filterModel);
}

void VersionProxyModel::setSourceModel(QAbstractItemModel *model)
{
    m_columns.clear();
    auto *list = qobject_cast<BaseVersionList *>(model);
    // Anything but a BaseVersionList, null included, leaves a table without rows or columns.
    if (!list) {
        m_roles.clear();
        m_filterModel->setSourceModel(nullptr);
        return;
    }
    m_roles = list->supportedRoles();
    const std::pair<int, Column> order[] = {
        {BaseVersionList::VersionRole, Column::Version},       {BaseVersionList::ArchitectureRole, Column::Architecture},
        {BaseVersionList::PathRole, Column::Path},             {BaseVersionList::JavaNameRole, Column::JavaName},
        {BaseVersionList::JavaMajorRole, Column::MajorVersion}, {BaseVersionList::TimeRole, Column::Released},
        {BaseVersionList::BranchRole, Column::Branch},         {BaseVersionList::TypeRole, Column::Type},
    };
    // The array fixes the column order, the list only which columns exist. A list that supports
    // just the version, time and type roles gets Version, Released and Type as columns 0, 1 and 2.
    for (const auto &[role, column] : order) {
        if (m_roles.contains(role))
            m_columns.append(column);
    }
    if (m_roles.contains(BaseVersionList::RecommendedRole))
        m_hasRecommended = true;
    if (m_roles.contains(BaseVersionList::LatestRole))
        m_hasLatest = true;
    // Comes last: it resets the inner model, the reset is passed on to the views, and they then
    // read the columns and roles set above.
    m_filterModel->setSourceModel(list);
}

QModelIndex VersionProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex VersionProxyModel::parent(const QModelIndex &) const
{
    return {};
}

int VersionProxyModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a row has no children, or views would ask for rows under every version.
    if (parent.isValid() || !m_filterModel->sourceModel())
        return 0;
    return m_filterModel->rowCount();
}

int VersionProxyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QModelIndex VersionProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid())
        return {};
    // Each cell of a row maps to inner column 0, since the proxy's column only decides which role
    // is read.
    return m_filterModel->index(proxyIndex.row(), 0);
}

QModelIndex VersionProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    return index(sourceIndex.row(), 0);
}

QVariant VersionProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    const ColumnTexts texts = versionProxyColumnTexts(m_columns.at(section));
    if (role == Qt::DisplayRole)
        return tr(texts.header);
    if (role == Qt::ToolTipRole)
        return tr(texts.toolTip);
    return {};
}

QVariant VersionProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const Column column = m_columns.at(index.column());
    const QModelIndex inner = mapToSource(index);
    switch (role) {
    case Qt::DisplayRole:
        return cellText(column, inner);
    case Qt::DecorationRole:
        return column == Column::Version ? versionDecoration(inner) : QVariant();
    case Qt::ToolTipRole:
        return toolTip(column, inner);
    default:
        // Roles the list declares pass through untouched, which is how the select widget fetches
        // the BaseVersionRole object; others answer nothing.
        return m_roles.contains(role) ? inner.data(role) : QVariant();
    }
}

QVariant VersionProxyModel::cellText(Column column, const QModelIndex &inner) const
{
    switch (column) {
    case Column::Version: {
        const QString version = inner.data(BaseVersionList::VersionRole).toString();
        // Only the displayed text gets the suffix. VersionRole itself stays bare, so searching and
        // indexOfVersion() still match the plain name.
        if (version == m_currentVersion)
            return tr("%1 (installed)").arg(version);
        return version;
    }
    case Column::Branch:
        return inner.data(BaseVersionList::BranchRole);
    case Column::Type:
        return inner.data(BaseVersionList::TypeRole);
    case Column::Architecture:
        return inner.data(BaseVersionList::ArchitectureRole);
    case Column::Path:
        return inner.data(BaseVersionList::PathRole);
    case Column::Released:
        return inner.data(BaseVersionList::TimeRole).toDateTime().date();
    case Column::JavaName:
        return inner.data(BaseVersionList::JavaNameRole);
    case Column::MajorVersion:
        return inner.data(BaseVersionList::JavaMajorRole);
    }
    return {};
}

QVariant VersionProxyModel::versionDecoration(const QModelIndex &inner) const
{
    // A list without the recommended role gets no icon at all, not even the placeholder.
    // Recommended is tested before latest, so a version that is both gets the star.
    if (!m_hasRecommended)
        return {};
    if (inner.data(BaseVersionList::RecommendedRole).toBool())
        return QIcon::fromTheme(QStringLiteral("star"));
    if (m_hasLatest && inner.data(BaseVersionList::LatestRole).toBool())
        return QIcon::fromTheme(QStringLiteral("bug"));
    return versionProxyPlaceholder();
}

QVariant VersionProxyModel::toolTip(Column column, const QModelIndex &inner) const
{
    if (column == Column::Version && m_hasRecommended) {
        if (inner.data(BaseVersionList::RecommendedRole).toBool())
            return tr("Recommended");
        if (m_hasLatest && inner.data(BaseVersionList::LatestRole).toBool())
            return tr("Latest");
    }
    return inner.data(BaseVersionList::VersionIdRole);
}

void VersionProxyModel::setRoleFilter(int role, Filters::Filter filter)
{
    // One filter per role: a second one for the same role replaces the first, while filters for
    // different roles add up.
    m_filters.insert(role, std::move(filter));
    m_filterModel->refilter();
}

void VersionProxyModel::clearFilters()
{
    m_filters.clear();
    m_search.clear();
    m_filterModel->refilter();
}

void VersionProxyModel::setSearch(const QString &search)
{
    m_search = search;
    m_filterModel->refilter();
}

void VersionProxyModel::setCurrentVersion(const QString &version)
{
    m_currentVersion = version;
}

QModelIndex VersionProxyModel::recommendedIndex() const
{
    const int rows = rowCount();
    int found = 0;
    if (m_roles.contains(BaseVersionList::RecommendedRole)) {
        // There is no early exit, so with marks on rows 2 and 5 the answer is row 5. Without a
        // mark it stays row 0, and in an empty table index() turns that into an invalid index.
        for (int row = 0; row < rows; ++row) {
            if (m_filterModel->index(row, 0).data(BaseVersionList::RecommendedRole).toBool())
                found = row;
        }
    }
    return index(found, 0);
}

QModelIndex VersionProxyModel::indexOfVersion(const QString &version) const
{
    int found = -1;
    // Sees only rows that pass the current search and filters; the last match wins, and no match
    // gives an invalid index.
    for (int row = 0; row < rowCount(); ++row) {
        if (m_filterModel->index(row, 0).data(BaseVersionList::VersionRole).toString() == version)
            found = row;
    }
    return found < 0 ? QModelIndex() : index(found, 0);
}

void VersionProxyModel::sourceDataChanged(const QModelIndex &sourceTopLeft, const QModelIndex &sourceBottomRight)
{
    if (sourceTopLeft.parent() != sourceBottomRight.parent() || m_columns.isEmpty())
        return;
    // Widened to the full row, because each column is derived from the one inner cell. Without
    // columns the right end would be column -1, hence the check above.
    emit dataChanged(index(sourceTopLeft.row(), 0), index(sourceBottomRight.row(), columnCount() - 1));
}

void VersionProxyModel::sourceAboutToBeReset()
{
    beginResetModel();
}

void VersionProxyModel::sourceReset()
{
    endResetModel();
}

void VersionProxyModel::sourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last)
{
    // The numbers pass unchanged because rows match one to one. The begin call has to come from
    // the about-to signal and the end call from the later one, so that views see the old count
    // before and the new count after.
    beginInsertRows(parent, first, last);
}

void VersionProxyModel::sourceRowsInserted(const QModelIndex &, int, int)
{
    endInsertRows();
}

void VersionProxyModel::sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    beginRemoveRows(parent, first, last);
}

void VersionProxyModel::sourceRowsRemoved(const QModelIndex &, int, int)
{
    endRemoveRows();
}

void VersionProxyModel::sourceLayoutAboutToBeChanged()
{
    // Emitted before the list is taken, so that persistent indexes which views create in response
    // are included.
    emit layoutAboutToBeChanged();
    m_layoutProxyIndexes = persistentIndexList();
    m_layoutInnerIndexes.clear();
    m_layoutInnerIndexes.reserve(m_layoutProxyIndexes.size());
    // The inner model keeps these persistent indexes on their versions through the re-sort, while
    // the saved proxy indexes hold bare row numbers.
    for (const QModelIndex &proxyIndex : std::as_const(m_layoutProxyIndexes))
        m_layoutInnerIndexes.append(QPersistentModelIndex(mapToSource(proxyIndex)));
}

void VersionProxyModel::sourceLayoutChanged()
{
    QModelIndexList moved;
    moved.reserve(m_layoutProxyIndexes.size());
    for (qsizetype i = 0; i < m_layoutProxyIndexes.size(); ++i) {
        const QPersistentModelIndex &inner = m_layoutInnerIndexes.at(i);
        // A selected cell at row 3, column 2 whose version moved to inner row 0 becomes index(0,
        // 2). The column comes from the old proxy index, as the inner one is in column 0; a row
        // that is gone yields an invalid index.
        moved.append(inner.isValid() ? index(inner.row(), m_layoutProxyIndexes.at(i).column()) : QModelIndex());
    }
    // Must precede layoutChanged(), on which views read their persistent indexes again.
    changePersistentIndexList(m_layoutProxyIndexes, moved);
    m_layoutProxyIndexes.clear();
    m_layoutInnerIndexes.clear();
    emit layoutChanged();
}
