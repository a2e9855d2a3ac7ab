#pragma once

#include "net/SerialWorker.h"

#include <QSet>
#include <QString>

namespace Net {

// The file work of one download job, shared by its file sinks: the bodies they write whole,
// the hashing of their validators and the renames run here one after another on one worker, and
// the folders the files go to are made once, not once per file. Lives on the job's thread; a
// sink alone makes one of its own.
class FileWriter {
public:
    SerialWorker &worker() { return m_worker; }

    // Makes the folder that holds `file` unless this writer made or found it before; false when
    // it cannot be made. Each folder is looked at once.
    bool makeParentFolder(const QString &file);
    // Whether nothing but this writer's own files can stand at `file`: its folder did not exist
    // before this writer made it, and no folder this writer made has its name. Such a file
    // needs no look at the disk of its own.
    bool ownsPlaceOf(const QString &file) const;

private:
    QSet<QString> m_folders;
    // The folders this writer made, and every path on the way to one of them below the nearest
    // folder that existed, each without its closing "/".
    QSet<QString> m_madeFolders;
    QSet<QString> m_madePaths;
    // Declared last: it goes first, after waiting for its task.
    SerialWorker m_worker;
};

} // namespace Net
