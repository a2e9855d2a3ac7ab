#include "ui/pages/modplatform/PackListModel.h"

#include "ui/pages/modplatform/PackLogoCache.h"
#include "ui/pages/modplatform/PackRow.h"

PackListModel::PackListModel(const QString &cacheBase, const QString &platform, QObject *parent)
    : QAbstractListModel(parent), m_logos(new PackLogoCache(cacheBase, platform, this))
{
    connect(m_logos, &PackLogoCache::logoLoaded, this, &PackListModel::logoLoaded);
}

int PackListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_modpacks.size());
}

int PackListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant PackListModel::data(const QModelIndex &index, int role) const
{
    if (const auto answer = PackRow::outside(index, m_modpacks.size()))
        return *answer;
    const ModPlatform::IndexedPack::Ptr &pack = m_modpacks.at(index.row());
    if (const auto answer = PackRow::common(role, pack->name, pack->description))
        return *answer;
    switch (role) {
    case Qt::DecorationRole:
        return m_logos->icon(pack->logoName, pack->logoUrl);
    case Qt::UserRole:
        return QVariant::fromValue(pack);
    default:
        return {};
    }
}

bool PackListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Q_UNUSED(role)
    const int row = index.row();
    if (!index.isValid() || row >= m_modpacks.size() || !value.canConvert<ModPlatform::IndexedPack::Ptr>())
        return false;
    m_modpacks[row] = value.value<ModPlatform::IndexedPack::Ptr>();
    return true;
}

void PackListModel::getLogo(const QString &logo, const QString &logoUrl,
                            const std::function<void(const QString &)> &callback)
{
    m_logos->getLogo(logo, logoUrl, callback);
}

void PackListModel::appendPacks(const QList<ModPlatform::IndexedPack::Ptr> &packs)
{
    if (packs.isEmpty())
        return;
    const int first = int(m_modpacks.size());
    beginInsertRows(QModelIndex(), first, first + int(packs.size()) - 1);
    m_modpacks.append(packs);
    endInsertRows();
}

void PackListModel::clearPacks()
{
    beginResetModel();
    m_modpacks.clear();
    endResetModel();
}

void PackListModel::logoLoaded(const QString &logo)
{
    for (int row = 0; row < m_modpacks.size(); ++row) {
        if (m_modpacks.at(row)->logoName == logo)
            emit dataChanged(index(row), index(row), {Qt::DecorationRole});
    }
}
