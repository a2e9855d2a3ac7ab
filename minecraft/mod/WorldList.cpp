/*
 * Lists a saves folder as a flat model. The constructor makes the folder and fills the rows once;
 * later directory signals from the watcher lead to the same reload. Watching starts only when
 * startWatching is called.
 */
#include "minecraft/mod/WorldList.h"

#include "core/files/FileSystem.h"

#include <QDebug>
#include <QDir>

WorldList::WorldList(const QString &savesFolder, BaseInstance *instance, QObject *parent)
    : QAbstractListModel(parent), m_folder(QDir(savesFolder).absolutePath()), m_instance(instance)
{
    if (!FS::makeFolder(m_folder))
        qWarning().noquote() << "Cannot create the folder" << m_folder;
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &WorldList::reload);
    reload();
}

void WorldList::startWatching()
{
    if (QFileInfo::exists(m_folder))
        m_watcher.addPath(m_folder);
}

void WorldList::stopWatching()
{
    // Qt prints a warning when removePaths gets an empty list, hence the check.
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
}

void WorldList::reload()
{
    // The reset tells views to drop their indexes, since rows may have moved, appeared or gone.
    beginResetModel();
    m_worlds = QDir(m_folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Readable | QDir::NoDotAndDotDot,
                                            QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    endResetModel();
}

int WorldList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_worlds.size());
}

QVariant WorldList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return m_worlds.at(index.row()).fileName();
    return {};
}
