#pragma once

#include "core/InstalledHook.h"

#include <QByteArray>
#include <QString>

#include <system_error>

// The changes a commit makes on the disk, one call each: that of an instance update, that of a
// resource replaced by its new version, or the removal of an install's staging folder. The
// commit reaches them through current(): the installed ones, else the plain ones. A test
// installs its own to fill the disk or to stop the program at a chosen step.
class CommitDisk : public InstalledHook<CommitDisk> {
public:
    virtual ~CommitDisk() = default;

    static CommitDisk &current();

    // Onto a free place; a folder moves with everything in it. Within one file system this needs
    // no room and leaves either the old place or the new one.
    virtual std::error_code rename(const QString &from, const QString &to);
    // With every missing parent.
    virtual std::error_code makeFolder(const QString &path);
    // Puts the whole file in place or leaves the place as it was.
    virtual std::error_code write(const QString &path, const QByteArray &bytes);
    // The entry with everything in it; a link goes itself, never what it leads to. Nothing there
    // is no error.
    virtual std::error_code remove(const QString &path);
    // Brings every change made so far on the file system that holds path to the storage, so that
    // a power cut keeps it.
    virtual std::error_code sync(const QString &path);
};
