#pragma once

#include <QObject>

// The process-wide pixmap cache. Its eviction watch comes with the widgets that draw through
// it; until then it only marks the one instance the program uses.
class PixmapCache : public QObject {
    Q_OBJECT

public:
    explicit PixmapCache(QObject *parent = nullptr);
    ~PixmapCache() override;

    // The cache made process-wide with setInstance; null before.
    static PixmapCache *instance();
    static void setInstance(PixmapCache *cache);
};
