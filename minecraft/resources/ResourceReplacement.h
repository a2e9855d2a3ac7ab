#pragma once

#include "core/Expected.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QString>

#include <memory>

// Puts a new version of a resource in place of the old one in a resource folder as one change:
// the folder holds the old file with its record or the new file with its record, also when the
// program is killed half-way. The new file arrives under a hidden name that the folder's scan
// and the game pass over (stagedPath()); a journal naming the files of the change is written
// before the record is rewritten; once the record names the new version the change counts as
// done: the new file is renamed into place, the old one removed, then the journal.
//
// The work files of one change share a hidden name in the folder, beside a lock the program
// doing the change holds. A scan of the folder that finds a change whose program is gone, by any
// of its work files, ends it (recover()): finished when the record names the new version, else
// undone. Every scan does, also of a folder that no longer reads records.
class ResourceReplacement {
    Q_DECLARE_TR_FUNCTIONS(ResourceReplacement)

public:
    struct Plan {
        QString slug;         // of the record the new version is written to
        QString fileId;       // of the new version, as its record holds it
        QString fileName;     // the new file's name in the folder
        QString oldFileName;  // the replaced file's name; empty when there is none
    };

    // folder: the resource folder, its records in indexDir. Picks the change's name; makes
    // nothing yet.
    ResourceReplacement(const QString &folder, const QDir &indexDir);
    // A change begun and neither finished nor undone is undone.
    ~ResourceReplacement();

    ResourceReplacement(const ResourceReplacement &) = delete;
    ResourceReplacement &operator=(const ResourceReplacement &) = delete;

    // Where the new file is to be downloaded to.
    QString stagedPath() const { return workPath(QStringLiteral(".new")); }
    const QDir &indexDir() const { return m_indexDir; }
    // Takes the lock of the change.
    Expected<void> begin();
    // Writes the journal; the record may be rewritten after it.
    Expected<void> plan(const Plan &plan);
    // Once the record names the new version: the new file goes into place and the old one away.
    // On failure the journal stays, and the next scan of the folder finishes the change.
    Expected<void> finish();
    // Removes what the change made: the folder and its records are as they were. A work file that
    // will not go stays with the journal, for the next scan.
    void undo();

    // Ends every change in folder whose program is gone.
    static void recover(const QString &folder, const QDir &indexDir);

private:
    QString workPath(const QString &suffix) const;
    void release();

    QString m_folder;
    QDir m_indexDir;
    QString m_name;
    Plan m_plan;
    std::unique_ptr<QLockFile> m_lock;
};
