#include "net/cache/HttpMetaCache.h"

#include "core/files/FileSystem.h"
#include "core/files/FileTreeWalk.h"
#include "core/text/Json.h"
#include "net/DownloadFile.h"
#include "net/NetLogging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString indexVersion = QStringLiteral("1");

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (qAddOverflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// The copy expires once the seconds since the file was written plus the age the server
// reported reach the maximum age. Ages come from headers and the index, so the sums saturate
// instead of overflowing.
bool isFresh(const MetaEntry &entry, qint64 fileTimeMs)
{
    if (entry.isEternal())
        return true;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 expiry = saturatingAdd(fileTimeMs / 1000, entry.maximumAge());
    return entry.currentAge() < saturatingAdd(expiry, -now);
}

// A JSON number truncated toward zero; 0 when missing or not a number, clamped at the ends of
// the 64-bit range.
qint64 integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    constexpr qint64 notIntegral = std::numeric_limits<qint64>::min();
    if (const qint64 exact = value.toInteger(notIntegral); exact != notIntegral)
        return exact;
    const double number = std::trunc(value.toDouble());
    if (!std::isfinite(number) || number >= 9.2e18 || number <= -9.2e18)
        return number > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return qint64(number);
}

// The base folders as absolute paths, without those that lie inside another: a walk of the outer
// one covers them. A base without a folder has nothing to sweep (an empty path would mean the
// working folder).
QStringList outermostFolders(const QStringList &bases)
{
    QStringList folders;
    for (const QString &folder : bases) {
        if (!folder.isEmpty())
            folders.append(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    }
    folders.removeDuplicates();
    QStringList outermost;
    for (const QString &folder : std::as_const(folders)) {
        const bool nested = std::any_of(folders.cbegin(), folders.cend(), [&folder](const QString &other) {
            return folder.startsWith(other + QLatin1Char('/'));
        });
        if (!nested)
            outermost.append(folder);
    }
    return outermost;
}

// Removes the temporary files of downloads that a run ended before they did, in the folders and
// below them: those last written before `before`; the downloads of this run write theirs later.
// Links are neither followed nor removed.
int removeLeftoverDownloads(const QStringList &folders, const QDateTime &before)
{
    int removed = 0;
    const QString suffix = Net::DownloadFile::temporarySuffix();
    for (const QString &folder : folders) {
        FS::forEachFile(folder, [&](const QString &path, const QString &) {
            if (!path.endsWith(suffix))
                return;
            const QFileInfo info(path);
            if (info.isSymLink() || info.lastModified() >= before)
                return;
            if (QFile::remove(path))
                ++removed;
            else
                qCDebug(taskHttpMetaCacheLogC) << "Cannot remove the leftover download" << path;
        });
    }
    return removed;
}

QJsonObject entryObject(const MetaEntry &entry)
{
    QJsonObject object;
    const auto addIfSet = [&object](const char *key, const QString &value) {
        if (!value.isEmpty())
            object.insert(QLatin1String(key), value);
    };
    addIfSet("base", entry.baseName());
    addIfSet("path", entry.relativePath());
    addIfSet("md5sum", entry.md5sum());
    addIfSet("etag", entry.etag());
    object.insert(QStringLiteral("last_changed_timestamp"), entry.localChangedTimestamp());
    addIfSet("remote_changed_timestamp", entry.remoteChangedTimestamp());
    if (entry.isEternal()) {
        object.insert(QStringLiteral("eternal"), true);
    } else {
        object.insert(QStringLiteral("current_age"), entry.currentAge());
        object.insert(QStringLiteral("max_age"), entry.maximumAge());
    }
    return object;
}

} // namespace

HttpMetaCache::HttpMetaCache(QString indexPath, QObject *parent)
    : QObject(parent), m_indexPath(std::move(indexPath))
{
    m_saveTimer.setSingleShot(true);
    setSaveDelay(defaultSaveDelay);
    connect(&m_saveTimer, &QTimer::timeout, this, &HttpMetaCache::SaveNow);
}

HttpMetaCache::~HttpMetaCache()
{
    m_saveTimer.stop();
    SaveNow();
    m_worker.waitForIdle();
}

void HttpMetaCache::setSaveDelay(std::chrono::milliseconds delay)
{
    // A very coarse timer rounds to whole seconds, which only suits the long delay.
    m_saveTimer.setTimerType(delay >= std::chrono::seconds(1) ? Qt::VeryCoarseTimer : Qt::CoarseTimer);
    m_saveTimer.setInterval(delay);
}

void HttpMetaCache::registerBase(const QString &base, const QString &folder)
{
    m_bases.try_emplace(base, CacheBase {folder, {}});
}

QString HttpMetaCache::baseFolder(const QString &base) const
{
    const auto found = m_bases.find(base);
    return found == m_bases.end() ? QString() : found->second.folder;
}

MetaEntry::Ptr HttpMetaCache::newStaleEntry(const QString &base, const QString &relativePath) const
{
    auto entry = std::make_shared<MetaEntry>();
    entry->setBaseName(base);
    entry->setBaseFolder(baseFolder(base));
    entry->setRelativePath(relativePath);
    entry->setStale(true);
    return entry;
}

QString HttpMetaCache::storedPath(const QString &relativePath)
{
    return FS::cleanPathText(relativePath, QLatin1Char('-'));
}

MetaEntry::Ptr HttpMetaCache::lookupEntry(const QString &base, const QString &relativePath,
                                          const QString &expectedETag)
{
    const QString path = storedPath(relativePath);
    const auto found = m_bases.find(base);
    if (found != m_bases.end()) {
        if (auto entry = validEntry(found->second, path, expectedETag))
            return entry;
    }
    return newStaleEntry(base, path);
}

// The stored entry when its file is still the one that was downloaded and still fresh; null
// otherwise, and an entry that cannot be trusted any more leaves the map.
MetaEntry::Ptr HttpMetaCache::validEntry(CacheBase &base, const QString &path, const QString &expectedETag)
{
    const auto found = base.entries.find(path);
    if (found == base.entries.end())
        return nullptr;
    const MetaEntry::Ptr entry = found->second;
    const auto forget = [&base, &found, this] {
        base.entries.erase(found);
        scheduleSave();
        return nullptr;
    };

    const auto filePath = FS::confinedPath(base.folder, path);
    if (!filePath)
        return forget();
    const QFileInfo info(*filePath);
    if (!info.isFile() || !info.isReadable())
        return forget();
    if (!expectedETag.isEmpty() && expectedETag != entry->etag())
        return forget();

    const qint64 fileTimeMs = info.lastModified().toMSecsSinceEpoch();
    if (!isFresh(*entry, fileTimeMs)) {
        qCWarning(taskNetLogC) << "[HttpMetaCache]" << "Removing cache entry because of old age!";
        return forget();
    }
    entry->setBaseFolder(base.folder);
    // Edited or only touched: telling them apart takes a hash of the whole file, which is no
    // work for this thread. Stale, the entry makes the next download conditional, and the sink
    // hashes the kept copy on its worker when the server confirms it.
    if (fileTimeMs != entry->localChangedTimestamp())
        entry->setStale(true);
    return entry;
}

bool HttpMetaCache::storeEntry(const MetaEntry::Ptr &entry)
{
    if (!entry)
        return false;
    const auto found = m_bases.find(entry->baseName());
    if (found == m_bases.end()) {
        qCCritical(taskHttpMetaCacheLogC) << "Cannot add entry with unknown base:" << entry->baseName().toLocal8Bit();
        return false;
    }
    if (entry->isStale()) {
        qCCritical(taskHttpMetaCacheLogC) << "Cannot add stale entry:"
                                          << FS::joinPaths(entry->baseFolder(), entry->relativePath());
        return false;
    }
    const auto path = FS::confinedPath(found->second.folder, entry->relativePath());
    if (!path) {
        qCCritical(taskHttpMetaCacheLogC) << "Cannot add entry outside its base:" << path.error();
        return false;
    }
    found->second.entries[entry->relativePath()] = entry;
    m_unsyncedFiles.insert(*path);
    scheduleSave();
    return true;
}

bool HttpMetaCache::invalidateEntry(const MetaEntry::Ptr &entry)
{
    if (!entry)
        return false;
    entry->setStale(true);
    scheduleSave();
    return true;
}

bool HttpMetaCache::dropEntries()
{
    bool cleared = true;
    for (auto &[name, base] : m_bases) {
        qCDebug(taskHttpMetaCacheLogC) << "Evicting base" << name;
        for (auto &[path, entry] : base.entries)
            entry->setStale(true);
        scheduleSave();
        base.entries.clear();
        cleared = FS::clearFolder(base.folder) && cleared;
    }
    return cleared;
}

void HttpMetaCache::loadFile()
{
    sweepLeftoverDownloads();
    if (m_indexPath.isNull())
        return;
    m_loaded = true;
    QFile file(m_indexPath);
    if (!file.exists())
        return;
    // From here on whatever cannot be read is replaced by the next save; say so.
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(taskHttpMetaCacheLogC) << "Cannot read the cache index" << m_indexPath << ":" << file.errorString()
                                         << "- starting with an empty cache";
        return;
    }
    const auto root = Json::parseObjectOrError(file.readAll(), QStringLiteral("HttpMetaCache"));
    if (!root) {
        qCCritical(taskHttpMetaCacheLogC) << root.error();
        return;
    }
    if (root->value(QStringLiteral("version")).toString() != indexVersion) {
        qCWarning(taskHttpMetaCacheLogC) << "The cache index" << m_indexPath
                                         << "has an unknown version; starting with an empty cache";
        return;
    }

    int skipped = 0;
    for (const QJsonValue &element : root->value(QStringLiteral("entries")).toArray()) {
        if (!loadEntry(element.toObject()))
            ++skipped;
    }
    if (skipped > 0)
        qCWarning(taskHttpMetaCacheLogC) << "Dropped" << skipped
                                         << "cache index entries of unknown bases or with paths outside their base";
}

bool HttpMetaCache::loadEntry(const QJsonObject &object)
{
    const QString baseName = object.value(QStringLiteral("base")).toString();
    const auto base = m_bases.find(baseName);
    if (base == m_bases.end())
        return false;
    const QString path = object.value(QStringLiteral("path")).toString();
    if (!FS::confinedPath(base->second.folder, path))
        return false;

    auto entry = std::make_shared<MetaEntry>();
    entry->setBaseName(baseName);
    entry->setRelativePath(path);
    entry->setMd5sum(object.value(QStringLiteral("md5sum")).toString());
    entry->setETag(object.value(QStringLiteral("etag")).toString());
    entry->setLocalChangedTimestamp(integerOf(object.value(QStringLiteral("last_changed_timestamp"))));
    entry->setRemoteChangedTimestamp(object.value(QStringLiteral("remote_changed_timestamp")).toString());
    entry->setEternal(object.value(QStringLiteral("eternal")).toBool(false));
    if (!entry->isEternal()) {
        entry->setCurrentAge(integerOf(object.value(QStringLiteral("current_age"))));
        entry->setMaximumAge(integerOf(object.value(QStringLiteral("max_age"))));
    }
    entry->setStale(false);
    base->second.entries[path] = std::move(entry);
    return true;
}

void HttpMetaCache::sweepLeftoverDownloads()
{
    QStringList folders;
    for (const auto &[name, base] : m_bases)
        folders.append(base.folder);
    // File times may be kept in whole seconds: a file this run opens in the second it started
    // must not look older than the start.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);
    m_worker.post([folders = outermostFolders(folders), before] { return removeLeftoverDownloads(folders, before); },
                  [](int removed) {
                      if (removed > 0)
                          qCInfo(taskHttpMetaCacheLogC) << "Removed" << removed
                                                        << "partial downloads left by an earlier run";
                  });
}

void HttpMetaCache::SaveNow()
{
    if (m_indexPath.isNull() || !m_loaded)
        return;
    qCDebug(taskHttpMetaCacheLogC) << "Saving metacache with" << m_bases.size() << "entries";

    QJsonArray entries;
    for (const auto &[name, base] : m_bases) {
        for (const auto &[path, entry] : base.entries) {
            if (!entry->isStale())
                entries.append(entryObject(*entry));
        }
    }
    QJsonObject root;
    root.insert(QStringLiteral("version"), indexVersion);
    root.insert(QStringLiteral("entries"), entries);

    const QStringList files = std::exchange(m_unsyncedFiles, {}).values();
    m_worker.post(
        [path = m_indexPath, files, document = QJsonDocument(root)]() -> Expected<void> {
            // The files the index names reach the disk before the index does.
            if (auto synced = Net::DownloadFile::syncFiles(files); !synced)
                return synced;
            return FS::writeBytes(path, document.toJson(QJsonDocument::Indented));
        },
        [this, files](const Expected<void> &written) {
            if (!written) {
                qCWarning(taskHttpMetaCacheLogC) << "Error writing cache:" << written.error();
                // The next write tries them again.
                for (const QString &file : files)
                    m_unsyncedFiles.insert(file);
            }
            emit indexSaved();
        });
}

void HttpMetaCache::scheduleSave()
{
    m_saveTimer.stop();
    m_saveTimer.start();
}
