#pragma once

#include "minecraft/packs/PackFormat.h"
#include "minecraft/resources/Resource.h"

#include <QMutex>
#include <QPixmap>
#include <QPixmapCache>
#include <QSize>

// A data pack: what its "pack.mcmeta" says and its "pack.png" in the pixmap cache. The parse
// task fills the fields on its worker under dataLock; the GUI thread reads them without it.
class DataPack : public Resource {
public:
    using Ptr = std::shared_ptr<DataPack>;

    // The base's constructor saw the base's texts alone: a pack not parsed yet is searched as one
    // of format 0.
    explicit DataPack(const QFileInfo &file) : Resource(file) { refreshSearchText(); }

    bool valid() const override;
    int compare(const Resource &other, SortType type) const override;
    // The table of the pack's kind; resource packs number their formats apart.
    virtual PackFormatTable formatVersions() const { return dataPackFormatVersions; }

    // The text of the Pack Format column: the format and the game versions that use it.
    QString formatRangeText() const;
    // The pack image scaled to size (unscaled for a null size), read from the pack again when the
    // cache evicted it; a null pixmap when the pack has none.
    QPixmap packImage(QSize size, Qt::AspectRatioMode mode);

    mutable QMutex dataLock;
    qint32 packFormat = 0;
    PackFormat minFormat;
    PackFormat maxFormat;
    // Already HTML, every text escaped.
    QString description;
    QPixmapCache::Key imageKey;
    // An image was cached once: a miss now means the cache evicted it.
    bool imageCached = false;

protected:
    bool anySearchText(const std::function<bool(QStringView)> &test) const override;
};
