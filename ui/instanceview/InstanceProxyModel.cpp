/*
 * Sorts instances by group name and then by the chosen mode, and swaps icon keys for icons on the
 * way to the view. The comparison reads group names and instance objects through the source
 * model's roles; equal groups, by text or by locale, are passed on to the order within a group.
 */
#include "ui/instanceview/InstanceProxyModel.h"

#include "core/AppServices.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "ui/icons/IconList.h"

#include <QIcon>

InstanceProxyModel::InstanceProxyModel(IconList *icons, QObject *parent)
    : QSortFilterProxyModel(parent), m_icons(icons), m_nameCollator(QLocale())
{
    // Compares digit runs as numbers: 9 comes before 10, where a plain text comparison would put
    // the "1" first.
    m_nameCollator.setNumericMode(true);
    m_nameCollator.setCaseSensitivity(Qt::CaseInsensitive);
}

QVariant InstanceProxyModel::data(const QModelIndex &index, int role) const
{
    const QVariant value = QSortFilterProxyModel::data(index, role);
    // Other roles pass through unchanged, as does the plain key when there is no icon list.
    if (role != Qt::DecorationRole || !index.isValid() || !m_icons)
        return value;
    return m_icons->iconFor(value.toString());
}

bool InstanceProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QString leftGroup = left.data(InstanceList::GroupNameRole).toString();
    const QString rightGroup = right.data(InstanceList::GroupNameRole).toString();
    if (leftGroup == rightGroup)
        return orderWithinGroup(left, right);
    // The empty name (no group) compares before any other, as the view's group headers do.
    const int order = QString::localeAwareCompare(leftGroup, rightGroup);
    // Different names can still compare as equal in the locale; their instances are then ordered
    // as if they shared a group.
    if (order != 0)
        return order < 0;
    return orderWithinGroup(left, right);
}

bool InstanceProxyModel::orderWithinGroup(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *leftInstance = left.data(InstanceList::InstanceObjectRole).value<BaseInstance *>();
    const auto *rightInstance = right.data(InstanceList::InstanceObjectRole).value<BaseInstance *>();
    // Without both objects there is no launch or play time to compare, so the displayed names
    // decide.
    if (!leftInstance || !rightInstance)
        return m_nameCollator.compare(left.data().toString(), right.data().toString()) < 0;

    // Read on every comparison: a sort after the settings dialog closed takes the new mode.
    const QString mode = AppServices::stringSetting(QStringLiteral("InstSortMode"));
    if (mode == QLatin1String("LastLaunch"))
        return leftInstance->lastLaunchStamp() > rightInstance->lastLaunchStamp();
    if (mode == QLatin1String("Playtime")) {
        const qint64 leftTime = leftInstance->playTimeTotal();
        const qint64 rightTime = rightInstance->playTimeTotal();
        // Longer play time comes first: 300 goes before 120. Equal times fall through to the
        // names, as does any other mode.
        if (leftTime != rightTime)
            return leftTime > rightTime;
    }
    return m_nameCollator.compare(leftInstance->instanceName(), rightInstance->instanceName()) < 0;
}
