/*
 * Copies files by block cloning, so a copy is requested from the file system instead of being read
 * and written. A run first checks that both root folders sit on one clone-capable volume, then
 * sends each entry through the matcher, the parent folder creation and a per-file clone. Failures
 * are collected as path pairs while the run goes on, and the final result is whether that list
 * stayed empty. The splitting into pieces is plain arithmetic and touches no file.
 */
#include "core/files/FileClone.h"

#include "core/files/FileSystem.h"
#include "platform/BlockClone.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>

namespace FS {

// With 4096-byte clusters, 10000 bytes round up to 12288 and give one piece, while exactly 4 GiB
// gives {0, 4294963200} and {4294963200, 4096}.
QList<ClonePiece> clonePieces(qint64 fileSize, qint64 clusterSize)
{
    constexpr qint64 pieceLimit = qint64(1) << 32;
    // A cluster of 4 GiB would make the largest piece zero, and the loop below would never finish.
    // An empty file has nothing to clone and gives no pieces.
    if (clusterSize <= 0 || clusterSize >= pieceLimit || fileSize <= 0)
        return {};
    // One cluster below the limit keeps each length under 2^32 and, for power-of-two clusters, a
    // whole number of clusters.
    const qint64 largestPiece = pieceLimit - clusterSize;
    // Whole clusters only; the destination's end of file, set beforehand, keeps the true size.
    qint64 remaining = (fileSize + clusterSize - 1) / clusterSize * clusterSize;
    QList<ClonePiece> pieces;
    for (qint64 offset = 0; remaining > 0;) {
        const qint64 length = std::min(remaining, largestPiece);
        pieces.append({offset, length});
        // Count down by what this piece took, so the last, shorter piece ends at zero.
        offset += length;
        remaining -= length;
    }
    return pieces;
}

bool blockCloneFile(const QString &source, const QString &destination, std::error_code &error)
{
    error = BlockClone::cloneFile(source, destination);
    return !error;
}

bool cloneFile(const QString &source, const QString &destination, std::error_code &error)
{
    const QString from = QFileInfo(source).absoluteFilePath();
    const QString to = QFileInfo(destination).absoluteFilePath();
    // The lookup climbs to the nearest existing folder, so the destination need not exist yet.
    const FilesystemInfo fromStorage = describeStorage(from);
    const FilesystemInfo toStorage = describeStorage(to);
    if (fromStorage.rootPath != toStorage.rootPath || fromStorage.fsType != toStorage.fsType) {
        error = std::make_error_code(std::errc::not_supported);
        qWarning() << "reflink/clone must be to the same device and filesystem! src and dst root filesystems do not match.";
        return false;
    }
    if (!blockCloneFile(from, to, error)) {
        qDebug() << "failed ioctl clone";
        if (error == std::errc::operation_not_supported)
            qWarning() << "clone/reflink is supported on btrfs and XFS only";
        return false;
    }
    return true;
}

clone::clone(const QString &source, const QString &destination) : m_source(source), m_destination(destination)
{
}

bool clone::cloningPossible()
{
    const QString from = m_source.absolutePath();
    const QString to = m_destination.absolutePath();
    const FilesystemInfo fromStorage = describeStorage(from);
    const FilesystemInfo toStorage = describeStorage(to);
    if (fromStorage.rootPath == toStorage.rootPath && cloneCapableFileSystems.contains(fromStorage.fsType)
        && cloneCapableFileSystems.contains(toStorage.fsType))
        return true;
    qWarning() << "Can not clone: not same device or not clone/reflink filesystem";
    qDebug() << "Source path:" << from;
    qDebug() << "Destination path:" << to;
    emit cloneFailed(from, to);
    return false;
}

bool clone::runAt(const QString &offset, bool dryRun)
{
    // A dry run must pass this check too; a refusal emits cloneFailed with the two root folders,
    // not with a file.
    if (!cloningPossible())
        return false;
    m_cloned = 0;
    m_failedPairs.clear();

    const QString clonedRoot = joinPaths(m_source.absolutePath(), offset);
    m_targetRoot = joinPaths(m_destination.absolutePath(), offset);
    if (QFileInfo(clonedRoot).isDir()) {
        forEachFile(clonedRoot, [this, dryRun](const QString &path, const QString &relative) {
            cloneEntry(path, relative, dryRun);
        });
    } else {
        // The empty relative path makes the target root itself the destination file.
        cloneEntry(clonedRoot, QString(), dryRun);
    }
    return m_failedPairs.isEmpty();
}

void clone::cloneEntry(const QString &source, const QString &relative, bool dryRun)
{
    if (!matcherTakes(m_matcher, m_whitelist, relative))
        return;
    const QString destination = relative.isEmpty() ? m_targetRoot : joinPaths(m_targetRoot, relative);

    std::error_code error;
    // Stays true in a dry run, which therefore counts and signals the entry without touching the
    // disk.
    bool cloned = true;
    if (!dryRun) {
        makeParentFolder(destination);
        cloned = cloneFile(source, destination, error);
    }
    if (!cloned) {
        qDebug() << "Failed to clone files: error" << error.value() << "message"
                 << QString::fromStdString(error.message());
        qDebug() << "Source file:" << source;
        qDebug() << "Destination file:" << destination;
        // Recording the pair instead of stopping lets the remaining files still be tried.
        m_failedPairs.append({source, destination});
        emit cloneFailed(source, destination);
        return;
    }
    ++m_cloned;
    emit fileCloned(source, destination);
}

} // namespace FS
