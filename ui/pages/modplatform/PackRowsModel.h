#pragma once

#include "ui/pages/modplatform/PackLogoCache.h"
#include "ui/pages/modplatform/PackRow.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <type_traits>

// A list of one catalogue's packs as the pages' item delegate paints them: a Pack per row, kept
// by value or shared (its name and description answer the common roles, the Pack itself
// Qt::UserRole), its logo fetched for the rows shown. The platform says which logo a pack has
// and may answer more roles.
template <typename Pack> class PackRowsModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_modpacks.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 1;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (const auto answer = PackRow::outside(index, m_modpacks.size()))
            return *answer;
        const Pack &pack = m_modpacks.at(index.row());
        const auto &fields = record(pack);
        if (const auto answer = PackRow::common(role, fields.name, fields.description))
            return *answer;
        switch (role) {
        case Qt::DisplayRole:
            return fields.name;
        case Qt::DecorationRole:
            return m_logos->icon(packLogoName(pack), packLogoUrl(pack));
        case Qt::UserRole:
            return QVariant::fromValue(pack);
        default:
            return moreData(pack, role);
        }
    }

    // Calls back at once with the logo's file when it is downloaded; otherwise starts the
    // download and drops the callback.
    void getLogo(const QString &logo, const QString &url,
                 const std::function<void(const QString &)> &callback)
    {
        m_logos->getLogo(logo, url, callback);
    }

protected:
    // cacheBase: the logo cache's base ("FTBPacks", ...); platform: for job names.
    PackRowsModel(const QString &cacheBase, const QString &platform, QObject *parent)
        : QAbstractListModel(parent), m_logos(new PackLogoCache(cacheBase, platform, this))
    {
        connect(m_logos, &PackLogoCache::logoLoaded, this, [this](const QString &logo) { logoLoaded(logo); });
    }

    // The name the pack's logo is cached under, and its address.
    virtual QString packLogoName(const Pack &pack) const = 0;
    virtual QString packLogoUrl(const Pack &pack) const = 0;
    // The roles the common ones leave; none by default.
    virtual QVariant moreData(const Pack &pack, int role) const
    {
        Q_UNUSED(pack)
        Q_UNUSED(role)
        return {};
    }

    void appendPacks(const QList<Pack> &packs)
    {
        if (packs.isEmpty())
            return;
        const int first = int(m_modpacks.size());
        beginInsertRows(QModelIndex(), first, first + int(packs.size()) - 1);
        m_modpacks.append(packs);
        endInsertRows();
    }
    void clearPacks()
    {
        beginResetModel();
        m_modpacks.clear();
        endResetModel();
    }
    PackLogoCache *logos() const { return m_logos; }

    QList<Pack> m_modpacks; // changed only inside the model's begin and end calls

private:
    static const auto &record(const Pack &pack)
    {
        if constexpr (std::is_pointer_v<Pack> || requires { typename Pack::element_type; })
            return *pack;
        else
            return pack;
    }

    void logoLoaded(const QString &logo)
    {
        for (int row = 0; row < m_modpacks.size(); ++row) {
            if (packLogoName(m_modpacks.at(row)) == logo)
                emit dataChanged(index(row), index(row), {Qt::DecorationRole});
        }
    }

    PackLogoCache *m_logos; // our child
};
