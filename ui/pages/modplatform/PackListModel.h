#pragma once

#include "minecraft/modindex/ModIndex.h"
#include "ui/pages/modplatform/PackRowsModel.h"

#include <QString>

// The rows of a platform's pack search as the pages' item delegate paints them: one shared
// record per row, which the page completes, with its logo fetched for the rows shown. The
// platform's model fills it.
class PackListModel : public PackRowsModel<ModPlatform::IndexedPack::Ptr> {
    Q_OBJECT

public:
    // cacheBase: the logo cache's base ("ModrinthModpacks", ...); platform: for job names.
    PackListModel(const QString &cacheBase, const QString &platform, QObject *parent)
        : PackRowsModel(cacheBase, platform, parent)
    {
    }

    // Stores a record the page completed (Qt::UserRole form) in its row; false when the row is
    // gone. No change is signalled.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

protected:
    QString packLogoName(const ModPlatform::IndexedPack::Ptr &pack) const override { return pack->logoName; }
    QString packLogoUrl(const ModPlatform::IndexedPack::Ptr &pack) const override { return pack->logoUrl; }
};
