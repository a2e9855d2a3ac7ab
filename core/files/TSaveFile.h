#pragma once

#include "core/files/SavePathHold.h"

#include <QSaveFile>

// An atomic file write: the data goes to a temporary file beside the target, which replaces the
// target only on commit(). While it lives it holds its path prefix in the application's registry
// of paths being saved, so folder scanners skip the temporary file. What killed saves of the
// same target left is removed first.
class TSaveFile : public QSaveFile {
public:
    explicit TSaveFile(const QString &path);

    TSaveFile(const TSaveFile &) = delete;
    TSaveFile &operator=(const TSaveFile &) = delete;

    // Writes out what is still buffered and replaces the target. Qt's own commit ignores a
    // failure of that last flush (a full disk then leaves a truncated target); here it fails
    // the commit and the target keeps its old content.
    bool commit();

    // The target's absolute path followed by "."; the temporary file's name begins with it.
    const QString &savePathPrefix() const { return m_savePathPrefix; }

    // Removes the temporary files that saves of path killed before their rename left beside it
    // ("NAME.XXXXXX", as Qt's save file and settings class name them), except those a save of
    // this run is writing now. Each may be a whole copy of the file, secrets included. Looks
    // once for each target in a run.
    static void removeLeftovers(const QString &path);
    // For a folder of many saved files, listed once: the name of the file a name in it is such a
    // leftover of, else empty; and the removal of one leftover, unless a save writes it now.
    static QString leftoverTarget(const QString &fileName);
    static void removeLeftover(const QString &path);

private:
    static QString cleanedPrefix(const QString &path);

    QString m_savePathPrefix;
    SavePathHold m_hold;
};
