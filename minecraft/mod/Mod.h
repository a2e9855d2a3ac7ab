#pragma once

#include "minecraft/mod/ModDetails.h"
#include "minecraft/resources/Resource.h"

#include <QMutex>
#include <QPixmap>
#include <QPixmapCache>
#include <QSize>

// A file in one of an instance's mod folders (mods, core mods, nil mods): what its file name and
// metadata record say, what its own descriptor says, and its logo in the pixmap cache. Used on
// the GUI thread, except the mod a parse task makes for itself on its worker.
class Mod : public Resource {
public:
    using Ptr = std::shared_ptr<Mod>;

    // Where the logo sits in the pixmap cache, and what became of the last read of it.
    struct IconEntry {
        QPixmapCache::Key key;
        // The key has held a pixmap at least once: a miss now means the cache evicted it.
        bool cached = false;
        bool readAttempted = false;
        // The logo at the size last asked for: the mods page asks it at each paint of each row.
        QPixmapCache::Key scaledKey;
        QSize scaledSize;
        // Counts the logos stored, so a logo scaled from an older one is not kept.
        quint64 generation = 0;
    };

    explicit Mod(const QFileInfo &file);
    ~Mod() override;

    const ModDetails &details() const { return m_details; }
    // Replaces the details as a whole. Links other than http(s) are dropped: they are opened
    // from the mods page as they are.
    void setDetails(const ModDetails &details);
    // The same, with the search text a parse made for them from this mod's file and record.
    void setDetails(const ModDetails &details, SearchText searchText);
    // Why the file could not be read as a mod; empty when it could, or was not read yet.
    const QString &readError() const { return m_readError; }
    void setReadError(const QString &error) { m_readError = error; }

    int requiredByCount() const { return m_requiredByCount; }
    int requiresCount() const { return m_requiresCount; }
    void setRequiredByCount(int count) { m_requiredByCount = count; }
    void setRequiresCount(int count) { m_requiresCount = count; }

    QString displayName() const override;
    bool valid() const override;
    QString version() const override;
    QString homepage() const override;
    int compare(const Resource &other, SortType type) const override;

    // From the metadata record: "both", no loaders, no game versions and "Unknown" without one.
    QString sideText() const;
    QString loadersText() const;
    QStringList gameVersions() const;
    QString releaseTypeText() const;

    // The logo scaled to size (unscaled for an empty size), read from the archive when the cache
    // does not hold it; a null pixmap when there is none.
    QPixmap iconPixmap(QSize size) const;
    // The logo as iconPixmap() gives it, but only when the cache holds it; null otherwise.
    QPixmap cachedIconPixmap(QSize size) const;
    // Whether iconPixmap() would read the logo from the archive now, the cache not holding it.
    bool iconReadDue() const;
    // Notes that the logo is being read now, as iconPixmap() does before it reads.
    void noteIconRead() const;
    // A new descriptor may name another logo: the next request reads it.
    void resetIconReadAttempt() { m_icon.readAttempted = false; }

    // Guards the icon entry. Never held across a call to the pixmap cache: from a worker such
    // a call waits for the GUI thread, which takes this lock to paint the logo.
    QMutex &iconLock() const { return m_iconLock; }
    IconEntry &iconEntry() const { return m_icon; }

protected:
    bool anySearchText(const std::function<bool(QStringView)> &test) const override;

private:
    // pixmap is the logo stored as that generation; a newer one is not scaled into the cache.
    QPixmap scaledIcon(const QPixmap &pixmap, QSize size, quint64 generation) const;
    void storeDetails(const ModDetails &details);

    ModDetails m_details;
    QString m_readError;
    mutable QMutex m_iconLock;
    mutable IconEntry m_icon;
    int m_requiredByCount = 0;
    int m_requiresCount = 0;
};

namespace ModPlatform {
// "client", "server" or "both" for a side value 1, 2 or 3; empty for any other.
QString sideKeyword(int side);
} // namespace ModPlatform
