#pragma once

#include "minecraft/instances/InstanceShortcut.h"

#include <QList>
#include <QString>

#include <functional>

// A shortcut of a trashed instance and where the trash put it.
struct TrashedShortcut {
    InstanceShortcut shortcut;
    QString binPath;
};

// An instance folder in the trash, with what it takes to bring it back.
struct TrashedInstance {
    QString instanceId;
    QString formerPath;
    QString binPath;
    QString formerGroup;
    QList<TrashedShortcut> shortcuts;
};

// The instances this run moved to the desktop's trash, newest last, so that the latest removals
// can be undone one by one; and the removal of an instance's shortcut files, which touches only
// the launchers this program wrote for that instance. Not saved: a new run starts empty.
class InstanceTrash {
public:
    // Moves a path to the trash and tells where it went; false when it could not.
    using MoveToTrash = std::function<bool(const QString &path, QString *pathInTrash)>;

    // The platform's trash by default.
    InstanceTrash();
    void setMoveToTrash(MoveToTrash move);

    bool canUndo() const { return !m_history.isEmpty(); }

    // Moves the instance folder to the trash and remembers it; false when it could not.
    bool trashFolder(const QString &id, const QString &root, const QString &group);
    // Moves the instance's launchers to the trash with the newest trashed folder, deleting those
    // the trash refuses (they cannot come back).
    void trashShortcuts(const QString &id, const QString &uuid, const QList<InstanceShortcut> &shortcuts);
    // Deletes the instance's launchers for good.
    static void deleteShortcuts(const QString &id, const QString &uuid, const QList<InstanceShortcut> &shortcuts);

    struct Undone {
        enum class Outcome { NothingToUndo, FolderNotRestored, Restored, ShortcutsNotRestored };
        Outcome outcome = Outcome::NothingToUndo;
        QString id; // the restored instance's id; "1" is appended while the old one is taken
        QString group;
    };
    // Brings the newest trashed instance back; it leaves the history whatever happens.
    Undone undo();

private:
    static bool restoreShortcut(const TrashedShortcut &trashed);

    MoveToTrash m_moveToTrash;
    QList<TrashedInstance> m_history;
};
