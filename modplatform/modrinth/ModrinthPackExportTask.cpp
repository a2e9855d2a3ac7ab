/*
 * Sorts an instance's files into those a Modrinth pack can download and those it must carry
 * itself, then writes the pack. Hashing runs on a thread pool, and hashesRead splits the results:
 * files with a usable address of their own go to m_hashed, the others to m_queued. queryVersions
 * asks the platform about the queued ones, applyVersionFiles moves the matches to m_hashed, and
 * writePack comes last, because it treats m_hashed as final. Workers get copies of what they need
 * and hand back values, so the two maps need no lock. A file that drops out on the way is packed
 * as an override.
 */
#include "modplatform/modrinth/ModrinthPackExportTask.h"

#include "core/AppServices.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/resources/Resource.h"
#include "minecraft/profile/Component.h"
#include "minecraft/profile/PackProfile.h"
#include "minecraft/modindex/Hashing.h"
#include "modplatform/ReplyEntries.h"
#include "modplatform/modrinth/ModrinthAPI.h"
#include "modplatform/modrinth/ModrinthPackIndex.h"
#include "minecraft/modindex/Packwiz.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMultiHash>
#include <QUrl>
#include <QtConcurrent>

#include <algorithm>

#include <limits>

// The closing slash is part of the test: "mods/a.jar" begins with "mods/", while "mods-old/a.jar"
// does not.
const QStringList ModrinthPackExportTask::lookupFolders = {
    QStringLiteral("mods/"),         QStringLiteral("coremods/"),    QStringLiteral("resourcepacks/"),
    QStringLiteral("texturepacks/"), QStringLiteral("shaderpacks/"),
};

const QStringList ModrinthPackExportTask::lookupSuffixes = {
    QStringLiteral("jar"),
    QStringLiteral("litemod"),
    QStringLiteral("zip"),
};

namespace {

// Compares text only and minds case. "mods/a.jar", "mods/1.20/a.jar" and "mods/a.jar.disabled"
// pass; "config/a.jar" fails on the folder and "mods/a.JAR" on the suffix. A file refused here is
// not hashed at all and ends up in the overrides.
bool isModrinthCandidate(const QString &relative)
{
    const bool inFolder = std::any_of(ModrinthPackExportTask::lookupFolders.cbegin(),
                                      ModrinthPackExportTask::lookupFolders.cend(),
                                      [&relative](const QString &folder) { return relative.startsWith(folder); });
    if (!inFolder)
        return false;
    return std::any_of(ModrinthPackExportTask::lookupSuffixes.cbegin(), ModrinthPackExportTask::lookupSuffixes.cend(),
                       [&relative](const QString &suffix) {
                           // The dot is added here because the suffixes are listed without it;
                           // otherwise a name such as "mods/notajar" would pass.
                           const QString ending = QLatin1Char('.') + suffix;
                           return relative.endsWith(ending) || relative.endsWith(ending + QStringLiteral(".disabled"));
                       });
}

// A record's address the pack may name as it is: https on one of the build's trusted hosts.
bool isTrustedRecordAddress(const QString &address)
{
    const QUrl url(address);
    // QUrl lowercases the scheme while parsing, so an address written with "HTTPS" passes as well.
    return url.scheme() == QLatin1String("https") &&
           BuildInfo::current().trustedDownloadHosts.contains(url.host(QUrl::FullyDecoded));
}

// Runs on a worker over the task's queued files (relative path to SHA-512), copied: the
// download of each file the reply names by its SHA-512, by relative path. A file the reply
// gives no address for stays an override, and is logged.
Expected<QMap<QString, ModrinthPackExportTask::HashedFile>>
readVersionFiles(const QMap<QString, QString> &queued, const QByteArray &reply, const std::atomic_bool &stop)
{
    // Turned round from path-to-hash, since the reply is keyed by hash. Two copies of one jar
    // share a hash, and the multi-hash keeps both paths, so that both get an index entry.
    QMultiHash<QString, QString> pathsByHash;
    for (auto it = queued.cbegin(); it != queued.cend(); ++it)
        pathsByHash.insert(it.value(), it.key());
    using Found = QMap<QString, ModrinthPackExportTask::HashedFile>;
    // Called for a hash of the reply and the version under it. A hash that was not asked for has
    // no paths and is passed over.
    const auto readVersion = [&pathsByHash](const QString &hash, const QJsonObject &version, Found &found) {
        const QStringList paths = pathsByHash.values(hash);
        if (paths.isEmpty())
            return;
        const QJsonArray files = version.value(QStringLiteral("files")).toArray();
        for (const QJsonValue &entry : files) {
            const QJsonObject file = entry.toObject();
            const QJsonObject hashes = file.value(QStringLiteral("hashes")).toObject();
            // A version can hold several files, for example the mod and its sources. Only the one
            // whose own digest equals the key is the file on disk; taking another would pair its
            // address with the wrong hash.
            if (hashes.value(QStringLiteral("sha512")).toString() != hash)
                continue;
            const QString url = file.value(QStringLiteral("url")).toString();
            // A download entry without an address could never be fetched: the file stays an
            // override instead.
            if (url.isEmpty())
                break;
            const double size = file.value(QStringLiteral("size")).toDouble();
            // JSON numbers arrive as doubles. The range tests stand before the cast because
            // converting a double that qint64 cannot hold is undefined. 2048 is kept, while -1,
            // 10.5 and 3000000000 count as no size and are written as 0.
            const bool wholeSize =
                size >= 0 && size <= std::numeric_limits<qint32>::max() && size == qint64(size);
            for (const QString &path : paths)
                found.insert(
                    path, ModrinthPackExportTask::HashedFile{hashes.value(QStringLiteral("sha1")).toString(),
                                                             hash, url, wholeSize ? qint64(size) : 0, 0});
            // Leaves before the warning below, which is meant for two cases: no file with this
            // hash in the version, or a matching file without an address.
            return;
        }
        for (const QString &path : paths)
            qWarning().noquote()
                << QStringLiteral("Modrinth names no download of %1; it goes into the overrides").arg(path);
    };
    return ReplyEntries::readMembers<Found>(reply, QStringLiteral("Document"), readVersion, stop);
}

} // namespace

ModrinthPackExportTask::ModrinthPackExportTask(QString name, QString version, QString summary, bool includeOptional,
                                               MinecraftInstance *instance, QString outputPath, Filter filter)
    : PackExportTask(instance, std::move(outputPath), std::move(filter)), m_name(std::move(name)),
      m_version(std::move(version)), m_summary(std::move(summary)), m_includeOptional(includeOptional)
{
    // The watcher emits its signals in the thread it lives in, not in the pool's threads, so these
    // slots may touch the task's members directly.
    connect(&m_hashing, &QFutureWatcherBase::progressValueChanged, this,
            [this](int done) { setProgress(done, m_hashing.progressMaximum()); });
    connect(&m_hashing, &QFutureWatcherBase::finished, this, &ModrinthPackExportTask::hashesRead);
}

ModrinthPackExportTask::~ModrinthPackExportTask()
{
    // The reads hold no pointer into the task; the ones not started are dropped.
    m_hashing.cancel();
    m_hashPool.clear();
    m_hashing.waitForFinished();
}

// Both maps are emptied before the scan, so a repeated run does not list files left from the one
// before.
void ModrinthPackExportTask::executeTask()
{
    setStatus(tr("Searching for files..."));
    setProgress(0, 0);
    m_queued.clear();
    m_hashed.clear();
    scanFiles();
}

// Collects all that the instance's model and records have to tell before any worker starts; a
// HashJob then carries plain values, and the workers don't touch the model.
void ModrinthPackExportTask::hashFiles()
{
    setStatus(tr("Finding file hashes..."));
    const QList<Resource *> resources = m_instance->modsModel()->listResources();
    QList<HashJob> jobs;
    for (const QFileInfo &file : std::as_const(m_files)) {
        HashJob job{relativePath(file), file.absoluteFilePath()};
        if (!isModrinthCandidate(job.relative))
            continue;
        const Resource *resource = resourceOf(file, resources);
        const auto &record = resource ? resource->metadata() : nullptr;
        // A file with such a record needs no lookup. For the others job.url stays empty, and that
        // emptiness is what hashed and hashesRead later go by.
        if (record && !record->url.isEmpty() && isTrustedRecordAddress(record->url)) {
            // The index gets the percent-encoded form: a space in the record's address becomes
            // "%20".
            job.url = QUrl(record->url).toString(QUrl::FullyEncoded);
            job.size = file.size();
            job.side = record->side;
        }
        jobs.append(job);
    }
    // With no candidates the job list is empty; the future still finishes, and hashesRead goes on
    // to write a pack that names no downloads.
    m_hashing.setFuture(QtConcurrent::mapped(&m_hashPool, jobs, &ModrinthPackExportTask::hashed));
}

// Runs on a pool thread. A failure comes back as text in the result instead of ending the batch,
// so one locked file does not stop the export.
ModrinthPackExportTask::HashResult ModrinthPackExportTask::hashed(const HashJob &job)
{
    HashResult result{job};
    QFile input(job.path);
    if (!input.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Could not open %1 for hashing: %2").arg(job.relative, input.errorString());
        return result;
    }
    // A file found by its SHA-512 alone gets its SHA-1 from the platform's reply.
    const auto digests = job.url.isEmpty() ? Hashing::digests(&input, {QCryptographicHash::Sha512})
                                           : Hashing::digests(&input, {QCryptographicHash::Sha512, QCryptographicHash::Sha1});
    if (!digests) {
        result.error = QStringLiteral("Could not read %1: %2").arg(job.relative, input.errorString());
        return result;
    }
    // The digests are taken in the order they were asked for, SHA-512 first. When only that one
    // was asked for, sha1 stays empty.
    result.sha512 = digests->value(0);
    result.sha1 = digests->value(1);
    return result;
}

void ModrinthPackExportTask::hashesRead()
{
    // The finished signal also comes for a cancelled future, whose results may be incomplete.
    if (!isRunning() || m_hashing.isCanceled())
        return;
    const QList<HashResult> results = m_hashing.future().results();
    // Lets go of the finished future once its results are copied. An empty future counts as
    // cancelled and finished, so this can bring a further call of this slot, which the isCanceled
    // test above ends.
    m_hashing.setFuture({});
    for (const HashResult &result : results) {
        const HashJob &job = result.job;
        // An unreadable file enters neither map: it is logged, gets no index entry and is left to
        // the overrides.
        if (!result.error.isEmpty()) {
            qWarning().noquote() << result.error;
            continue;
        }
        if (!job.url.isEmpty()) {
            qDebug() << "Resolving" << job.relative << "from index";
            m_hashed.insert(job.relative, HashedFile{result.sha1, result.sha512, job.url, job.size, job.side});
            continue;
        }
        qDebug() << "Enqueueing" << job.relative << "for Modrinth query";
        m_queued.insert(job.relative, result.sha512);
    }
    setAbortable(true);
    queryVersions();
}

void ModrinthPackExportTask::queryVersions()
{
    // With nothing to look up, no request is sent, and the export can finish without the network.
    if (m_queued.isEmpty()) {
        writePack();
        return;
    }
    setStatus(tr("Finding versions for hashes..."));
    // The worker gets its own copy of m_queued, taken now, and does not read the member while this
    // thread may change it.
    const auto lookup = ResourceAPI::readOnWorker<QMap<QString, HashedFile>>(
        ModrinthAPI().currentVersionsTask(m_queued.values(), QStringLiteral("sha512")),
        [queued = m_queued](const QByteArray &reply, const std::atomic_bool &stop) {
            return readVersionFiles(queued, reply, stop);
        });
    runSubtask(lookup.job, [this, reading = lookup.reading] { applyVersionFiles(reading->value); });
}

// A reply that cannot be read fails the whole export, unlike a single file the platform does not
// know, which is simply missing from the result.
void ModrinthPackExportTask::applyVersionFiles(const Expected<QMap<QString, HashedFile>> &found)
{
    if (!found) {
        emitFailed(tr("Failed to parse versions response: %1").arg(found.error()));
        return;
    }
    for (auto it = found->cbegin(); it != found->cend(); ++it)
        m_hashed.insert(it.key(), it.value());
    m_queued.clear();
    writePack();
}

void ModrinthPackExportTask::writePack()
{
    // The same map feeds the index and the list of paths passed along with it, so a file named as
    // a download is not packed a second time.
    writeArchive({{QStringLiteral("modrinth.index.json"), buildIndex()}}, m_hashed.keys());
}

// Describes m_hashed as it stands at the call: before the hashes are in, the index lists no files.
QByteArray ModrinthPackExportTask::buildIndex() const
{
    Modrinth::ExportedPack pack;
    pack.name = m_name;
    pack.versionId = m_version;
    pack.summary = m_summary;
    pack.optionalFiles = m_includeOptional;
    if (const PackProfile *profile = m_instance->packProfile()) {
        for (const Modrinth::DependencyKey &key : Modrinth::dependencyKeys()) {
            // Only components present in the profile are named: an instance without a mod loader
            // gives just the game version.
            if (const auto component = profile->findComponent(key.uid))
                pack.components.insert(key.uid, component->version);
        }
    }
    // Only side 1, the client, marks a file as client-only. Sides 2 and 3, and the 0 of a file
    // without a record, do not.
    for (auto it = m_hashed.cbegin(); it != m_hashed.cend(); ++it)
        pack.files.append(Modrinth::ExportedFile{it.key(), it->sha1, it->sha512, it->url, it->size, it->side == 1});
    return Modrinth::buildIndex(pack);
}
