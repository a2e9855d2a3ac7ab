/*
 * Moves instance folders and their shortcuts to the trash and brings them back from m_history,
 * used as a stack with the newest removal last. trashFolder pushes an entry and trashShortcuts
 * adds to that same entry, so the second call must follow a successful first one for the same
 * instance. undo pops the entry and moves back the folder first, then the shortcuts. Both ways of
 * removing shortcuts put each record through mayRemove beforehand.
 */
#include "minecraft/instances/InstanceTrash.h"

#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

// Whether the recorded shortcut is one this program may remove with the instance.
bool mayRemove(const QString &id, const QString &uuid, const InstanceShortcut &shortcut)
{
    QString why;
    if (shortcut.isLauncherOf(uuid, &why))
        return true;
    qWarning() << "Shortcut" << shortcut.name << "at path" << shortcut.filePath << "for instance" << id
               << "is left in place:" << why;
    return false;
}

// failureEnding completes the warning, since a failed fallback from the trash is worded
// differently from a failed plain deletion.
bool deleteShortcut(const QString &id, const InstanceShortcut &shortcut, const char *failureEnding)
{
    // A file, never a folder: the check before has made sure of that.
    if (QFile::remove(shortcut.filePath)) {
        qDebug() << "Shortcut" << shortcut.name << "at path" << shortcut.filePath << "for instance" << id
                 << "has been deleted by the launcher.";
        return true;
    }
    qWarning() << "Deletion of shortcut" << shortcut.name << "at path" << shortcut.filePath << "for instance" << id
               << failureEnding;
    return false;
}

} // namespace

InstanceTrash::InstanceTrash() : m_moveToTrash(&FS::trashPath) {}

void InstanceTrash::setMoveToTrash(MoveToTrash move)
{
    m_moveToTrash = std::move(move);
}

bool InstanceTrash::trashFolder(const QString &id, const QString &root, const QString &group)
{
    QString binPath;
    // An empty function counts as a failed move; calling it would throw.
    if (!m_moveToTrash || !m_moveToTrash(root, &binPath)) {
        qWarning() << "Trash of instance" << id << "has not been completely successful...";
        return false;
    }
    qDebug() << "Instance" << id << "has been trashed by the launcher.";
    // Recorded only after the move succeeded, so a failed one leaves nothing to undo. The shortcut
    // list starts empty for trashShortcuts to fill.
    m_history.append({id, root, binPath, group, {}});
    return true;
}

// Needs a non-empty history: last() below is taken to be this instance's entry.
void InstanceTrash::trashShortcuts(const QString &id, const QString &uuid, const QList<InstanceShortcut> &shortcuts)
{
    for (const InstanceShortcut &shortcut : shortcuts) {
        if (!mayRemove(id, uuid, shortcut))
            continue;
        QString binPath;
        if (m_moveToTrash(shortcut.filePath, &binPath)) {
            qDebug() << "Shortcut" << shortcut.name << "at path" << shortcut.filePath << "for instance" << id
                     << "has been trashed by the launcher.";
            m_history.last().shortcuts.append({shortcut, binPath});
            continue;
        }
        qWarning() << "Trash of shortcut" << shortcut.name << "at path" << shortcut.filePath << "for instance" << id
                   << "has not been successful, trying to delete it instead...";
        // A file deleted here is not in the history, so undo neither restores it nor reports it as
        // not restored.
        deleteShortcut(id, shortcut, "has not been successful, given up...");
    }
}

void InstanceTrash::deleteShortcuts(const QString &id, const QString &uuid, const QList<InstanceShortcut> &shortcuts)
{
    for (const InstanceShortcut &shortcut : shortcuts) {
        if (mayRemove(id, uuid, shortcut))
            deleteShortcut(id, shortcut, "has not been successful...");
    }
}

InstanceTrash::Undone InstanceTrash::undo()
{
    if (m_history.isEmpty()) {
        qWarning() << "Nothing to recover from trash.";
        return {};
    }
    TrashedInstance item = m_history.takeLast();
    // Path and id grow together so that they keep matching: if "pack" and "pack1" are both taken,
    // the instance returns as "pack11". Its shortcuts launch by uuid, so the new id does not
    // matter to them.
    while (FS::entryExists(item.formerPath)) {
        item.formerPath += QLatin1Char('1');
        item.instanceId += QLatin1Char('1');
    }
    // On failure the shortcuts stay in the trash too, as they would launch an instance that is not
    // back.
    if (!QDir().rename(item.binPath, item.formerPath)) {
        qWarning() << "Moving" << item.binPath << "back to" << item.formerPath << "failed!";
        return {Undone::Outcome::FolderNotRestored, item.instanceId, item.formerGroup};
    }
    qDebug() << "Moving" << item.binPath << "back to" << item.formerPath;

    bool shortcutsBack = true;
    // The call stands left of && so that one failure does not keep the remaining shortcuts from
    // being tried.
    for (const TrashedShortcut &trashed : std::as_const(item.shortcuts))
        shortcutsBack = restoreShortcut(trashed) && shortcutsBack;
    return {shortcutsBack ? Undone::Outcome::Restored : Undone::Outcome::ShortcutsNotRestored, item.instanceId,
            item.formerGroup};
}

bool InstanceTrash::restoreShortcut(const TrashedShortcut &trashed)
{
    const QString &path = trashed.shortcut.filePath;
    if (QFileInfo(path).isDir()) {
        qWarning() << "Shortcut" << trashed.binPath << "original directory" << path << "already exists!";
        return false;
    }
    // A rename never replaces a file that took the place meanwhile.
    if (!QFile::rename(trashed.binPath, path)) {
        qWarning() << "Moving shortcut from" << trashed.binPath << "back to" << path << "failed!";
        return false;
    }
    qDebug() << "Moving shortcut from" << trashed.binPath << "back to" << path;
    return true;
}
