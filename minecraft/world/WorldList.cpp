/*
 * Presents the worlds of one saves folder as a table model and keeps it in step with the disk.
 * reload() lists the folder and swaps in fresh rows, then loadWorldsAsync() starts a job per row
 * that reads a World of its own and passes it back through a queued call to takeLoadedWorld(). The
 * watcher leads back to reload(), so pointers into m_worlds are short-lived. Jobs hold a plain
 * pointer to the list, which is why the destructor waits for m_jobs. Drops and deleteRange()
 * change the disk directly, while the make functions hand out tasks for the same kinds of change.
 */
#include "minecraft/world/WorldList.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/files/SavePathRegistry.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/world/CopyWorldTask.h"
#include "minecraft/world/DeleteWorldTask.h"
#include "minecraft/world/InstallWorldTask.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QMimeData>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent>

WorldList::WorldList(const QString &savesFolder, BaseInstance *instance, QObject *parent)
    : QAbstractListModel(parent), m_instance(instance), m_watcher(new QFileSystemWatcher(this))
{
    // A failure here is only logged: folderReadable() then makes reload() return false and the
    // list stays without rows.
    if (!FS::makeFolder(savesFolder))
        qWarning() << "Cannot create the folder" << savesFolder;
    m_folder.setPath(savesFolder);
    // Files are listed beside folders so that dropMimeData() can tell when a dropped archive
    // already lies here; reload() skips them.
    m_folder.setFilter(QDir::Readable | QDir::NoDotAndDotDot | QDir::Files | QDir::Dirs);
    m_folder.setSorting(QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &WorldList::directoryChanged);
}

// A walk over a large world takes long, and the list waits for it when it goes: the walk
// looks at the flag between files.
qint64 WorldList::sizeOnDisk(const QFileInfo &source, const std::atomic_bool &cancelled)
{
    // An archive counts with its packed size. The suffix is what follows the last dot, so
    // "my.world.zip" is an archive too.
    if (source.isFile() && source.suffix() == QLatin1String("zip"))
        return source.size();
    if (!source.isDir())
        return -1;
    qint64 total = 0;
    QDirIterator files(source.absoluteFilePath(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        // A partial sum would pass for a real size, so a cancelled walk gives -1 instead.
        if (cancelled.load())
            return -1;
        total += files.nextFileInfo().size();
    }
    return total;
}

WorldList::~WorldList()
{
    // Running jobs still post calls to this object, so they must have ended before its members go.
    // Calls already queued are dropped by Qt together with the object.
    stopJobs();
}

void WorldList::stopJobs()
{
    // The flag is set before the first wait, so that all loading jobs wind down at the same time.
    // cancel() cannot stop a QtConcurrent::run function that has begun: a loading job leaves at
    // its next look at the flag, while the removal of a leftover copy does not look at it and is
    // waited out.
    m_cancelled->store(true);
    for (QFuture<void> &job : m_jobs) {
        job.cancel();
        job.waitForFinished();
    }
    m_jobs.clear();
}

QString WorldList::instanceFolder() const
{
    if (!m_instance)
        return m_folder.absolutePath();
    return QDir(m_instance->instanceRoot()).absolutePath();
}

void WorldList::beginWatching()
{
    if (m_watching)
        return;
    // m_watching is still false during this reload, so its own watchNewFolders() adds no watch.
    // The call at the end does, using the folders that this reload found.
    reload();
    m_watching = m_watcher->addPath(m_folder.absolutePath());
    qDebug() << (m_watching ? "Started watching" : "Failed to start watching") << m_folder.absolutePath();
    watchNewFolders();
}

void WorldList::endWatching()
{
    if (!m_watching)
        return;
    // removePath() returns false when the path could not be dropped; m_watching then stays true
    // and keeps telling the real state. Once it is false, watchNewFolders() wants nothing and
    // drops the remaining folder watches.
    m_watching = !m_watcher->removePath(m_folder.absolutePath());
    qDebug() << (m_watching ? "Failed to stop watching" : "Stopped watching") << m_folder.absolutePath();
    watchNewFolders();
}

// The game makes a new world's folder first and writes its "level.dat" seconds later, once the
// world is generated: a change inside the folder, which a watch of the saves folder does not
// see. Folders without one are watched themselves until they become worlds or go.
void WorldList::watchNewFolders()
{
    // Only the difference is applied: with "A" and "B" watched and "B" and "C" wanted, "A" is
    // removed, "C" is added and "B" is left alone. The watch of the saves folder itself belongs to
    // beginWatching() and endWatching().
    const QStringList wanted = m_watching ? m_foldersWithoutLevel : QStringList();
    const QStringList watched = m_watcher->directories();
    for (const QString &path : watched) {
        if (path != m_folder.absolutePath() && !wanted.contains(path))
            m_watcher->removePath(path);
    }
    for (const QString &path : wanted) {
        if (!watched.contains(path))
            m_watcher->addPath(path);
    }
}

// A copy killed part-way leaves its work folder; one that no copy of this run is writing now
// is removed, on a worker, since it may be a whole world's worth of files.
void WorldList::removeLeftoverCopies()
{
    // QDir::Hidden is given here because the filter of m_folder lacks it; a hidden work folder
    // would otherwise never be found.
    const QStringList leftovers =
        m_folder.entryList({World::workFolderPattern()}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : leftovers) {
        const QString path = m_folder.absoluteFilePath(name);
        m_jobs.append(QtConcurrent::run(QThreadPool::globalInstance(), [path] {
            // The busy check runs inside the job, just before the removal, so it judges the state
            // of that moment and not of the time of queueing.
            auto *services = AppServices::instance();
            if (services && services->savePaths().isSavePathBusy(path))
                return;
            qDebug() << "Removing the work folder of a world copy that was cut short:" << path;
            FS::removePath(path);
        }));
    }
}

void WorldList::directoryChanged(const QString &)
{
    reload();
}

bool WorldList::folderReadable() const
{
    // A new QFileInfo on each call takes the answer from the disk and not from an earlier look.
    const QFileInfo info(m_folder.absolutePath());
    return info.isDir() && info.isReadable();
}

bool WorldList::reload()
{
    // Checked before anything is changed, so a folder that is gone for a moment does not empty the
    // list.
    if (!folderReadable())
        return false;
    // QDir keeps the listing it once made; without this the reload would see the old entries.
    m_folder.refresh();
    QList<World> found;
    m_foldersWithoutLevel.clear();
    const QFileInfoList entries = m_folder.entryInfoList();
    for (const QFileInfo &entry : entries) {
        // Work folders are left out by name, so a copy in progress shows up neither as a world nor
        // as a folder to watch.
        if (!entry.isDir() || World::isWorkFolder(entry.fileName()))
            continue;
        World world(entry);
        if (world.isValid())
            found.append(world);
        else
            m_foldersWithoutLevel.append(entry.absoluteFilePath());
    }
    watchNewFolders();
    removeLeftoverCopies();
    // The reset tells views to forget their indexes. Pointers handed out under WorldPointerRole
    // end here as well.
    beginResetModel();
    m_worlds = std::move(found);
    endResetModel();
    // Must follow the swap, as the jobs take their paths and row numbers from the new m_worlds.
    loadWorldsAsync();
    return true;
}

void WorldList::loadWorldsAsync()
{
    // Each reload adds a job per row, so finished ones are dropped here to keep the list from
    // growing. Jobs of an earlier reload may still run; takeLoadedWorld() sorts out their results.
    m_jobs.removeIf([](const QFuture<void> &job) { return job.isFinished(); });
    for (int row = 0; row < m_worlds.size(); ++row) {
        // The list waits for its jobs before it goes, so the job may hold it plainly. The job
        // gets the path, not the row's QFileInfo: copies of one share what it cached of the
        // file, filled in by const getters without a lock, and a look there from this thread
        // (the shortcut dialog reading the worlds) could meet a half-refreshed cache that
        // called the world's folder no folder.
        m_jobs.append(QtConcurrent::run(QThreadPool::globalInstance(),
                                        [list = this, path = m_worlds.at(row).source().filePath(), row,
                                         cancelled = m_cancelled] {
                                            if (cancelled->load())
                                                return;
                                            const QFileInfo source(path);
                                            World world(source);
                                            world.loadDetails();
                                            world.setSizeOnDisk(sizeOnDisk(source, *cancelled));
                                            // A cancelled walk left -1 as the size, so this result
                                            // is not worth posting.
                                            if (cancelled->load())
                                                return;
                                            // Only the list's own thread may change m_worlds,
                                            // hence the queued call with the list as its context.
                                            QMetaObject::invokeMethod(
                                                list, [list, row, world] { list->takeLoadedWorld(row, world); },
                                                Qt::QueuedConnection);
                                        }));
    }
}

void WorldList::takeLoadedWorld(int row, const World &world)
{
    // A reload since the job began may have put another world in that row.
    if (row >= m_worlds.size() || m_worlds.at(row).source() != world.source())
        return;
    m_worlds[row] = world;
    // The details feed several columns, so the whole row is announced.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int WorldList::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_worlds.size());
}

int WorldList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString WorldList::linkText(const World &world) const
{
    // The first case that applies wins: a load error hides any link note, and a symbolic link goes
    // before a hard one. linkToolTip() keeps the same order, so text and tip agree.
    if (!world.loadError().isEmpty())
        return world.loadError();
    if (world.isSymbolicallyLinked(instanceFolder()))
        return tr("This world is symbolically linked from elsewhere.");
    if (world.isHardLinked())
        return tr("\nThis world is hard linked elsewhere.");
    return {};
}

QString WorldList::linkToolTip(const World &world) const
{
    if (!world.loadError().isEmpty())
        return world.loadError();
    if (world.isSymbolicallyLinked(instanceFolder()))
        return tr("Warning: This world is symbolically linked from elsewhere. Editing it will also change the "
                  "original.\nCanonical Path: %1")
            .arg(world.canonicalPath());
    if (world.isHardLinked())
        return tr("Warning: This world is hard linked elsewhere. Editing it will also change the original.");
    return world.folderName();
}

QVariant WorldList::displayData(const World &world, int column) const
{
    switch (column) {
    case NameColumn:
        return world.levelName();
    case GameModeColumn:
        return world.gameType().toDisplayString();
    case LastPlayedColumn:
        return world.lastPlayed();
    case SizeColumn:
        // Binary units with two decimals: 1536 bytes read as 1.50 KiB in an English locale.
        return QLocale().formattedDataSize(world.sizeOnDisk(), 2, QLocale::DataSizeIecFormat);
    case InfoColumn:
        return linkText(world);
    default:
        return {};
    }
}

QVariant WorldList::data(const QModelIndex &index, int role) const
{
    // Turns away indexes of another model, below a cell or past the last row, so the at() that
    // follows stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const World &world = m_worlds.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return displayData(world, index.column());
    case Qt::ToolTipRole:
        return index.column() == InfoColumn ? linkToolTip(world) : world.folderName();
    case Qt::UserRole:
        // The plain number can be sorted; as text, "10.00 KiB" would come before "9.00 KiB".
        if (index.column() == SizeColumn)
            return world.sizeOnDisk();
        return displayData(world, index.column());
    case WorldPointerRole:
        // This is the address of the entry inside m_worlds, not a copy. Use it at once, since a
        // reload or a removed row can leave it dangling.
        return QVariant::fromValue<void *>(const_cast<World *>(&world));
    case FolderPathRole:
        return QDir::toNativeSeparators(m_folder.absoluteFilePath(world.folderName()));
    case SeedRole:
        return world.seed();
    case LevelNameRole:
        return world.levelName();
    case LastPlayedRole:
        return world.lastPlayed();
    case SizeRole:
        return world.sizeOnDisk();
    case IconPathRole:
        return world.iconPath();
    default:
        return {};
    }
}

QVariant WorldList::headerData(int section, Qt::Orientation, int role) const
{
    // Both arrays follow the order of Column and need one entry per column. QT_TR_NOOP only marks
    // the texts for the translation tools; tr() translates them on each call.
    static const char *const names[] = {QT_TR_NOOP("Name"), QT_TR_NOOP("Game Mode"), QT_TR_NOOP("Last Played"),
                                        QT_TR_NOOP("Size"), QT_TR_NOOP("Info")};
    static const char *const tips[] = {
        QT_TR_NOOP("The name of the world."), QT_TR_NOOP("Game mode of the world."),
        QT_TR_NOOP("Date and time the world was last played."), QT_TR_NOOP("Size of the world on disk."),
        QT_TR_NOOP("Information and warnings about the world.")};
    if (section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return tr(names[section]);
    if (role == Qt::ToolTipRole)
        return tr(tips[section]);
    return {};
}

Qt::ItemFlags WorldList::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags base = QAbstractListModel::flags(index);
    if (index.isValid())
        return base | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable;
    // An invalid index is the empty area of the view, where worlds may be dropped too.
    return base | Qt::ItemIsDropEnabled;
}

QStringList WorldList::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData *WorldList::mimeData(const QModelIndexList &indexes) const
{
    QList<QUrl> urls;
    for (const QModelIndex &index : indexes) {
        // A selected row brings one index per column; taking column 0 alone adds each world once.
        if (index.column() != 0 || index.row() < 0 || index.row() >= m_worlds.size())
            continue;
        const World &world = m_worlds.at(index.row());
        if (!world.isValid() || !world.source().isDir())
            continue;
        const QString path = world.source().absoluteFilePath();
        qDebug() << path;
        urls.append(QUrl::fromLocalFile(path));
    }
    // The caller takes ownership, as Qt expects of mimeData().
    auto *data = new QMimeData();
    data->setUrls(urls);
    return data;
}

bool WorldList::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int, const QModelIndex &)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data || !(action & supportedDropActions()) || !data->hasUrls())
        return false;
    // Installing writes into the watched folder. With the watch off during the loop,
    // beginWatching() reloads once at the end. A list that was not watched is not reloaded here.
    const bool wasWatching = m_watching;
    if (wasWatching)
        endWatching();
    const QFileInfoList present = m_folder.entryInfoList();
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo file(url.toLocalFile());
        // A world dragged from this list and dropped back on it is already present and must not be
        // installed again.
        if (present.contains(file))
            continue;
        installWorldFile(file);
    }
    if (wasWatching)
        beginWatching();
    return true;
}

Qt::DropActions WorldList::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions WorldList::supportedDragActions() const
{
    return Qt::MoveAction;
}

void WorldList::installWorldFile(const QFileInfo &file)
{
    qDebug() << "installing:" << file.absoluteFilePath();
    World world(file);
    if (!world.isValid())
        return;
    if (const auto installed = world.installInto(m_folder.absolutePath()); !installed)
        qWarning() << "Cannot install" << file.absoluteFilePath() << ":" << installed.error();
}

bool WorldList::removeIcon(int row)
{
    if (row < 0 || row >= m_worlds.size())
        return false;
    World &world = m_worlds[row];
    // The row forgets its icon only once the file is gone, so model and disk agree.
    if (world.iconPath().isNull() || !QFile::remove(world.iconPath()))
        return false;
    world.clearIconPath();
    emit dataChanged(index(row, 0), index(row, 0), {IconPathRole});
    return true;
}

bool WorldList::deleteRange(int first, int last)
{
    if (first < 0 || last < first || last >= m_worlds.size())
        return false;
    for (int row = first; row <= last; ++row)
        m_worlds[row].removeFromDisk();
    beginRemoveRows(QModelIndex(), first, last);
    // The bounds are inclusive: rows 2 to 4 are 4 - 2 + 1 = 3 entries.
    m_worlds.remove(first, last - first + 1);
    endRemoveRows();
    emit changed();
    return true;
}

bool WorldList::removeWorld(const QFileInfo &source)
{
    // Looked up by path, because a row number may have shifted while a task was running.
    const QString path = source.absoluteFilePath();
    for (int row = 0; row < m_worlds.size(); ++row) {
        if (m_worlds.at(row).source().absoluteFilePath() != path)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_worlds.removeAt(row);
        endRemoveRows();
        emit changed();
        return true;
    }
    return false;
}

shared_qobject_ptr<InstallWorldTask> WorldList::makeInstallTask(const QFileInfo &archive)
{
    return shared_qobject_ptr<InstallWorldTask>(new InstallWorldTask(this, archive, m_folder.absolutePath()));
}

shared_qobject_ptr<CopyWorldTask> WorldList::makeCopyTask(int row, const QString &newName)
{
    if (row < 0 || row >= m_worlds.size())
        return nullptr;
    // The task gets the world's source and not the row number, which a reload could make point
    // elsewhere.
    return shared_qobject_ptr<CopyWorldTask>(
        new CopyWorldTask(this, m_worlds.at(row).source(), m_folder.absolutePath(), newName));
}

shared_qobject_ptr<DeleteWorldTask> WorldList::makeDeleteTask(int row)
{
    if (row < 0 || row >= m_worlds.size())
        return nullptr;
    return shared_qobject_ptr<DeleteWorldTask>(
        new DeleteWorldTask(this, m_worlds.at(row).source(), m_worlds.at(row).levelName()));
}
