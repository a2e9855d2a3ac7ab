/*
 * Puts check boxes on a file tree and decides which files an export leaves out. No box state is
 * stored per row: data() works it out from the tree of blocked paths, and a tick goes through
 * setData() and applyCheckState() into that tree, after which signalCheckStates() announces the
 * rows concerned. A second set, of ignored names, suffixes and paths, hides rows in the filter,
 * and isExcluded() joins both sets. Both trees hold paths in the form relativePath() gives.
 * loadBlockedPaths() has to come before saveBlockedPaths(), which otherwise writes over the file
 * unread.
 */
#include "ui/dialogs/export/FileIgnoreProxy.h"

#include "core/files/FileSystem.h"
#include "core/files/RegularFile.h"
#include "core/Expected.h"
#include "core/text/StringUtils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QQueue>

#include <memory>

FileIgnoreProxy::FileIgnoreProxy(QString root, QObject *parent) : QSortFilterProxyModel(parent), m_root(std::move(root))
{
}

// Gives the keys of both trees: a file "config/a.txt" under the root gives just that, and the root
// itself gives ".".
QString FileIgnoreProxy::relativePath(const QString &path) const
{
    return QDir(m_root).relativeFilePath(path);
}

// Adds to the sets without running the filter again, so it belongs before the rows are filtered.
// The folders are ignored at this one place, the names in any folder: with gameFolder "minecraft",
// "minecraft/logs" is ignored but "config/logs" is not.
void FileIgnoreProxy::installStandardIgnores(const QString &gameFolder)
{
    for (const char *name : {"logs", "crash-reports", ".cache", ".fabric", ".quilt"}) {
        const QString folder = QString::fromLatin1(name);
        m_ignoredPaths.insert(gameFolder.isEmpty() ? folder : QDir::cleanPath(gameFolder + QLatin1Char('/') + folder));
    }
    m_ignoredNames << QStringLiteral(".DS_Store") << QStringLiteral("thumbs.db") << QStringLiteral("Thumbs.db");
}

QVariant FileIgnoreProxy::data(const QModelIndex &index, int role) const
{
    const QModelIndex source = mapToSource(index);
    if (index.column() != 0 || role != Qt::CheckStateRole)
        return source.model() ? source.model()->data(source, role) : QVariant();
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (!files)
        return {};
    const QString path = relativePath(files->filePath(source));
    // Covered is tested first, since an excluded path can have a node as well and would pass the
    // second test. With only "config/a.txt" excluded, that file is unchecked, "config" has an
    // uncovered node and is partial, and "config/b.txt" has no node and is checked.
    if (m_blockedPaths.isCovered(path))
        return Qt::Unchecked;
    if (m_blockedPaths.contains(path))
        return Qt::PartiallyChecked;
    return Qt::Checked;
}

bool FileIgnoreProxy::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.column() != 0 || role != Qt::CheckStateRole)
        return sourceModel() && sourceModel()->setData(mapToSource(index), value, role);
    return applyCheckState(index, value.toInt());
}

Qt::ItemFlags FileIgnoreProxy::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const QModelIndex source = mapToSource(index);
    Qt::ItemFlags flags = sourceModel()->flags(source);
    if (index.column() == 0) {
        flags |= Qt::ItemIsUserCheckable;
        if (sourceModel()->hasChildren(source))
            flags |= Qt::ItemIsAutoTristate;
    }
    return flags;
}

// A tick on a path with a node is settled by remove(): an excluded path is uncovered, a partial
// folder loses the exclusions below it. A path without a node may still be excluded through a
// folder above, whose cover is then spread over its other entries.
bool FileIgnoreProxy::applyCheckState(const QModelIndex &index, int state)
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (!files)
        return false;
    const QString path = relativePath(files->filePath(mapToSource(index)));
    if (state == Qt::Unchecked) {
        m_blockedPaths.insert(path)->clear();
    } else if (state == Qt::PartiallyChecked || state == Qt::Checked) {
        if (!m_blockedPaths.remove(path)) {
            // With "config" excluded and "config/x/b.txt" ticked, the cover is "config": it goes,
            // and everything in "config" but "x" and everything in "config/x" but "b.txt" is
            // excluded instead.
            const QString cover = m_blockedPaths.coveringPrefix(path);
            if (!cover.isNull()) {
                qDebug() << "Blocked by cover" << cover;
                m_blockedPaths.remove(cover);
                excludeAllBut(cover, path);
            }
        }
    } else {
        return true;
    }
    signalCheckStates(index);
    return true;
}

// Lists the folders from the disk, not from the file-system model: a folder the view has not
// loaded yet still gets its entries excluded, so the export does not take them.
void FileIgnoreProxy::excludeAllBut(const QString &folder, const QString &keep)
{
    // Only folders on the way to keep are queued, so one folder is listed per level and not the
    // whole tree.
    QQueue<QString> queue;
    queue.enqueue(folder);
    while (!queue.isEmpty()) {
        const QString current = queue.dequeue();
        const QDir dir(FS::joinPaths(m_root, current));
        // Hidden and system entries are listed too; left out here, they would join the export once
        // the cover of their folder is gone.
        const QStringList names =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            const QString child = current + QLatin1Char('/') + name;
            if (child == keep)
                continue;
            // The added "/" keeps "config/ab" from passing for a folder above "config/abc.txt".
            if (keep.startsWith(child + QLatin1Char('/')))
                queue.enqueue(child);
            else
                m_blockedPaths.insert(child);
        }
    }
}

// A change can make the folders above partial or whole again and alters everything below, so both
// directions are announced. The way down covers the rows the proxy has so far.
void FileIgnoreProxy::signalCheckStates(const QModelIndex &index)
{
    const QList<int> roles{Qt::CheckStateRole};
    emit dataChanged(index, index, roles);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        emit dataChanged(up, up, roles);
    QQueue<QModelIndex> queue;
    queue.enqueue(index);
    while (!queue.isEmpty()) {
        const QModelIndex current = queue.dequeue();
        for (int row = 0; row < rowCount(current); ++row) {
            const QModelIndex child = this->index(row, 0, current);
            emit dataChanged(child, child, roles);
            queue.enqueue(child);
        }
    }
}

// Names and suffixes are matched with case and in any folder. The filter and the export both ask
// here, so what is hidden is also left out.
bool FileIgnoreProxy::isIgnored(const QFileInfo &file) const
{
    const QString name = file.fileName();
    if (m_ignoredNames.contains(name))
        return true;
    if (std::any_of(m_ignoredSuffixes.cbegin(), m_ignoredSuffixes.cend(),
                    [&name](const QString &suffix) { return name.endsWith(suffix); }))
        return true;
    return m_ignoredPaths.isCovered(relativePath(file.absoluteFilePath()));
}

// A partly excluded folder is not covered and gives false, so that the export can still go into
// it.
bool FileIgnoreProxy::isExcluded(const QFileInfo &file) const
{
    return m_blockedPaths.isCovered(relativePath(file.absoluteFilePath())) || isIgnored(file);
}

bool FileIgnoreProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (!files)
        return QSortFilterProxyModel::lessThan(left, right);
    const QFileInfo leftFile = files->fileInfo(left);
    const QFileInfo rightFile = files->fileInfo(right);
    // For a descending sort the base class passes the two rows swapped. The folder test below
    // turns with the order to undo that, which keeps folders above files both ways.
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    if (leftFile.isDir() != rightFile.isDir())
        return ascending ? leftFile.isDir() : rightFile.isDir();
    const auto byName = [&] { return StringUtils::compareNatural(leftFile.fileName(), rightFile.fileName(), Qt::CaseInsensitive); };
    switch (sortColumn()) {
    case 0:
        return byName() < 0;
    case 1:
        // A folder and a file never meet here, having been parted above. Two folders go by name
        // whatever size they report, and so do files of equal size.
        if (leftFile.size() != rightFile.size() && !(leftFile.isDir() && rightFile.isDir()))
            return leftFile.size() < rightFile.size();
        return ascending ? byName() < 0 : byName() >= 0;
    default:
        return QSortFilterProxyModel::lessThan(left, right);
    }
}

bool FileIgnoreProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (!files)
        return true;
    return !isIgnored(files->fileInfo(files->index(sourceRow, 0, sourceParent)));
}

// Columns 2 and 3 of QFileSystemModel are the type and the date. Dropping them leaves 0 and 1 with
// the same numbers in the proxy, which lessThan() relies on.
bool FileIgnoreProxy::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    return sourceColumn != 2 && sourceColumn != 3;
}

namespace {

// The exclusions of a ".packignore"; none when there is no such file.
Expected<std::shared_ptr<PathPrefixTree>> readBlockedPaths(const QString &fileName)
{
    // Uses nothing but its argument, as it runs apart from the thread of the proxy.
    auto paths = std::make_shared<PathPrefixTree>();
    QFile file(fileName);
    if (!file.exists())
        return paths;
    // An archive can bring a named pipe under that name, whose opening would wait for ever.
    if (const auto regular = FS::checkRegularFile(fileName); !regular)
        return Unexpected(regular.error());
    if (file.size() > FileIgnoreProxy::maxBlockedPathsBytes)
        return Unexpected(QStringLiteral("%1 is %2 bytes long, more than a list of excluded files takes (%3 bytes)")
                              .arg(fileName)
                              .arg(file.size())
                              .arg(FileIgnoreProxy::maxBlockedPathsBytes));
    if (!file.open(QIODevice::ReadOnly))
        return Unexpected(QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()));
    // Asks for one byte over the limit: 1048577 bytes back mean the file grew after its size was
    // checked, while exactly 1048576 still pass.
    const QByteArray bytes = file.read(FileIgnoreProxy::maxBlockedPathsBytes + 1);
    // A failed read() gives an empty array, which alone would look like a file without exclusions.
    if (file.error() != QFileDevice::NoError)
        return Unexpected(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
    if (bytes.size() > FileIgnoreProxy::maxBlockedPathsBytes)
        return Unexpected(QStringLiteral("%1 grew past %2 bytes while it was read").arg(fileName).arg(FileIgnoreProxy::maxBlockedPathsBytes));
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString line : lines) {
        // A file saved on Windows ends its lines with CR LF; the CR is no part of the path.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Such a line would stand for the whole folder and drop every exclusion read before it.
        if (line.split(QLatin1Char('/'), Qt::SkipEmptyParts).isEmpty()) {
            qWarning().noquote() << "Ignoring the line" << line << "of" << fileName << ": it names no path";
            continue;
        }
        paths->insert(line);
    }
    return paths;
}

} // namespace

// A successful read replaces the tree and does not merge with it; readingBlockedPaths() tells when
// to wait. A failed one leaves the tree alone. The signal comes in both cases, after the state is
// set.
void FileIgnoreProxy::loadBlockedPaths(const QString &fileName)
{
    m_fileState = FileState::Reading;
    m_reader.post([fileName] { return readBlockedPaths(fileName); },
                  [this](Expected<std::shared_ptr<PathPrefixTree>> read) {
                      if (!read) {
                          qWarning().noquote() << "The files excluded from exports are not read:" << read.error();
                          m_fileState = FileState::Unreadable;
                      } else {
                          beginResetModel();
                          m_blockedPaths = std::move(**read);
                          endResetModel();
                          m_fileState = FileState::Read;
                      }
                      emit blockedPathsRead();
                  });
}

// A proxy that was never asked to load writes too, and no exclusions give an empty file. A failed
// write is only logged.
void FileIgnoreProxy::saveBlockedPaths(const QString &fileName) const
{
    if (m_fileState == FileState::Reading || m_fileState == FileState::Unreadable) {
        qWarning().noquote() << "Keeping" << fileName << "as it is: it was not read";
        return;
    }
    QStringList lines = m_blockedPaths.paths();
    // The reader takes one CR off the end of a line: a name that ends in one gets another.
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.append(QLatin1Char('\r'));
    }
    const auto written = FS::writeBytes(fileName, lines.join(QLatin1Char('\n')).toUtf8());
    if (!written)
        qWarning() << "Failed to write" << fileName << ":" << written.error();
}
