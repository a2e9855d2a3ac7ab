#pragma once

#include "minecraft/modindex/ModIndex.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <functional>

class PackLogoCache;

// The rows of a platform's pack search as the pages' item delegate paints them: one record per
// row, with its logo fetched for the rows shown. The platform's model fills it.
class PackListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // cacheBase: the logo cache's base ("ModrinthModpacks", ...); platform: for job names.
    PackListModel(const QString &cacheBase, const QString &platform, QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Stores a record the page completed (Qt::UserRole form) in its row; false when the row is
    // gone. No change is signalled.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    void getLogo(const QString &logo, const QString &logoUrl,
                 const std::function<void(const QString &)> &callback);

protected:
    void appendPacks(const QList<ModPlatform::IndexedPack::Ptr> &packs);
    void clearPacks();

private:
    void logoLoaded(const QString &logo);

    PackLogoCache *m_logos; // our child
    QList<ModPlatform::IndexedPack::Ptr> m_modpacks;
};
