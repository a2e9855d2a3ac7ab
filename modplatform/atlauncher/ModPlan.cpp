/*
 * Queues the downloads of a pack's mods and records, before any file exists, where each one is to
 * go. addDownloads and addFetchedByHand both end in place, which sorts a file into the archive
 * work, the copies, the jar mods or the Forge component. addFetchedByHand searches the blocked
 * list that addDownloads fills, so it must run second. The caller acts on the public fields once
 * the job has succeeded.
 */
#include "modplatform/atlauncher/ModPlan.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "net/ChecksumValidator.h"
#include "net/cache/HttpMetaCache.h"
#include "net/NetJob.h"

#include <QDebug>

namespace ATLauncher {

ModPlan::ModPlan(const QString &gameFolder, const QString &gameVersion, const VersionLookups &forge)
    : m_gameFolder(gameFolder), m_gameVersion(gameVersion), m_forge(forge)
{
}

QString ModPlan::forgeKey(const QString &version)
{
    return QStringLiteral("net.minecraftforge@") + version;
}

Expected<void> ModPlan::addDownloads(const QList<VersionMod> &mods, HttpMetaCache &cache, NetJob &job)
{
    for (const VersionMod &mod : mods) {
        if (mod.downloadType == DownloadType::Browser) {
            blocked.append(mod);
            continue;
        }
        const QString url = mod.downloadType == DownloadType::Server
                                ? AppServices::platformServicesInUse().atlDownloadBase + mod.url
                                : mod.url;
        // An archive is kept even with an empty folder, which then means the game folder itself;
        // another mod without a folder is not downloaded. The result is read without a test, so a
        // mod whose type text names no type must be refused beforehand, as
        // PackInstallTask::downloadMods does.
        if (!ModPlacement::isArchive(mod.type) && ModPlacement::folderForMod(mod, m_gameVersion)->isEmpty())
            continue;
        const QString name = ModPlacement::cacheName(mod.file, mod.md5);
        if (!FS::isPlainFileName(name))
            return Unexpected(tr("The file name %1 of %2 cannot name a download").arg(mod.file, mod.name));
        auto entry = cache.lookupEntry(QStringLiteral("ATLauncherPacks"), name);
        entry->setStale(true);
        const auto path = entry->fullPath();
        if (!path)
            return Unexpected(tr("Cannot download %1: %2").arg(mod.name, path.error()));
        auto request = Net::Request::makeCachedDownload(QUrl(url), entry, Net::Request::ApiHeaders);
        if (ModPlacement::isMd5(mod.md5))
            request->sink()->attachValidator(std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Md5, mod.md5));
        else if (!mod.md5.isEmpty())
            qWarning() << "The MD5" << mod.md5 << "of" << mod.name << "is no digest; the file is not checked";
        job.addRequest(request);
        if (auto placed = place(mod, *path); !placed)
            return placed;
        qDebug() << "Will download" << url << "to" << work.copies.value(*path);
    }
    return {};
}

Expected<void> ModPlan::addFetchedByHand(const QList<BlockedMod> &answer)
{
    qDebug() << "Post dialog blocked mods list:" << answer;
    for (const BlockedMod &record : answer) {
        if (!record.matched) {
            qDebug() << record.name << "was not matched to a local file, skipping copy";
            continue;
        }
        // The address is the link back to the pack's mod, since the answer holds no VersionMod.
        const auto found = std::find_if(blocked.cbegin(), blocked.cend(),
                                        [&record](const VersionMod &mod) { return mod.url == record.websiteUrl; });
        if (found == blocked.cend())
            continue;
        if (auto placed = place(*found, record.localPath); !placed)
            return placed;
    }
    return {};
}

Expected<void> ModPlan::place(const VersionMod &mod, const QString &path)
{
    if (ModPlacement::isArchive(mod.type)) {
        auto &archives = mod.type == ModType::Decomp ? work.takeOne : work.unpack;
        archives.insert(path, ModPlacement::archiveFor(mod, m_gameVersion));
        return {};
    }
    const QString folder = *ModPlacement::folderForMod(mod, m_gameVersion);
    // Reached by fetched files of a type without a folder: addDownloads sets browser mods aside
    // before its own folder test.
    if (folder.isEmpty())
        return {};
    const auto target = FS::confinedPath(m_gameFolder, FS::joinPaths(folder, mod.file));
    if (!target)
        return Unexpected(tr("The mod %1 cannot be placed: %2").arg(mod.name, target.error()));
    if (mod.type == ModType::Forge) {
        // value() gives null both for a key never looked up and for a failed lookup stored as
        // null; the mod is then treated as a jar mod. With a known version the jar is neither
        // copied nor listed.
        if (const auto version = m_forge.value(forgeKey(mod.version))) {
            forge = version;
            return {};
        }
    }
    if (mod.type == ModType::Forge || mod.type == ModType::Jar) {
        qDebug() << "Jarmod: " + *target;
        // The target is listed, not the cache path, so the jar mods can be imported only after the
        // copies have been made.
        jarMods.append(*target);
    }
    work.copies.insert(path, *target);
    return {};
}

} // namespace ATLauncher
