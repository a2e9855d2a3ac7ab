/*
 * Decides which folder the game takes its assets from and fills that folder with copies of the
 * stored objects under the names the index gives them. The index flags select the target: the
 * virtual folder of the id, the resources folder, or no copying. Files already in the target are
 * neither overwritten nor deleted.
 */
#include "minecraft/update/AssetFolders.h"

#include "core/files/FileSystem.h"
#include "minecraft/update/AssetIndex.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace Assets {

namespace {

// Copies one object to its name below the target unless something is there already.
void copyObject(const QString &target, const QString &name, const AssetObject &object, QSet<QString> &leftovers)
{
    const auto source = FS::confinedPath(objectsFolder(), object.relativePath());
    const auto destination = FS::confinedPath(target, name);
    if (!source || !destination) {
        qCritical().noquote() << "Refusing asset" << name << ':' << (source ? destination.error() : source.error());
        return;
    }
    // An object that is not in the store is skipped without a message, and a file already at its
    // destination then stays among the leftovers.
    if (!QFileInfo::exists(*source))
        return;
    const QFileInfo targetInfo(*destination);
    // Matches only because the set also holds absolute file paths. Struck off before the existence
    // test, so that a file already in place counts as named by the index.
    leftovers.remove(targetInfo.absoluteFilePath());
    if (targetInfo.exists())
        return;
    const QString folder = targetInfo.path();
    FS::makeFolder(folder);
    qDebug() << folder;
    // A failed copy shows up only in the log; the remaining objects are still tried.
    const bool copied = QFile::copy(*source, *destination);
    qDebug() << " Copying" << *source << "to" << *destination << (copied ? "1" : "0");
}

} // namespace

// Returns an empty string for a refused id, which callers have to check for.
QString virtualRoot(const QString &id)
{
    const auto root = FS::confinedPath(QStringLiteral("assets/virtual"), id);
    if (!root) {
        qCritical().noquote() << "Refusing asset index id" << id << ':' << root.error();
        return {};
    }
    return *root;
}

QString gameAssetsDirForIndex(const QString &id, const QString &resourcesFolder)
{
    const QString root = virtualRoot(id);
    const auto path = indexPath(id);
    if (!path || !QFileInfo::exists(*path)) {
        qCritical() << "No assets index file" << (path ? *path : id) << "; can't determine assets path!";
        return root;
    }
    const auto index = loadAssetIndex(id, *path);
    if (!index) {
        qCritical() << "Failed to load asset index file" << *path << "; can't determine assets path!";
        return root;
    }
    // The virtual flag wins when both are set. The reconstruction tests the flags in the same
    // order, so the folder reported here is the one filled there.
    if (index->isVirtual)
        return root;
    if (index->mapToResources)
        return resourcesFolder;
    return root;
}

bool reconstructAssetsFolder(const QString &id, const QString &resourcesFolder)
{
    const QString root = virtualRoot(id);
    const auto path = indexPath(id);
    // A refused id stops the work here even if the index would map to the resources folder.
    if (root.isEmpty() || !path || !QFileInfo::exists(*path)) {
        qCritical() << "No assets index file" << (path ? *path : id) << "; can't reconstruct assets!";
        return false;
    }
    qDebug() << "reconstructAssets" << QStringLiteral("assets") << *path << objectsFolder()
             << QStringLiteral("assets/virtual") << root;
    const auto index = loadAssetIndex(id, *path);
    if (!index) {
        qCritical() << "Failed to load asset index file" << *path << "; can't reconstruct assets!";
        return false;
    }

    QString target;
    if (index->isVirtual) {
        target = root;
        qDebug() << "Reconstructing virtual assets folder at" << target;
    } else if (index->mapToResources) {
        target = resourcesFolder;
        qDebug() << "Reconstructing resources folder at" << target;
    } else {
        // With neither flag there is nothing to lay out, which counts as success.
        return true;
    }

    // Taken before copying, so new files are not in it. With a.png and b.png in the target and an
    // index naming a.png and c.png, a.png is struck off, c.png is copied and b.png is left over.
    QSet<QString> leftovers = collectFilesBelow(target);
    for (auto it = index->objects.cbegin(); it != index->objects.cend(); ++it)
        copyObject(target, it.key(), it.value(), leftovers);
    // Files the index does not name may be the user's or another version's: only reported.
    if (index->isVirtual) {
        for (const QString &file : std::as_const(leftovers))
            qDebug() << "Would remove" << file;
    }
    return true;
}

// Lists files at every depth, following symbolic links; a folder that does not exist gives an
// empty set.
QSet<QString> collectFilesBelow(const QString &folder)
{
    QSet<QString> files;
    if (!QFileInfo(folder).isDir())
        return files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QString file = QFileInfo(it.next()).absoluteFilePath();
        qDebug() << "Found file" << file;
        files.insert(file);
    }
    return files;
}

} // namespace Assets
