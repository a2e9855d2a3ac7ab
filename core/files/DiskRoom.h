#pragma once

#include <QCoreApplication>
#include <QString>

// Which disk a file is on and how much room it has left, for the message of a write that failed:
// a full disk reads as the system's terse reason alone ("No space left on device", or only "Write
// error"), and the user needs to know which disk it is and how far it is from holding the file.
struct DiskRoom {
    Q_DECLARE_TR_FUNCTIONS(DiskRoom)

public:
    // The disk of `file` (which need not exist yet), its free room and what it lacks of
    // `stillNeeded` (nothing is said to lack when that is 0 or less).
    static DiskRoom of(const QString &file, qint64 stillNeeded);
    // Whether a system error code means the disk, the user's quota or the file size limit has no
    // room for more.
    static bool isNoRoomError(int errorCode);

    // The disk's mount point and device.
    QString where;
    // "The disk at WHERE has N free[, M too little for the rest of the file]."
    QString note;
    // Too little room for `stillNeeded`, or none at all.
    bool lacking = false;
};
