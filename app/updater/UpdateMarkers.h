#pragma once

#include <QDateTime>
#include <QString>

// What the updater's lock file says about the update in progress (or interrupted).
struct UpdateLockInfo {
    QString installDataPath;
    QString target;
    QString to;
    QString from;
    QDateTime timestamp; // invalid when absent or unparsable
};

// The marker files the external updater leaves in the data folder: a lock while it works (left
// behind by an interrupted update), a fail and a success marker, and its log in "logs".
namespace UpdateMarkers {

QString lockFileName();    // ".veltrane_client_update.lock"
QString failFileName();    // ".veltrane_client_update.fail"
QString successFileName(); // ".veltrane_client_update.success"
QString logFileName();     // "veltrane_client_update.log", in "logs"

// Reads "key=value" lines (split at the first "=", nothing trimmed, keys compared in lower
// case, the last repeat wins). An unreadable file gives empty fields and a warning.
UpdateLockInfo readUpdateLockFile(const QString &path);

// Tells the user about the markers in the order lock, fail, success (through the Prompter).
// Ignore removes the lock or fail marker and goes on; any other answer stops start-up and
// leaves the marker. The success box does not wait and its marker goes at once. True when
// start-up goes on.
bool check(const QString &dataPath);

} // namespace UpdateMarkers
