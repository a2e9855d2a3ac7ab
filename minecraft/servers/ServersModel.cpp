/*
 * Presents the server list of one folder as an editable table and keeps it in step with the file.
 * Loading runs on a worker and lands in takeLoaded, which replaces all entries and gives them new
 * keys. Edits change m_entries, notify the views and call scheduleSave, whose timer ends in
 * save_internal. m_dirty marks edits not yet written, and m_stamp holds the state of the file as
 * last read or written, so that foreign changes can be detected. A non-empty m_loadError blocks
 * saving. Status queries run alongside and find their entries by key and generation.
 */
#include "minecraft/servers/ServersModel.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "minecraft/launch/MinecraftTarget.h"
#include "minecraft/servers/ServerListFile.h"

#include <QDebug>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QImage>
#include <QPixmap>

#include <algorithm>

ServersModel::ServersModel(const QString &path, QObject *parent)
    : QAbstractTableModel(parent), m_path(path), m_watcher(new QFileSystemWatcher(this))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(defaultSaveDelay);
    connect(&m_saveTimer, &QTimer::timeout, this, &ServersModel::save_internal);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ServersModel::fileChanged);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ServersModel::dirChanged);
    m_pingFactory = [](const QString &domain, quint16 port) { return ServerPingTask::Ptr(new ServerPingTask(domain, port)); };
}

ServersModel::~ServersModel()
{
    // The queries' connections must not outlive the list they report to, and the ends of the
    // aborted ones must not land on it while it goes.
    ++m_queryGeneration;
    if (m_currentQuery)
        m_currentQuery->abort();
}

// m_path is the folder, which is also what the watcher is given; the file itself may not exist
// yet.
QString ServersModel::filePath() const
{
    return FS::joinPaths(m_path, QStringLiteral("servers.dat"));
}

// The first call loads the list. Later ones compare the file's stamp and reload only if it changed
// while nobody was observing.
void ServersModel::observe()
{
    if (m_observed)
        return;
    m_observed = true;
    if (!m_loaded)
        load();
    else
        reloadIfChangedOnDisk();
    updateWatcher();
}

// Only the watching ends here. A pending save keeps its timer and is still written.
void ServersModel::unobserve()
{
    if (!m_observed)
        return;
    m_observed = false;
    updateWatcher();
}

// Locks are not counted: a second call does nothing, and a single unlock undoes them. Saving has
// to come before the watch starts and before the game gets to read the file.
void ServersModel::lock()
{
    if (m_locked)
        return;
    // The game reads the file when it starts: what the user changed must be in it.
    if (m_dirty)
        save_internal();
    m_locked = true;
    updateWatcher();
}

void ServersModel::unlock()
{
    if (!m_locked)
        return;
    m_locked = false;
    // The game may have rewritten the file in place, which the folder watch does not see.
    if (m_observed)
        reloadIfChangedOnDisk();
    updateWatcher();
}

// A missing file gives the default stamp, so a file that appears or vanishes differs from the
// stored stamp just as a rewritten one does.
ServersModel::FileStamp ServersModel::currentStamp() const
{
    const QFileInfo info(filePath());
    if (!info.exists())
        return {};
    return {true, info.lastModified(), info.size()};
}

void ServersModel::reloadIfChangedOnDisk()
{
    // A pending save holds the user's newest edits; it is written when its time comes.
    if (m_loaded && !m_dirty && currentStamp() != m_stamp)
        load();
}

// The file is read and parsed on a worker: a large one would hold the window. Edits wait for
// the list (isEditable()); a newer load supersedes one still on its way.
void ServersModel::load()
{
    // A reload replaces the entries, so edits still waiting are given up together with their
    // timer; otherwise the timer would go off after the file's content had taken their place.
    m_dirty = false;
    m_saveTimer.stop();
    m_loading = true;
    m_reader.cancel();
    const QString path = filePath();
    // Taken before the read. If the file changes while the worker reads it, the stored stamp is
    // already out of date and the next comparison loads it again. Path and stamp are copied so
    // that the worker does not touch the model.
    const FileStamp stamp = currentStamp();
    m_reader.post(
        [path, exists = stamp.exists]() -> Expected<ServerListFile::Contents> {
            // A missing file counts as an empty list rather than an error, so servers can be added
            // and the first save creates it.
            if (!exists)
                return ServerListFile::Contents{};
            return ServerListFile::read(path);
        },
        [this, stamp](Expected<ServerListFile::Contents> contents) { takeLoaded(stamp, std::move(contents)); });
}

void ServersModel::takeLoaded(const FileStamp &stamp, Expected<ServerListFile::Contents> contents)
{
    m_loading = false;
    beginResetModel();
    const QString previousError = m_loadError;
    m_loadError.clear();
    m_entries.clear();
    m_otherTags.reset();
    // The icons are cached by entry key, and the entries below get new keys, so the old pictures
    // could not be found again.
    m_icons.clear();
    m_stamp = stamp;
    if (contents) {
        m_entries = std::move(contents->entries);
        m_otherTags = std::move(contents->otherTags);
    } else {
        // The entries stay empty in this case, and the error text keeps scheduleSave and
        // save_internal from writing that empty list over the file.
        m_loadError = tr("The server list %1 cannot be read, so it is left as it is: %2").arg(filePath(), contents.error());
        qWarning().noquote() << m_loadError;
    }
    // Keys are not reused across loads. A ping started before a reload therefore finds no row for
    // its key, and its result is dropped instead of landing on another server.
    for (ServerEntry &entry : m_entries)
        entry.key = m_nextKey++;
    m_loaded = true;
    endResetModel();
    // Emitted after the reset has ended, so that listeners see the finished model, and only when
    // the text differs from before.
    if (m_loadError != previousError)
        emit loadErrorChanged();
}

void ServersModel::scheduleSave()
{
    if (!m_loaded || !m_loadError.isEmpty()) {
        qWarning() << "Server list should never save if it didn't successfully load, path:" << m_path;
        return;
    }
    if (!m_dirty) {
        m_dirty = true;
        qDebug() << "Server list save is scheduled for" << m_path;
    }
    // Starting a running timer restarts it, so a series of quick edits ends in one save, a full
    // delay after the last of them.
    m_saveTimer.start();
}

void ServersModel::save_internal()
{
    // Cleared before writing, so that the scheduleSave in the failure branch below marks the list
    // dirty again and restarts the timer.
    m_dirty = false;
    m_saveTimer.stop();
    // Another reload may have found the file unreadable since the edit.
    if (!m_loaded || !m_loadError.isEmpty())
        return;
    const QString path = filePath();
    qDebug() << "Server list about to be saved to" << path;
    const auto bytes = ServerListFile::toBytes({m_entries, m_otherTags});
    if (!bytes) {
        // The same list gives the same failure: trying again would not help.
        qWarning() << "Failed to save server list:" << path << bytes.error();
        return;
    }
    const auto written = FS::writeBytes(path, *bytes);
    if (!written) {
        qWarning() << "Failed to save server list:" << path << written.error() << "Will try again.";
        scheduleSave();
        return;
    }
    // Records our own write as the known state; without it reloadIfChangedOnDisk would take the
    // file for changed and load it again.
    m_stamp = currentStamp();
}

// Reloads without comparing stamps. The watch exists only while the list is observed and locked,
// and lock() has written pending edits before it began.
void ServersModel::dirChanged(const QString &path)
{
    qDebug() << "Changed:" << path;
    load();
}

void ServersModel::fileChanged(const QString &path)
{
    qDebug() << "Changed:" << path;
}

// Compares the wanted state with what the watcher really holds, so it can be called after any
// change of m_observed or m_locked and does nothing when both agree.
void ServersModel::updateWatcher()
{
    const bool watching = m_watcher->directories().contains(m_path);
    if (m_observed && m_locked) {
        if (watching)
            return;
        qWarning() << "Will watch" << m_path;
        if (!m_watcher->addPath(m_path))
            qWarning() << "Failed to start watching" << m_path;
    } else if (watching) {
        qWarning() << "Will stop watching" << m_path;
        if (!m_watcher->removePath(m_path))
            qWarning() << "Failed to stop watching" << m_path;
    }
}

// The pointer leads into m_entries and holds only until the list is next changed or reloaded.
const ServerEntry *ServersModel::serverAt(int row) const
{
    if (row < 0 || row >= m_entries.size())
        return nullptr;
    return &m_entries.at(row);
}

int ServersModel::addEmptyRow(int position)
{
    if (!isEditable())
        return -1;
    // Any position outside the list means the end: with 3 entries, -1 and 7 both become 3. The row
    // really used is returned, so callers should go by that.
    if (position < 0 || position >= m_entries.size())
        position = int(m_entries.size());
    ServerEntry entry;
    entry.name = tr("Minecraft Server");
    entry.key = m_nextKey++;
    beginInsertRows({}, position, position);
    m_entries.insert(position, entry);
    endInsertRows();
    scheduleSave();
    return position;
}

bool ServersModel::removeServer(int row)
{
    if (!isEditable() || !serverAt(row))
        return false;
    beginRemoveRows({}, row, row);
    // The key has to be read before the entry is removed; afterwards this row would be the next
    // server, or none.
    m_icons.remove(m_entries.at(row).key);
    m_entries.removeAt(row);
    endRemoveRows();
    scheduleSave();
    return true;
}

bool ServersModel::moveUp(int row)
{
    if (!isEditable() || row <= 0 || row >= m_entries.size())
        return false;
    beginMoveRows({}, row, row, {}, row - 1);
    m_entries.swapItemsAt(row - 1, row);
    endMoveRows();
    scheduleSave();
    return true;
}

bool ServersModel::moveDown(int row)
{
    if (!isEditable() || row < 0 || row + 1 >= m_entries.size())
        return false;
    // Qt counts the destination as the row to insert before, in the numbering from before the
    // move. Moving row 1 below row 2 therefore needs 3; passing 2 would mean no move at all, which
    // beginMoveRows rejects. Moving up needs no such correction.
    beginMoveRows({}, row, row, {}, row + 2);
    m_entries.swapItemsAt(row, row + 1);
    endMoveRows();
    scheduleSave();
    return true;
}

void ServersModel::setName(int row, const QString &name)
{
    // An unchanged name returns early, so committing an editor without a change neither notifies
    // the views nor rewrites the file.
    if (!isEditable() || !serverAt(row) || m_entries.at(row).name == name)
        return;
    m_entries[row].name = name;
    emitRowChanged(row, {Qt::DisplayRole});
    scheduleSave();
}

void ServersModel::setAddress(int row, const QString &address)
{
    if (!isEditable() || !serverAt(row) || m_entries.at(row).address == address)
        return;
    m_entries[row].address = address;
    emitRowChanged(row, {Qt::DisplayRole});
    scheduleSave();
}

void ServersModel::setAcceptsTextures(int row, TexturePolicy policy)
{
    if (!isEditable() || !serverAt(row) || m_entries.at(row).acceptsTextures == policy)
        return;
    m_entries[row].acceptsTextures = policy;
    // No column displays the policy, so the change is announced under the role through which the
    // whole entry is handed out.
    emitRowChanged(row, {EntryRole});
    scheduleSave();
}

void ServersModel::emitRowChanged(int row, const QList<int> &roles)
{
    emit dataChanged(index(row, NameColumn), index(row, OnlineColumn), roles);
}

void ServersModel::queryServersStatus()
{
    // Results of the query before carry its generation and are dropped when they come in.
    const quint64 generation = ++m_queryGeneration;
    if (m_currentQuery) {
        m_currentQuery->abort();
        qDebug() << "Aborted previous server query task";
    }
    // A setting of 0 or less is raised to 1, so at least one ping can run.
    const int limit = std::max(1, AppServices::intSetting(QStringLiteral("NumberOfConcurrentTasks")));
    m_currentQuery.reset(new ConcurrentTask(QStringLiteral("Query servers status"), limit));
    for (int row = 0; row < m_entries.size(); ++row) {
        ServerEntry &entry = m_entries[row];
        // The old count stays in the entry but is hidden: the column shows "..." until the new
        // result sets statusKnown.
        entry.statusKnown = false;
        entry.statusError.clear();
        emitRowChanged(row, {Qt::DisplayRole, Qt::ToolTipRole});
        const MinecraftTarget target = MinecraftTarget::fromText(entry.address, false);
        const ServerPingTask::Ptr task = m_pingFactory(target.address, target.port);
        // The key is captured instead of the row because rows move while the ping runs. The task
        // is captured as a plain pointer: it is the sender, so it exists during the call, and a
        // shared pointer stored in its own connection would keep it alive.
        connect(task.get(), &Task::finished, this,
                [this, key = entry.key, generation, task = task.get()] { pingFinished(key, generation, task); });
        m_currentQuery->queueSubtask(task);
    }
    m_currentQuery->start();
}

int ServersModel::rowOfKey(quint64 key) const
{
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [key](const ServerEntry &entry) { return entry.key == key; });
    return found == m_entries.cend() ? -1 : int(found - m_entries.cbegin());
}

void ServersModel::pingFinished(quint64 key, quint64 generation, const ServerPingTask *task)
{
    // A result lands on the entry it was asked for, wherever that moved, and only when no
    // newer query replaced its own; a removed entry gets nothing.
    if (generation != m_queryGeneration)
        return;
    const int row = rowOfKey(key);
    if (row < 0)
        return;
    ServerEntry &entry = m_entries[row];
    entry.onlinePlayers = task->onlinePlayers();
    entry.statusKnown = true;
    // Three outcomes: success clears the error, a failure keeps the task's reason, and an end
    // without a reason gets a general text. An unsuccessful ping thus never leaves the error
    // empty, which data() relies on to tell "Unreachable" from a count.
    entry.statusError = task->wasSuccessful()          ? QString()
                        : task->failReason().isEmpty() ? tr("the query ended without an answer")
                                                       : task->failReason();
    emitRowChanged(row, {Qt::DisplayRole, Qt::ToolTipRole});
}

int ServersModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: the rows hang under the invalid root index, and a cell has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int ServersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ServersModel::data(const QModelIndex &index, int role) const
{
    const ServerEntry *entry = index.isValid() ? serverAt(index.row()) : nullptr;
    if (!entry)
        return {};
    switch (index.column()) {
    case NameColumn:
        if (role == Qt::DisplayRole)
            return entry->name;
        if (role == Qt::DecorationRole) {
            // Views ask for the decoration whenever they paint, so the image is decoded once per
            // key. The fallback for bytes that give no image is cached too, which spares a failing
            // decode on each repaint.
            auto cached = m_icons.find(entry->key);
            if (cached == m_icons.end()) {
                const QImage image = QImage::fromData(entry->icon);
                cached = m_icons.insert(entry->key, image.isNull() ? QIcon::fromTheme(QStringLiteral("unknown_server"))
                                                                   : QIcon(QPixmap::fromImage(image)));
            }
            return *cached;
        }
        // Hands out a pointer into m_entries, so it must not be kept across a change of the list.
        // Writing through it would bypass both dataChanged and the scheduled save.
        if (role == EntryRole)
            return QVariant::fromValue(static_cast<void *>(const_cast<ServerEntry *>(entry)));
        return {};
    case AddressColumn:
        return role == Qt::DisplayRole ? QVariant(entry->address) : QVariant();
    case OnlineColumn:
        // A server that did not answer says so in its row; its count would read -1. The reason
        // is in the tool tip.
        if (role == Qt::DisplayRole && entry->statusKnown && !entry->statusError.isEmpty())
            return tr("Unreachable");
        if (role == Qt::DisplayRole)
            return entry->statusKnown ? QVariant(entry->onlinePlayers) : QVariant(QStringLiteral("..."));
        if (role == Qt::ToolTipRole && entry->statusKnown && !entry->statusError.isEmpty())
            return tr("Unreachable: %1").arg(entry->statusError);
        return {};
    default:
        return {};
    }
}

QVariant ServersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section < 0 || section >= ColumnCount)
        return {};
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return tr("Name");
    case AddressColumn:
        return tr("Address");
    default:
        return tr("Online");
    }
}
