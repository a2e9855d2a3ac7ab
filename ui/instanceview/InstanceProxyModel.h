#pragma once

#include <QCollator>
#include <QSortFilterProxyModel>

class IconList;

// What the instance grid shows of the instance list: the instances group by group (ungrouped
// first, then the groups in locale order) and, within a group, in the order of the global
// setting "InstSortMode"; the decoration role carries the icon itself instead of its key.
// Filters nothing. Sort it once on column 0 ascending; invalidate it after the setting changed.
class InstanceProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    // icons: turns icon keys into icons (not owned; outlives the proxy). The names are compared
    // in the default locale of the moment.
    explicit InstanceProxyModel(IconList *icons, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    // The order of two instances of the same group.
    bool orderWithinGroup(const QModelIndex &left, const QModelIndex &right) const;

private:
    IconList *m_icons; // not owned
    // Digit runs by value ("Pack 9" before "Pack 10"), case ignored.
    QCollator m_nameCollator;
};
