// The folder model's operations on the files of its folder.

#include "minecraft/resources/ResourceFolderModel.h"

#include "core/AppServices.h"
#include "core/files/FileCopy.h"
#include "core/files/SavePathRegistry.h"
#include "core/files/FileSystem.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/resources/LocalResourceUpdateTask.h"

#include <QDebug>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <filesystem>

namespace {

// Installs, removes, toggles and locks resources by changing files on disk first and the model
// after. A drop leads to installResource(), which copies into the folder and then leaves the new
// row to the folder watch or to update(). Deletions likewise end in update(), while toggles and
// locks change a row in place and emit dataChanged(). The confirmation and project lookup
// callbacks are static, shared by all folder models, and empty until set.
ResourceFolderModel::Confirmation &resourceToggleConfirmation()
{
    static ResourceFolderModel::Confirmation confirmation;
    return confirmation;
}

// Empty until setFlameProjectLookup() is called, and tested as a bool before use.
ResourceFolderModel::FlameProjectLookup &resourceFlameProjectLookup()
{
    static ResourceFolderModel::FlameProjectLookup lookup;
    return lookup;
}

// Copies source over target through a temporary file beside target: the old target is replaced
// only by a whole copy (a rename replaces a link itself, never what it leads to), and a failed
// copy leaves it as it was. Scans skip the temporary file while it is written.
bool replaceWithCopy(const QString &source, const QString &target)
{
    const QString temporary = FS::unusedPath(target + QStringLiteral(".part"));
    // Without services there is no registry to hold the path in, and the copy goes ahead all the
    // same.
    AppServices *services = AppServices::instance();
    if (services)
        services->savePaths().holdSavePath(temporary);
    // Stays clear when the copy fails, because the rename is then skipped; success therefore needs
    // both tests. Passing it also makes rename report a failure instead of throwing.
    std::error_code error;
    const bool copied = QFile::copy(source, temporary);
    if (copied)
        std::filesystem::rename(temporary.toStdU16String(), target.toStdU16String(), error);
    if (!copied || error)
        QFile::remove(temporary);
    // Released only once the temporary file has been renamed or removed, so that a scan in between
    // does not take it for a resource.
    if (services)
        services->savePaths().releaseSavePath(temporary);
    return copied && !error;
}

} // namespace

void ResourceFolderModel::setToggleConfirmation(Confirmation confirmation)
{
    resourceToggleConfirmation() = std::move(confirmation);
}

void ResourceFolderModel::setFlameProjectLookup(FlameProjectLookup lookup)
{
    resourceFlameProjectLookup() = std::move(lookup);
}

// Checks the source, copies it under its own name and gets the model to notice it. False can mean
// a refused source, a failed copy or, when the folder is not watched, a false result from
// update().
bool ResourceFolderModel::installResource(QString path)
{
    path = FS::relativeToCurrent(path);
    const QFileInfo file(path);
    if (!file.exists() || !file.isReadable()) {
        qWarning().noquote() << "Caught attempt to install non-existing file or file-like object:" << path;
        return false;
    }
    qDebug().noquote() << "Installing:" << file.absoluteFilePath();
    // Made only to find out the kind and validity of the source; the row in the model comes from a
    // later scan of the folder.
    const Resource resource(file);
    if (!resource.valid()) {
        qWarning().noquote() << path << "is not a valid resource. Ignoring it.";
        return false;
    }

    const QString target = FS::relativeToCurrent(FS::joinPaths(m_dir.path(), file.fileName()));
    // Compared in absolute form too, since the same file can be spelled in two ways. Copying it
    // over itself would gain nothing.
    if (target == path || QFileInfo(target).absoluteFilePath() == file.absoluteFilePath()) {
        qWarning().noquote() << "Overwriting the mod (" << path << ") with itself makes no sense...";
        return false;
    }

    if (resource.type() == ResourceFileKind::FOLDER) {
        // exists() follows links and is false for a dangling one, so the link test is needed to
        // see that the name is taken.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            qDebug().noquote() << "Ignoring folder '" << path << "', it would merge with" << target;
            return false;
        }
        if (!FS::copy(path, target).run(false)) {
            qWarning().noquote() << "Copy of folder from" << path << "to" << target
                                 << "has (potentially partially) failed.";
            return false;
        }
    } else {
        // A file cannot be renamed over a real directory. A link to a directory is allowed,
        // because the rename replaces the link itself.
        if (QFileInfo(target).isDir() && !QFileInfo(target).isSymLink()) {
            qCritical().noquote() << "Cleaning up new location (" << target << ") was unsuccessful!";
            return false;
        }
        if (!replaceWithCopy(path, target)) {
            qCritical().noquote() << "Copy from" << path << "to" << target << "has failed.";
            return false;
        }
        // Stamps the copy with the time of installation, whatever time the source carried. Qt sets
        // file times only on an open file; if it cannot be opened, the install still counts.
        QFile copy(target);
        if (copy.open(QIODevice::ReadWrite)) {
            const QDateTime now = QDateTime::currentDateTime();
            copy.setFileTime(now, QFileDevice::FileAccessTime);
            copy.setFileTime(now, QFileDevice::FileModificationTime);
        }
    }
    // A watched folder reports the new file by itself, so a scan is started by hand only when
    // nobody is watching.
    if (m_watching)
        return true;
    return update();
}

// Asks for the project's record first and installs the file however the request ends; the metadata
// task is started only on success. Without a project id or a lookup it is a plain install.
void ResourceFolderModel::installResourceWithFlameMetadata(QString path, const ModPlatform::IndexedVersion &version)
{
    if (!version.projectId.isValid() || !resourceFlameProjectLookup()) {
        installResource(path);
        return;
    }
    const ProjectRequest request = resourceFlameProjectLookup()(version.projectId.toString());
    Task *job = request.job.get();
    // The handlers keep the job and the record until the request has ended.
    connect(job, &Task::failed, this, [this, path, keep = request.job] { installResource(path); });
    connect(job, &Task::aborted, this, [this, path, keep = request.job] { installResource(path); });
    connect(job, &Task::succeeded, this, [this, path, version, pack = request.pack, keep = request.job] {
        LocalResourceUpdateTask::Ptr update(new LocalResourceUpdateTask(indexDir(), *pack, version, false));
        update->start();
        installResource(path);
    });
    // Started after the handlers are connected, so that a job which ends at once still leads to an
    // install.
    job->start();
}

// Takes the name without the suffix of a disabled file: "a.jar" also finds the disabled
// "a.jar.disabled", whose last 9 characters are cut before comparing. Only the first match is
// removed.
bool ResourceFolderModel::uninstallResource(const QString &fileName, bool keepMetadata)
{
    for (const Resource::Ptr &resource : std::as_const(m_resources)) {
        QString name = resource->fileinfo().fileName();
        if (!resource->enabled() && name.endsWith(QLatin1String(".disabled")))
            name.chop(9);
        if (name != fileName)
            continue;
        const bool removed = resource->destroy(indexDir(), keepMetadata, false);
        // May change the list being looped over, so the result is saved before and the loop is
        // left right after.
        update();
        return removed;
    }
    return false;
}

bool ResourceFolderModel::deleteResources(const QModelIndexList &indexes)
{
    if (indexes.isEmpty())
        return true;
    for (const QModelIndex &index : indexes) {
        // A selected row brings one index per column; acting on column 0 alone destroys each
        // resource once.
        if (index.column() != 0 || !checkIndex(index, CheckIndexOption::IndexIsValid))
            continue;
        m_resources.at(index.row())->destroy(indexDir(), false, true);
    }
    // Runs once after the loop. Updating inside it could shift rows and make the remaining indexes
    // point at other resources.
    update();
    return true;
}

// Selects rows as deleteResources() does, but calls destroyMetadata() instead of destroy().
void ResourceFolderModel::deleteMetadata(const QModelIndexList &indexes)
{
    if (indexes.isEmpty())
        return;
    for (const QModelIndex &index : indexes) {
        if (index.column() != 0 || !checkIndex(index, CheckIndexOption::IndexIsValid))
            continue;
        m_resources.at(index.row())->destroyMetadata(indexDir());
    }
    update();
}

// Asks for confirmation if the game is running and a callback is set; a refusal changes nothing. A
// row that cannot be toggled does not stop the others but makes the result false.
bool ResourceFolderModel::setResourceEnabled(const QModelIndexList &indexes, ToggleMode mode)
{
    if (m_instance && m_instance->isRunning() && resourceToggleConfirmation()
        && !resourceToggleConfirmation()(tr("Confirm toggle"),
                                         tr("If you enable/disable this resource while the game is running it may "
                                            "crash your game.\nAre you sure you want to do this?")))
        return false;
    if (indexes.isEmpty())
        return true;

    bool allToggled = true;
    for (const QModelIndex &index : indexes) {
        // With TOGGLE, handling two cells of one row would flip it there and back, so only column
        // 0 counts.
        if (!index.isValid() || index.column() != 0 || index.row() < 0 || index.row() >= m_resources.size())
            continue;
        Resource &resource = *m_resources.at(index.row());
        const QString oldId = resource.internalId();
        if (!resource.applyToggle(mode)) {
            allToggled = false;
            continue;
        }
        // Moves the row number to the new id, as toggling can change it. take() runs before
        // insert(), so this also holds when the id stays the same.
        m_resourcesIndex.insert(resource.internalId(), m_resourcesIndex.take(oldId));
        // Names no roles, which makes the proxy judge the row anew for its search.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    }
    return allToggled;
}

// The row must be in range. A resource without metadata has nothing to lock, and the call returns
// true without a change.
bool ResourceFolderModel::toggleUpdateLock(int row, bool locked)
{
    Resource &resource = *m_resources.at(row);
    if (!resource.metadata())
        return true;
    // Edits a copy, so a failed write leaves the resource's own record as it was.
    Packwiz::V1::Mod record = *resource.metadata();
    record.updateLock = locked;
    // The row shows what the record on disk says: a lock that was not written is no lock.
    if (!Packwiz::V1::storeMetadata(indexDir(), record))
        return false;
    resource.setMetadata(record);
    const int column = columnOfName(QStringLiteral("Update"));
    // std::max keeps the first index valid if the name lookup gives a negative column.
    emit dataChanged(index(row, std::max(column, 0)), index(row, columnCount() - 1));
    return true;
}

// Expects indexes in the update column, unlike the other operations here, which look at column 0.
// A row already in the wanted state makes the result false, though the rest are still handled.
bool ResourceFolderModel::setUpdateLock(const QModelIndexList &indexes, ToggleMode mode)
{
    if (indexes.isEmpty())
        return true;
    const int updateColumn = columnOfName(QStringLiteral("Update"));
    bool result = true;
    for (const QModelIndex &index : indexes) {
        if (!index.isValid() || index.row() < 0 || index.row() >= m_resources.size() || index.column() != updateColumn)
            continue;
        const bool current = m_resources.at(index.row())->updateLockFlag();
        // DISABLE matches neither part and gives false; TOGGLE gives the opposite of the present
        // lock.
        const bool wanted = mode == ToggleMode::ENABLE || (mode == ToggleMode::TOGGLE && !current);
        if (wanted == current) {
            result = false;
            continue;
        }
        if (!toggleUpdateLock(index.row(), wanted))
            result = false;
    }
    return result;
}

// The pointers are still owned by m_resources, so they should not be kept past a change of the
// list.
QList<Resource *> ResourceFolderModel::resourcesAt(const QModelIndexList &indexes) const
{
    QList<Resource *> result;
    for (const QModelIndex &index : indexes)
        if (index.column() == 0 && index.row() >= 0 && index.row() < m_resources.size())
            result.append(m_resources.at(index.row()).get());
    return result;
}

Qt::ItemFlags ResourceFolderModel::flags(const QModelIndex &index) const
{
    // Drops are enabled for the invalid index too, which lets files be dropped on the empty area
    // below the rows.
    Qt::ItemFlags result = QAbstractListModel::flags(index) | Qt::ItemIsDropEnabled;
    if (index.isValid())
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QStringList ResourceFolderModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions ResourceFolderModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

// The drop position is ignored, as files go into the folder and not to a row. URLs that are not
// local are skipped. True means the drop was accepted, not that each file was installed.
bool ResourceFolderModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int, const QModelIndex &)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data || !(action & supportedDropActions()) || !data->hasUrls())
        return false;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            installResource(url.toLocalFile());
    return true;
}
