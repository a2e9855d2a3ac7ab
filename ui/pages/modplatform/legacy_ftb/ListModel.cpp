#include "ui/pages/modplatform/legacy_ftb/ListModel.h"

#include "core/AppServices.h"
#include "ui/pages/modplatform/PackLogoCache.h"
#include "ui/pages/modplatform/PackRow.h"

#include <QColor>
#include <QUrl>

namespace LegacyFTB {

ListModel::ListModel(QObject *parent)
    : QAbstractListModel(parent), m_logos(new PackLogoCache(QStringLiteral("FTBPacks"), QStringLiteral("FTB"), this))
{
    connect(m_logos, &PackLogoCache::logoLoaded, this, &ListModel::logoLoaded);
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_modpacks.size());
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (const auto answer = PackRow::outside(index, m_modpacks.size()))
        return *answer;
    const Modpack &pack = m_modpacks.at(index.row());
    if (const auto answer = PackRow::common(role, pack.name, pack.description))
        return *answer;
    switch (role) {
    case Qt::DisplayRole:
        return pack.name;
    case Qt::DecorationRole:
        return m_logos->icon(pack.logo, logoUrl(pack.logo));
    case Qt::ForegroundRole:
        if (pack.broken)
            return QColor(255, 0, 50);
        if (pack.bugged)
            return QColor(244, 229, 66);
        return {};
    case Qt::UserRole:
        return QVariant::fromValue(pack);
    default:
        return {};
    }
}

void ListModel::fill(const ModpackList &modpacks)
{
    beginResetModel();
    m_modpacks = modpacks;
    endResetModel();
}

void ListModel::addPack(const Modpack &modpack)
{
    beginResetModel();
    m_modpacks.append(modpack);
    endResetModel();
}

void ListModel::remove(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_modpacks.removeAt(row);
    endRemoveRows();
}

QString ListModel::logoUrl(const QString &logo)
{
    // The logo's name comes from the pack list: it stays one file name under "static/".
    return AppServices::platformServicesInUse().legacyFtbDownloadBase + QStringLiteral("static/") +
           QString::fromLatin1(QUrl::toPercentEncoding(logo));
}

void ListModel::getLogo(const QString &logo, const std::function<void(const QString &)> &callback)
{
    m_logos->getLogo(logo, logoUrl(logo), callback);
}

void ListModel::logoLoaded(const QString &logo)
{
    for (int row = 0; row < m_modpacks.size(); ++row) {
        if (m_modpacks.at(row).logo == logo)
            emit dataChanged(index(row), index(row), {Qt::DecorationRole});
    }
}

} // namespace LegacyFTB
