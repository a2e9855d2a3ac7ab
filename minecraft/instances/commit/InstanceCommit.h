#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Merges a staged instance into the folder of the instance it updates, as one transaction: the
// instance ends as it was or as the finished update, also when the commit fails half-way, the
// program is killed or the disk fills. Every change is a rename inside the instance's file
// system, so files the update does not touch (worlds, screenshots) are neither copied nor
// looked at, and a file it replaces or drops is kept aside until the end.
//
// The journal is a folder in the instance: the staged tree goes there first, then the plan of
// the renames, written whole and durable before the first of them. Files set aside go there too.
// Once every rename is done and durable the plan is marked applied, durably, and the folder is
// removed. A start that finds the folder (recover()) undoes the renames of a plan not marked
// applied, and removes the folder. An undo may itself be cut short: the plan goes, durably,
// before anything else of the folder, so what is left is never read as a plan again.
//
// A plan names the instance it was written for (the uuid in its settings file); the folder of a
// plan that cannot be read, or that was written for another instance, is set aside under a name
// that says so and not acted on: its files are kept, and later updates go on.
//
// Links the user made in the instance are never written through: an update that would place a
// file below one fails before anything changed. A link standing where the update puts a file is
// replaced like a file, and the link itself is kept aside, not what it leads to.
class InstanceCommit {
    Q_DECLARE_TR_FUNCTIONS(InstanceCommit)

public:
    enum class Outcome : quint8 {
        Done,
        // The system refused a step; the same commit may work a moment later.
        Blocked,
        // The commit cannot work as it is: no room, or a link or another kind of entry in the way.
        Refused,
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        QString message;
        QStringList warnings;
        explicit operator bool() const { return outcome == Outcome::Done; }
    };

    // The name of the journal folder inside an instance folder.
    static const QString journalName;

    // instance: the folder that is updated, made when missing. staged: the staging folder; it is
    // gone after a commit that was done, and holds what it held after one that failed.
    // removals: absolute paths, below instance, of the files the update drops; one the update
    // brings anew is replaced, one reached through a link or naming a folder is left with a
    // warning.
    static Result apply(const QString &instance, const QString &staged, const QStringList &removals);
    // Puts a staged new instance at destination, a free place, with one rename: durable, its
    // files before the rename and the rename before the result.
    static Result place(const QString &staged, const QString &destination);
    // Ends a commit that was cut short in this instance folder: one not yet applied is undone,
    // one applied is finished. Does nothing where no journal is. A message for the user when
    // the journal was set aside; empty otherwise.
    static QString recover(const QString &instance);
};
