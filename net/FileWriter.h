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
    // it cannot be made.
    bool makeParentFolder(const QString &file);

private:
    QSet<QString> m_folders;
    // Declared last: it goes first, after waiting for its task.
    SerialWorker m_worker;
};

} // namespace Net
