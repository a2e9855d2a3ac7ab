#pragma once

#include "minecraft/resources/Resource.h"

#include <QMutex>
#include <QPixmap>
#include <QPixmapCache>
#include <QSize>

// A texture pack of game versions before 1.6: its "pack.txt" and its "pack.png" in the pixmap
// cache. Filled by its parse task under dataLock.
class TexturePack : public Resource {
public:
    using Ptr = std::shared_ptr<TexturePack>;

    explicit TexturePack(const QFileInfo &file) : Resource(file) {}

    bool valid() const override { return !description.isEmpty(); }
    // As DataPack::packImage.
    QPixmap packImage(QSize size, Qt::AspectRatioMode mode);

    mutable QMutex dataLock;
    // The text of "pack.txt" as read; plain text.
    QString description;
    QPixmapCache::Key imageKey;
    bool imageCached = false;
};
