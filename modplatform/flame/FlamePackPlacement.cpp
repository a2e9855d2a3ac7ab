/*
 * Works out where the files of a pack go below m_gameFolder, the only state kept, and readies
 * downloads, copies and moves to those places. Targets pass through filePath(), and those written
 * by a download, copy or move also through writablePath(), which shares one LinkFreePaths walk per
 * call. blockedFiles() and addDownloads() split the same map by isBlocked(), so a file goes down
 * one route only. placeOtherResources() classifies files by content and so needs them on disk
 * already; its modsFoundByContent is then an input of metadataJob().
 */
#include "modplatform/flame/FlamePackPlacement.h"

#include "core/archive/LinkFreePaths.h"
#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "core/tasks/ConcurrentTask.h"
#include "minecraft/resources/LocalResourceUpdateTask.h"
#include "minecraft/resources/LocalResourceUtils.h"
#include "minecraft/world/World.h"
#include "modplatform/flame/FileResolvingTask.h"
#include "modplatform/flame/FlamePackFiles.h"
#include "net/ChecksumValidator.h"
#include "net/NetJob.h"
#include "net/WebUrl.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <memory>

using Flame::FileRef;

FlamePackPlacement::FlamePackPlacement(QString gameFolder) : m_gameFolder(std::move(gameFolder)) {}

Expected<QString> FlamePackPlacement::filePath(const QString &targetFolder, const QString &fileName,
                                               bool disabled) const
{
    // An empty folder means the file sits directly in the game folder. The suffix is added before
    // the confinement check, so the path checked is the path returned: "mods" and "a.jar",
    // disabled, give "mods/a.jar.disabled".
    const QString relative = targetFolder.isEmpty() ? fileName : FS::joinPaths(targetFolder, fileName);
    return FS::confinedPath(m_gameFolder, disabled ? relative + QStringLiteral(".disabled") : relative);
}

Expected<QString> FlamePackPlacement::writablePath(ZLRZip::LinkFreePaths &way, const QString &targetFolder,
                                                   const QString &fileName, bool disabled) const
{
    auto path = filePath(targetFolder, fileName, disabled);
    if (!path)
        return path;
    // Runs only for a path already confined to the game folder. An error from either step comes
    // back in place of the path, so a caller holding a path may write to it.
    if (const auto prepared = way.prepare(*path, false); !prepared)
        return Unexpected(prepared.error());
    return path;
}

ZLRZip::LinkFreePaths FlamePackPlacement::linkFreeWay() const
{
    // The folder has to be made before the walk is constructed, since the walk starts from it.
    FS::makeFolder(m_gameFolder);
    return ZLRZip::LinkFreePaths(m_gameFolder);
}

QList<BlockedMod> FlamePackPlacement::blockedFiles(const QMap<qint32, FileRef> &files, const KeepsFile &keeps)
{
    QList<BlockedMod> blocked;
    // QMap iterates in ascending key order, so the list does not follow the order in the manifest.
    for (const FileRef &file : files) {
        if (!Flame::FileResolvingTask::isBlocked(file.version))
            continue;
        BlockedMod mod;
        mod.name = file.version.fileName;
        mod.websiteUrl = QStringLiteral("%1/download/%2").arg(file.pack.websiteUrl).arg(file.fileId);
        mod.hash = file.version.hash;
        mod.targetFolder = file.targetFolder;
        // A file the user left out is still listed; the flag only makes copyBlockedFiles() store
        // it under the ".disabled" name.
        mod.disabled = !keeps(file);
        blocked.append(mod);
    }
    return blocked;
}

Expected<void> FlamePackPlacement::addDownloads(NetJob &job, const QMap<qint32, FileRef> &files,
                                                const KeepsFile &keeps) const
{
    ZLRZip::LinkFreePaths way = linkFreeWay();
    for (const FileRef &file : files) {
        if (Flame::FileResolvingTask::isBlocked(file.version))
            continue;
        // The first bad path or address ends the whole call, while requests added for earlier
        // files stay in job. On an error the caller has to drop the job instead of starting it.
        const auto path = writablePath(way, file.targetFolder, file.version.fileName, !keeps(file));
        if (!path)
            return Unexpected(path.error());
        const QUrl url(file.version.downloadUrl);
        // Addresses come from the platforms' replies: only https is fetched.
        if (!WebUrl::isHttpsOrLoopback(url))
            return Unexpected(tr("Refusing to download %1 from %2: not an https address.")
                                  .arg(file.version.fileName, url.toString()));
        qDebug() << "Will download" << url << "to" << *path;
        auto request = Net::Request::makeApiFileDownload(url, *path, Net::Request::NoOptions, {});
        // A validator needs both a hash type that maps to an algorithm and a hash that is not
        // empty; without either, the request is added with no checksum attached.
        if (const auto algorithm = FlamePackFiles::checksumAlgorithm(file.version.hashType);
            algorithm && !file.version.hash.isEmpty())
            request->sink()->attachValidator(std::make_shared<Net::ChecksumValidator>(*algorithm, file.version.hash));
        job.addRequest(request);
    }
    return {};
}

QStringList FlamePackPlacement::copyBlockedFiles(const QList<BlockedMod> &blocked,
                                                 const std::function<void(int done, int total)> &copied) const
{
    const int total = int(blocked.size());
    int done = 0;
    QStringList warnings;
    QStringList missing;
    ZLRZip::LinkFreePaths way = linkFreeWay();
    for (const BlockedMod &mod : blocked) {
        // Unmatched files have no local copy to take. They are gathered here and reported in one
        // warning after the loop, with the page address the user needs.
        if (!mod.matched) {
            qDebug() << mod.name << "was not matched to a local file, skipping copy";
            missing << QStringLiteral("%1 (%2)").arg(mod.name, mod.websiteUrl);
            continue;
        }
        const auto destination = writablePath(way, mod.targetFolder, mod.name, mod.disabled);
        // Holds the path or, when the path was refused, the error text, so the log and the warning
        // below can show either one.
        const QString target = destination ? *destination : destination.error();
        qDebug() << "Will try to copy" << mod.localPath << "to" << target;
        // The test of destination comes first because dereferencing it is only valid when it holds
        // a path. A failed copy adds a warning and the loop goes on.
        if (!destination || !FS::copy(mod.localPath, *destination).run(false)) {
            qDebug() << "Copy of" << mod.localPath << "to" << target << "Failed";
            warnings << tr("Could not copy %1 into the instance: %2").arg(mod.localPath, target);
        }
        // Counts attempted copies, failed ones included, but not unmatched files, which are still
        // part of total: with five files of which two are unmatched, the last call is copied(3,
        // 5).
        copied(++done, total);
    }
    if (!missing.isEmpty())
        warnings << tr("These files of the pack were not found and are not installed; download them by hand and add "
                       "them to the instance: %1")
                        .arg(missing.join(QStringLiteral(", ")));
    return warnings;
}

FlamePackPlacement::Placed FlamePackPlacement::placeOtherResources(const QList<OtherResource> &resources) const
{
    Placed placed;
    ZLRZip::LinkFreePaths way = linkFreeWay();
    for (const auto &[fileName, targetFolder] : resources) {
        qDebug() << "Checking" << fileName << "...";
        // Uses filePath() and not writablePath(), because the file is only looked at here and no
        // folders need making for it.
        const auto localPath = filePath(targetFolder, fileName, false);
        if (!localPath)
            continue;
        const LocalResourceType type = LocalResourceUtils::classifyFile(QFileInfo(*localPath));
        const QString expected = FlamePackFiles::expectedFolder(type);
        // An empty folder name means the content has no known place. The check comes before
        // anything is recorded or moved, so such a file is left out of modsFoundByContent too.
        if (expected.isEmpty()) {
            qDebug() << "Can't Identify" << fileName << "at" << *localPath << ", leaving it where it is.";
            continue;
        }
        // Recorded before the move, so a mod whose move fails is still listed. metadataJob() looks
        // it up by this bare file name.
        if (type == LocalResourceType::Mod)
            placed.modsFoundByContent << fileName;
        // Follows where the file really is: it changes only after a successful move, so
        // installWorld() below reads from the old place when the move failed.
        QString path = *localPath;
        if (targetFolder == expected) {
            qDebug() << "Target folder of" << fileName << "is correct at" << targetFolder;
        } else {
            qDebug() << "Target folder of" << fileName << "is incorrect, it belongs in" << expected;
            const auto destination = writablePath(way, expected, fileName, false);
            // Without a destination the path is put together by hand, only to be shown in the log
            // and the warning; the move itself requires destination.
            const QString moved = destination ? *destination : FS::joinPaths(FS::joinPaths(m_gameFolder, expected), fileName);
            qDebug() << "Moving" << *localPath << "to" << moved;
            if (destination && FS::movePath(*localPath, moved))
                path = moved;
            else
                placed.warnings << tr("Could not move %1 to %2, where its content belongs.").arg(*localPath, moved);
        }
        if (type == LocalResourceType::WorldSave) {
            if (const QString warning = installWorld(path); !warning.isEmpty())
                placed.warnings << warning;
        }
    }
    return placed;
}

Task::Ptr FlamePackPlacement::metadataJob(const QMap<qint32, FileRef> &files, const QStringList &modsFoundByContent,
                                          int limit) const
{
    auto job = makeShared<ConcurrentTask>(QStringLiteral("CreateModMetadata"), limit);
    const QDir index(FS::joinPaths(FS::joinPaths(m_gameFolder, QStringLiteral("mods")), QStringLiteral(".index")));
    for (const FileRef &file : files) {
        if (file.targetFolder != QLatin1String("mods"))
            continue;
        // The content check applies to names ending in ".zip" only: "a.jar" in "mods" always gets
        // a record, "b.zip" only when placeOtherResources() found a mod in it.
        if (file.version.fileName.endsWith(QLatin1String(".zip")) && !modsFoundByContent.contains(file.version.fileName))
            continue;
        job->queueSubtask(makeShared<LocalResourceUpdateTask>(index, file.pack, file.version, true));
    }
    return job;
}

QString FlamePackPlacement::installWorld(const QString &path) const
{
    qDebug() << "Installing World from" << path;
    World world;
    world.scanPath(QFileInfo(path));
    // An invalid world returns the same empty text as a successful install, so the caller adds no
    // warning; only a failing installInto() produces one.
    if (!world.isValid()) {
        qDebug() << "World at" << path << "is not valid, skipping install.";
        return {};
    }
    if (auto installed = world.installInto(FS::joinPaths(m_gameFolder, QStringLiteral("saves"))); !installed)
        return tr("Could not install the world %1: %2").arg(path, installed.error());
    return {};
}
