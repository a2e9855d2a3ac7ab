/*
 * Combines a mod's descriptor, metadata record and file name for display, sorting and search, and
 * serves its logo through the pixmap cache. Both setDetails() go through storeDetails(), so the
 * link filter applies either way. A logo request tries the cache first, then asks iconReadDue()
 * before loading from the archive, and scaledIcon() fits the result to the size. A generation
 * number travels with the pixmap, so a scaled copy is kept only while its logo is current.
 */
#include "minecraft/mod/Mod.h"

#include "core/text/Version.h"
#include "minecraft/mod/ModUtils.h"
#include "minecraft/modindex/ModIndex.h"
#include "minecraft/resources/ResourceImageCache.h"
#include "net/WebUrl.h"

#include <QDebug>
#include <QUrl>

#include <utility>

namespace {

QString modWebLink(const QString &text)
{
    // The parsed URL serves only the test: an accepted link comes back exactly as written, any
    // other as an empty string.
    return WebUrl::isWeb(QUrl(text, QUrl::TolerantMode)) ? text : QString();
}

int modOrder(int left, int right)
{
    return left < right ? -1 : (left > right ? 1 : 0);
}

// Position by position; the first that differs decides, then the longer list sorts after.
int modVersionListOrder(const QStringList &left, const QStringList &right)
{
    const qsizetype shared = qMin(left.size(), right.size());
    for (qsizetype i = 0; i < shared; ++i) {
        const auto order = Version(left.at(i).trimmed()) <=> Version(right.at(i).trimmed());
        if (order != 0)
            return order > 0 ? 1 : -1;
    }
    // For {1.20} against {1.20, 1.21} the shared position ties and modOrder(1, 2) gives -1; two
    // empty lists give 0.
    return modOrder(int(left.size()), int(right.size()));
}

} // namespace

namespace ModPlatform {

QString sideKeyword(int side)
{
    switch (side) {
    case 1:
        return QStringLiteral("client");
    case 2:
        return QStringLiteral("server");
    case 3:
        return QStringLiteral("both");
    default:
        return {};
    }
}

} // namespace ModPlatform

Mod::Mod(const QFileInfo &file) : Resource(file)
{
    // suffix() is what follows the last dot: "a.jar.disabled" is disabled, "a.jar" is enabled. The
    // comparison is case-sensitive.
    m_enabled = file.suffix() != QLatin1String("disabled");
}

Mod::~Mod() = default;

void Mod::setDetails(const ModDetails &details)
{
    storeDetails(details);
    refreshSearchText();
}

void Mod::setDetails(const ModDetails &details, SearchText searchText)
{
    storeDetails(details);
    setSearchText(std::move(searchText));
}

void Mod::storeDetails(const ModDetails &details)
{
    m_details = details;
    m_details.homeUrl = modWebLink(m_details.homeUrl);
    m_details.issueTracker = modWebLink(m_details.issueTracker);
}

QString Mod::displayName() const
{
    return m_details.name.isEmpty() ? Resource::displayName() : m_details.name;
}

bool Mod::valid() const
{
    // A mod not parsed yet has an empty id too, so it is invalid until its details are set.
    return !m_details.modId.isEmpty();
}

QString Mod::version() const
{
    return m_details.version;
}

QString Mod::homepage() const
{
    if (m_metadata) {
        // The recorded project's page wins; the descriptor's link, already filtered by
        // storeDetails(), serves when there is no record or no page for it.
        const QString page = ModPlatform::projectPageUrl(m_metadata->provider, m_metadata->projectId);
        if (!page.isEmpty())
            return page;
    }
    return m_details.homeUrl;
}

int Mod::compare(const Resource &other, SortType type) const
{
    const auto *mod = dynamic_cast<const Mod *>(&other);
    // Against a resource that is no Mod the base class decides, even for the sort types handled
    // below.
    if (!mod)
        return Resource::compare(other, type);
    switch (type) {
    case SortType::SIDE:
        return QString::compare(sideText(), mod->sideText(), Qt::CaseInsensitive);
    case SortType::MC_VERSIONS:
        return modVersionListOrder(gameVersions(), mod->gameVersions());
    case SortType::LOADERS:
        return QString::compare(loadersText(), mod->loadersText(), Qt::CaseInsensitive);
    case SortType::RELEASE_TYPE:
        return QString::compare(releaseTypeText(), mod->releaseTypeText(), Qt::CaseInsensitive);
    case SortType::REQUIRES:
        return modOrder(m_requiresCount, mod->m_requiresCount);
    case SortType::REQUIRED_BY:
        return modOrder(m_requiredByCount, mod->m_requiredByCount);
    default:
        return Resource::compare(other, type);
    }
}

bool Mod::anySearchText(const std::function<bool(QStringView)> &test) const
{
    if (test(m_details.description))
        return true;
    for (const QString &author : m_details.authors) {
        if (test(author))
            return true;
    }
    return Resource::anySearchText(test);
}

QString Mod::sideText() const
{
    // A missing record counts as "both", while a record with a side outside 1 to 3 gives an empty
    // text.
    return m_metadata ? ModPlatform::sideKeyword(m_metadata->side) : QStringLiteral("both");
}

QString Mod::loadersText() const
{
    if (!m_metadata)
        return {};
    QStringList names;
    for (const ModPlatform::ModLoaderType loader : ModPlatform::splitModLoaders(m_metadata->loaders))
        names.append(ModPlatform::modLoaderName(loader));
    return names.join(QStringLiteral(", "));
}

QStringList Mod::gameVersions() const
{
    return m_metadata ? m_metadata->mcVersions : QStringList();
}

QString Mod::releaseTypeText() const
{
    return ModPlatform::releaseTypeName(m_metadata ? int(m_metadata->releaseType) : 0);
}

QPixmap Mod::scaledIcon(const QPixmap &pixmap, QSize size, quint64 generation) const
{
    if (size.isEmpty())
        return pixmap;
    // The cache is asked with the lock released: from a worker a call waits for the GUI thread,
    // which may be waiting for this lock.
    QPixmapCache::Key scaledKey;
    {
        const QMutexLocker locker(&m_iconLock);
        // One scaled size is remembered at a time, so asking for two sizes in turn scales again at
        // each call.
        if (m_icon.scaledSize == size && m_icon.generation == generation)
            scaledKey = m_icon.scaledKey;
    }
    QPixmap scaled;
    // A valid key may still miss, as the cache can evict its pixmap; the logo is then scaled anew.
    if (scaledKey.isValid() && ResourceImageCache::findPixmap(scaledKey, scaled))
        return scaled;
    scaled = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmapCache::Key stored = ResourceImageCache::storePixmap(scaled);
    {
        const QMutexLocker locker(&m_iconLock);
        // A new logo stored meanwhile: this one scaled the old logo and is not kept.
        if (m_icon.generation == generation) {
            std::swap(stored, m_icon.scaledKey);
            // The size asked for is noted, not that of the result: a 64x32 logo asked for at 32x32
            // comes out as 32x16, and a noted 32x16 would not match the next request.
            m_icon.scaledSize = size;
        }
    }
    // stored now holds the key to give up: the previous scaled copy's after the swap, or the new
    // one's when the generation had moved on. It is dropped only here, with the lock released.
    if (stored.isValid())
        ResourceImageCache::dropPixmap(stored);
    return scaled;
}

QPixmap Mod::cachedIconPixmap(QSize size) const
{
    QPixmapCache::Key key;
    quint64 generation = 0;
    {
        const QMutexLocker locker(&m_iconLock);
        // Key and generation are copied under one lock so that they belong to the same logo; read
        // apart, an old pixmap could pass for the newer generation.
        key = m_icon.key;
        generation = m_icon.generation;
    }
    QPixmap cached;
    if (ResourceImageCache::findPixmap(key, cached))
        return scaledIcon(cached, size, generation);
    return {};
}

// A logo that was cached once may be read again after each eviction; one that never was gets a
// single attempt until resetIconReadAttempt().
bool Mod::iconReadDue() const
{
    // A file known to carry no usable logo is not read again until a new parse names one.
    return !m_details.iconFile.isEmpty() && (m_icon.cached || !m_icon.readAttempted);
}

void Mod::noteIconRead() const
{
    if (m_icon.cached) {
        qDebug().noquote() << "Mod" << displayName() << "Had it's icon evicted from the cache. reloading...";
        ResourceImageCache::markCacheMissByEviction();
    }
    m_icon.readAttempted = true;
}

QPixmap Mod::iconPixmap(QSize size) const
{
    if (QPixmap cached = cachedIconPixmap(size); !cached.isNull())
        return cached;
    if (!iconReadDue())
        return {};
    // Noted before the load, so that a read that fails counts as the attempt too.
    noteIconRead();
    QPixmap loaded;
    if (!ModUtils::loadIcon(*this, loaded))
        return {};
    quint64 generation = 0;
    {
        const QMutexLocker locker(&m_iconLock);
        generation = m_icon.generation;
    }
    return scaledIcon(loaded, size, generation);
}
