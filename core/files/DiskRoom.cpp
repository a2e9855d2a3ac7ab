/*
 * Works out the free room on the disk that holds a file and words it for an error message. of
 * fills all three fields in one go, and isNoRoomError sorts out the system errors for which such a
 * message fits.
 */
#include "core/files/DiskRoom.h"

#include "core/text/StringUtils.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

DiskRoom DiskRoom::of(const QString &file, qint64 stillNeeded)
{
    // Asks about the folder, as the file itself may not exist yet.
    const QStorageInfo disk(QFileInfo(file).absolutePath());
    const qint64 free = disk.bytesAvailable();
    DiskRoom room;
    room.where = disk.device().isEmpty() ? disk.rootPath()
                                         : tr("%1 (%2)").arg(disk.rootPath(), QString::fromLocal8Bit(disk.device()));
    // A disk that could not be asked (-1) is not called full.
    room.lacking = free == 0 || (free > 0 && stillNeeded > free);
    // With 100 bytes free and 150 needed, the note names 50 as missing.
    if (stillNeeded > free)
        room.note = tr("The disk at %1 has %2 free, %3 too little for the rest of the file.")
                        .arg(room.where, StringUtils::formatFileSize(double(free), false),
                             StringUtils::formatFileSize(double(stillNeeded - free), false));
    else
        room.note = tr("The disk at %1 has %2 free.").arg(room.where, StringUtils::formatFileSize(double(free), false));
    return room;
}

bool DiskRoom::isNoRoomError(int errorCode)
{
    return errorCode == ENOSPC || errorCode == EDQUOT || errorCode == EFBIG;
}
