/*
 * Builds a list model from two sources: the base names of the files in the built-in folders, read
 * once on construction, and the images found by scanning the icons folder. Importing and deleting
 * touch only the disk; the watcher then triggers a scan, which compares the files with the rows,
 * applies the differences and sorts. Lookups by key go through m_keyIndex, so it has to match
 * m_entries whenever a signal lets views or listeners ask the model.
 */
#include "ui/icons/IconList.h"

#include "core/FileDrops.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "ui/icons/IconUtils.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QImageReader>
#include <QPixmap>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <set>

namespace {

const QString fallbackKey = QStringLiteral("grass");

// The image of an icon file; null when the file is no image Qt can draw. JPEG files are read
// whole, as the icon engine would read them again at every size.
QIcon loadIconFile(const QString &path)
{
    QIcon icon;
    if (path.endsWith(QLatin1String(".jpg")) || path.endsWith(QLatin1String(".jpeg")))
        icon.addPixmap(QPixmap(path), QIcon::Normal, QIcon::Off);
    else
        icon.addFile(path, {}, QIcon::Normal, QIcon::Off);
    // A broken SVG still makes an icon; only drawing it tells.
    if (icon.isNull() || icon.pixmap(QSize(16, 16)).isNull())
        return {};
    return icon;
}

// The key is the file name up to its last dot: "my.pack.png" gives "my.pack". Files with the same
// base name share one key and so one row, whatever their suffix or subfolder.
QString keyOf(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}

} // namespace

IconList::IconList(const QStringList &builtinFolders, const QString &folder)
    : QAbstractListModel(nullptr), m_folder(QString())
{
    // A set, so that a name found in several built-in folders, or with several suffixes, is added
    // once.
    std::set<QString> builtinKeys;
    for (const QString &builtinFolder : builtinFolders) {
        const QFileInfoList files = QDir(builtinFolder).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo &file : files)
            builtinKeys.insert(file.completeBaseName());
    }
    for (const QString &key : builtinKeys)
        addBuiltIn(key);

    m_watcher = std::make_unique<QFileSystemWatcher>();
    // Any change in the folder or a subfolder is found by scanning the whole folder again.
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this,
            [this] { directoryChanged(m_folder.path()); });
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, &IconList::fileChanged);

    // The watcher has to exist by now, as the scan registers paths with it. The built-in rows are
    // in place too, so a user's file of the same key lands on top of its built-in row.
    directoryChanged(folder);
    emit iconUpdated({});
}

IconList::~IconList() = default;

int IconList::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows exist under the invalid root index, and an icon has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant IconList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size() || index.column() != 0)
        return {};
    const IconEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.name();
    case Qt::DecorationRole:
        return entry.icon();
    case Qt::UserRole:
        return entry.key();
    default:
        return {};
    }
}

Qt::ItemFlags IconList::flags(const QModelIndex &index) const
{
    // The invalid index gets the drop flag too; it stands for the space beside the icons, where a
    // drop is just as welcome.
    return QAbstractListModel::flags(index) | Qt::ItemIsDropEnabled;
}

QStringList IconList::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions IconList::supportedDropActions() const
{
    return Qt::CopyAction;
}

bool IconList::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                            const QModelIndex &parent)
{
    Q_UNUSED(row)
    Q_UNUSED(column)
    Q_UNUSED(parent)
    const auto files = FileDrops::localFiles(data, action);
    if (!files)
        return false;
    // A failed import is logged and does not stop the files after it; the drop still counts as
    // handled.
    for (const QString &file : *files) {
        if (const auto imported = importIconFile(file); !imported)
            qWarning() << "Dropped icon not imported:" << imported.error();
    }
    return true;
}

QIcon IconList::iconFor(const QString &key) const
{
    // The fallback serves keys without a row. A known key gives its own icon, even a null one.
    if (const IconEntry *found = entry(key))
        return found->icon();
    if (const IconEntry *fallback = entry(fallbackKey))
        return fallback->icon();
    return {};
}

int IconList::indexOfKey(const QString &key) const
{
    return m_keyIndex.value(key == QLatin1String("default") ? fallbackKey : key, -1);
}

const IconEntry *IconList::entry(const QString &key) const
{
    const int row = indexOfKey(key);
    return row < 0 ? nullptr : &m_entries.at(row);
}

bool IconList::isIconAvailable(const QString &key) const
{
    const IconEntry *found = entry(key);
    return found && found->hasFile();
}

bool IconList::deleteIconFile(const QString &key)
{
    const IconEntry *found = entry(key);
    if (!found || !found->hasFile())
        return false;
    // A present file variant is also the current one, as File is the highest source, so filePath()
    // gives the user's image and not the empty path of a built-in.
    return FS::removePath(found->filePath());
}

Expected<void> IconList::importIconFile(const QString &source, const QString &name)
{
    // The checks below read only the names and the source file or look for existing icons; nothing
    // is copied until they have all passed.
    const QFileInfo info(source);
    if (!info.isFile() || !info.isReadable())
        return Unexpected(tr("Cannot import the icon %1: it is no readable file").arg(source));
    if (!Icons::isSupportedSuffix(info.suffix()))
        return Unexpected(tr("Cannot import the icon %1: \"%2\" files are not icons").arg(source, info.suffix()));
    // Packs name their icons: a name that is more than a file name would place the copy
    // elsewhere.
    const QString fileName = name.isEmpty() ? info.fileName() : name;
    if (!FS::isPlainFileName(fileName))
        return Unexpected(tr("Refusing the icon name \"%1\": it is not a plain file name").arg(fileName));
    const auto target = FS::confinedPath(folderPath(), fileName);
    if (!target)
        return Unexpected(target.error());

    // The user's own image of that key would be hidden, or swapped in and out at every scan.
    const QString key = QFileInfo(fileName).completeBaseName();
    // Three cases: the list has a user's image of the key, perhaps from a subfolder; the folder
    // holds one that no scan has taken in yet, where "creeper.png" also blocks "creeper.svg"; or
    // something else already has the exact target name.
    if (isIconAvailable(key) || !Icons::findFileByBaseName(folderPath(), key).isEmpty() || FS::entryExists(*target))
        return Unexpected(tr("Cannot import the icon %1: the icon \"%2\" exists already").arg(source, key));

    // The suffix is only what the file claims to be: an icon is a file that decodes as an image.
    QImageReader reader(source);
    if (reader.read().isNull())
        return Unexpected(tr("Cannot import the icon %1: it is no image (%2)").arg(source, reader.errorString()));

    QFile file(source);
    // QFile::copy() fails when the target exists, so a file that appeared after the check above is
    // not overwritten.
    if (!file.copy(*target))
        return Unexpected(tr("Cannot copy the icon %1 to %2: %3").arg(source, *target, file.errorString()));
    return {};
}

void IconList::directoryChanged(const QString &path)
{
    const QString absolute = QDir(path).absolutePath();
    if (!m_folderSet || absolute != m_folder.absolutePath()) {
        m_folderSet = true;
        m_folder.setPath(path);
        m_folder.refresh();
        stopWatching();
        startWatching();
    }

    // A missing folder is made again. When that fails the scan ends here and the rows stay as they
    // were.
    if (!m_folder.exists() && !FS::makeFolder(m_folder.absolutePath()))
        return;
    // QDir can hold on to file information it read earlier; the comparison below needs the present
    // state of the disk.
    m_folder.refresh();

    const QStringList onDisk = filesOnDisk();
    const QSet<QString> onDiskSet(onDisk.begin(), onDisk.end());
    // Absolute paths on both sides make the comparison a plain string lookup. They are gathered
    // before the loops below, because removing a file can take its entry out of m_entries.
    QSet<QString> known;
    for (const IconEntry &entry : std::as_const(m_entries)) {
        if (entry.hasFile())
            known.insert(QFileInfo(entry.filePath()).absoluteFilePath());
    }

    // Removals come before additions because both work by key. When "creeper.png" was renamed to
    // "creeper.svg", adding first would put the new image in the row's file slot, and removing the
    // old path would then empty that same slot.
    for (const QString &path : std::as_const(known)) {
        if (!onDiskSet.contains(path))
            removeFile(path);
    }
    for (const QString &path : onDisk) {
        if (known.contains(path))
            continue;
        qDebug() << "Adding icon" << path;
        const QString key = keyOf(path);
        // A file that cannot be drawn gets neither a row nor a watch. It stays unknown, so the
        // next scan tries it again.
        if (addFile(key, entryName(path), path)) {
            m_watcher->addPath(path);
            emit iconUpdated(key);
        }
    }

    // New rows were appended at the end; this puts them in their place by key.
    sortByKey();
    for (const IconEntry &entry : std::as_const(m_entries))
        emit iconUpdated(entry.key());
}

void IconList::fileChanged(const QString &path)
{
    qDebug() << "Checking icon" << path;
    if (!QFileInfo::exists(path))
        return; // the folder's scan takes the removal
    const int row = indexOfKey(keyOf(path));
    if (row < 0 || !m_entries.at(row).hasFile())
        return;
    const QIcon icon = loadIconFile(path);
    // A file that cannot be drawn at the moment, for instance because it is still being written,
    // leaves the previous image showing.
    if (icon.isNull())
        return;
    m_entries[row].reloadFile(icon);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::DecorationRole});
    emit iconUpdated(m_entries.at(row).key());
}

void IconList::addBuiltIn(const QString &key)
{
    const int row = indexOfKey(key);
    if (row >= 0) {
        // A user's file on this row goes on showing; only the variant beneath it changes.
        m_entries[row].replaceBuiltIn(key);
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed, {Qt::DecorationRole});
        return;
    }
    const int newRow = int(m_entries.size());
    // endInsertRows() tells the views about the row, so the entry and its place in the key index
    // both have to be set before it.
    beginInsertRows({}, newRow, newRow);
    IconEntry entry(key, key);
    entry.replaceBuiltIn(key);
    m_entries.append(entry);
    m_keyIndex.insert(key, newRow);
    endInsertRows();
}

// Loads the image before touching the model, so a failure leaves the rows unchanged. The name
// counts only for a new row; an existing one keeps the name it has.
bool IconList::addFile(const QString &key, const QString &name, const QString &path)
{
    const QIcon icon = loadIconFile(path);
    if (icon.isNull()) {
        qWarning() << "Skipped icon file" << path << ": it is no image that can be drawn";
        return false;
    }
    // The lookup maps "default" to "grass", so a file "default.png" becomes the image of the grass
    // row when there is one.
    const int row = indexOfKey(key);
    if (row >= 0) {
        m_entries[row].replace(icon, path);
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed, {Qt::DecorationRole});
        return true;
    }
    const int newRow = int(m_entries.size());
    beginInsertRows({}, newRow, newRow);
    IconEntry entry(key, name);
    entry.replace(icon, path);
    m_entries.append(entry);
    m_keyIndex.insert(key, newRow);
    endInsertRows();
    return true;
}

void IconList::removeFile(const QString &path)
{
    qDebug() << "Removing icon" << path;
    const QString key = keyOf(path);
    const int row = indexOfKey(key);
    if (row < 0)
        return;
    m_entries[row].removeFile();
    // A row with a built-in variant under the file falls back to it and stays; a row that had only
    // the file goes.
    if (m_entries.at(row).type() == IconSource::None) {
        beginRemoveRows({}, row, row);
        m_entries.removeAt(row);
        // The rows after the removed one move up, so old row 3 becomes 2 when row 2 goes. The
        // index has to follow before endRemoveRows() lets the views ask again.
        rebuildKeyIndex();
        endRemoveRows();
    } else {
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed, {Qt::DecorationRole});
    }
    m_watcher->removePath(path);
    emit iconUpdated(key);
}

// The files directly in the folder and those directly in its subfolders, by name.
QStringList IconList::filesOnDisk() const
{
    QStringList files;
    const QFileInfoList entries = m_folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (!entry.isDir()) {
            files.append(entry.absoluteFilePath());
            continue;
        }
        const QFileInfoList inner = QDir(entry.absoluteFilePath()).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo &file : inner)
            files.append(file.absoluteFilePath());
    }
    return files;
}

// A file in a subfolder is named after the subfolder too: "retro » creeper".
QString IconList::entryName(const QString &path) const
{
    // For "retro/creeper.png" the path is "retro" and the base name "creeper"; a file directly in
    // the folder has the path "." and keeps its plain base name.
    const QFileInfo relative(m_folder.relativeFilePath(path));
    const QString base = relative.completeBaseName();
    if (relative.path() == QLatin1String("."))
        return base;
    const QStringList parts = relative.path().split(QLatin1Char('/'), Qt::SkipEmptyParts) << base;
    return parts.join(QStringLiteral(" \u00bb "));
}

void IconList::startWatching()
{
    const QString path = m_folder.absolutePath();
    FS::makeFolder(path);
    m_watching = false;
    if (m_folder.exists()) {
        m_watching = m_watcher->addPath(path);
        // QFileSystemWatcher does not watch recursively, so the direct subfolders are added one by
        // one, to the same depth that filesOnDisk() reads.
        const QFileInfoList subfolders = m_folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo &subfolder : subfolders) {
            if (m_watcher->addPath(subfolder.absoluteFilePath()))
                m_watching = true;
        }
    }
    if (m_watching)
        qDebug() << "Started watching" << path;
    else
        qDebug() << "Failed to start watching" << path;
}

void IconList::stopWatching()
{
    if (!m_watching)
        return;
    // removePaths() complains about an empty list, hence the tests. The watches on single files,
    // added by earlier scans, go along with those on the folders.
    if (const QStringList files = m_watcher->files(); !files.isEmpty())
        m_watcher->removePaths(files);
    if (const QStringList folders = m_watcher->directories(); !folders.isEmpty())
        m_watcher->removePaths(folders);
    m_watching = false;
}

// Sorts the rows by key and moves the views' persistent indexes along.
void IconList::sortByKey()
{
    qDebug() << "Sorting icon list...";
    // Row numbers are sorted instead of the entries, because the persistent indexes need the old
    // row of each new one. Keys "zombie", "axe" give the order {1, 0}: new row 0 comes from old
    // row 1.
    std::vector<int> order(std::size_t(m_entries.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return QString::localeAwareCompare(m_entries.at(a).key(), m_entries.at(b).key()) < 0;
    });

    // Has to come before any entry moves: views note their persistent indexes on this signal and
    // expect them to be valid again at layoutChanged().
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<IconEntry> sorted;
    sorted.reserve(m_entries.size());
    QModelIndexList from;
    QModelIndexList to;
    for (int newRow = 0; newRow < int(order.size()); ++newRow) {
        const int oldRow = order[std::size_t(newRow)];
        sorted.append(m_entries.at(oldRow));
        if (oldRow != newRow) {
            // Sorting keeps the number of rows, so both the old and the new row have a valid index
            // while m_entries still has the old order.
            from.append(index(oldRow));
            to.append(index(newRow));
        }
    }
    m_entries = std::move(sorted);
    changePersistentIndexList(from, to);
    // Before layoutChanged(), as views and listeners may look up keys as soon as they hear it.
    rebuildKeyIndex();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Needed after rows move or go; an appended row records its own place.
void IconList::rebuildKeyIndex()
{
    m_keyIndex.clear();
    for (int row = 0; row < m_entries.size(); ++row)
        m_keyIndex.insert(m_entries.at(row).key(), row);
}
