#pragma once

#include "core/text/Filters.h"

#include <QAbstractProxyModel>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>

class VersionFilterModel;

// A version list as a table for the version pickers: the columns follow the roles the list
// supports, recommended and latest entries are marked, the installed version reads
// "(installed)", rows come newest first and are narrowed by a search text and role filters.
// Views see only this model; the sorting and filtering happen in an inner VersionFilterModel.
class VersionProxyModel : public QAbstractProxyModel {
    Q_OBJECT

public:
    enum class Column { Version, Branch, Type, Architecture, Path, Released, JavaName, MajorVersion };

    explicit VersionProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

    void setRoleFilter(int role, Filters::Filter filter);
    void clearFilters();
    void setSearch(const QString &search);
    void setCurrentVersion(const QString &version);
    QModelIndex recommendedIndex() const;
    QModelIndex indexOfVersion(const QString &version) const;

    QString search() const { return m_search; }
    const QHash<int, Filters::Filter> &roleFilters() const { return m_filters; }
    QList<Column> columns() const { return m_columns; }

private slots:
    void sourceDataChanged(const QModelIndex &sourceTopLeft, const QModelIndex &sourceBottomRight);
    void sourceAboutToBeReset();
    void sourceReset();
    void sourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void sourceRowsInserted(const QModelIndex &parent, int first, int last);
    void sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex &parent, int first, int last);
    void sourceLayoutAboutToBeChanged();
    void sourceLayoutChanged();

private:
    QVariant cellText(Column column, const QModelIndex &inner) const;
    QVariant versionDecoration(const QModelIndex &inner) const;
    QVariant toolTip(Column column, const QModelIndex &inner) const;

    QList<Column> m_columns;
    QHash<int, Filters::Filter> m_filters;
    QString m_search;
    QList<int> m_roles;
    VersionFilterModel *m_filterModel; // owned: our child
    bool m_hasRecommended = false;
    bool m_hasLatest = false;
    QString m_currentVersion;
    // Across a re-sort of the inner model: the views' indexes and the inner rows they stood on.
    QModelIndexList m_layoutProxyIndexes;
    QList<QPersistentModelIndex> m_layoutInnerIndexes;
};
