/*
 * Looks at start-up for the marker files an update leaves in the data folder and tells the user
 * how it went. check goes through them in a fixed order: lock, failure, success. The first two ask
 * whether to go on, and refusing makes check return false, so the caller can end the program; the
 * last just informs. A marker is removed once it has been dealt with, so it is reported one time,
 * while a refusal leaves it for the next start. The boxes carry the updater's log as detailed
 * text.
 */
#include "app/updater/UpdateMarkers.h"

#include "app/logging/LogFile.h"
#include "app/startup/Prompter.h"
#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

namespace UpdateMarkers {

namespace {

constexpr int boxWidth = 460;

// Free functions have no tr() of their own, so the texts are looked up in the "Application"
// context. With another context name, existing translations would no longer be found.
QString updateMarkersTr(const char *text)
{
    return QCoreApplication::translate("Application", text);
}

// The updater's log as the detailed text of a box; none when it cannot be read.
QString updateLog(const QString &logPath)
{
    const auto bytes = FS::readBytes(logPath);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

// Asks Ignore or Abort; true for Ignore.
bool askIgnore(const QString &title, const QString &text, const QString &logPath)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::Warning;
    request.title = title;
    request.text = text;
    request.detailedText = updateLog(logPath);
    request.buttons = QMessageBox::Ignore | QMessageBox::Abort;
    // Abort is the default, so pressing Enter by habit does not dismiss the warning and delete the
    // marker.
    request.defaultButton = QMessageBox::Abort;
    request.minimumWidth = boxWidth;
    // Any other result than Ignore counts as a refusal.
    return Prompter::ask(request) == QMessageBox::Ignore;
}

} // namespace

QString lockFileName()
{
    return QStringLiteral(".veltrane_client_update.lock");
}

QString failFileName()
{
    return QStringLiteral(".veltrane_client_update.fail");
}

QString successFileName()
{
    return QStringLiteral(".veltrane_client_update.success");
}

QString logFileName()
{
    return QStringLiteral("veltrane_client_update.log");
}

// Reads lines of the form key=value. A file that cannot be read gives an empty result, and check
// still asks, with blank fields in its text.
UpdateLockInfo readUpdateLockFile(const QString &path)
{
    UpdateLockInfo info;
    const auto bytes = FS::readBytes(path);
    if (!bytes) {
        qWarning().noquote() << "Cannot read the update lock file:" << bytes.error();
        return info;
    }
    const QStringList lines = QString::fromUtf8(*bytes).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines without an equals sign, such as the empty one after a final line feed, are passed
        // over.
        if (equals < 0)
            continue;
        // Splits at the first equals sign and ignores the case of the key: "To=1.2=b" sets to to
        // "1.2=b". Unknown keys are ignored, and of a repeated key the last one counts.
        const QString key = line.left(equals).toLower();
        const QString value = line.mid(equals + 1);
        if (key == QLatin1String("timestamp"))
            info.timestamp = QDateTime::fromString(value, Qt::ISODate);
        else if (key == QLatin1String("from"))
            info.from = value;
        else if (key == QLatin1String("to"))
            info.to = value;
        else if (key == QLatin1String("target"))
            info.target = value;
        else if (key == QLatin1String("data_path"))
            info.installDataPath = value;
    }
    return info;
}

// True means start-up may go on. Several markers can be present together, so ignoring the lock
// still leads to the question about a failed update.
bool check(const QString &dataPath)
{
    // The log lies in the program's log folder, while the markers lie directly in the data folder.
    const QString logPath = FS::joinPaths(LogFile::folder(dataPath), logFileName());

    const QFileInfo lockFile(FS::joinPaths(dataPath, lockFileName()));
    if (lockFile.exists()) {
        const UpdateLockInfo info = readUpdateLockFile(lockFile.absoluteFilePath());
        // The values go in through a single arg call, which replaces the placeholders in one pass.
        // With chained calls, a path containing something like "%2" would be taken for a
        // placeholder.
        const QString text =
            updateMarkersTr("This installation has a update lock file present at: %1\n\nTimestamp: %2\n"
               "Updating from version %3 to %4\nTarget install path: %5\nData Path: %6\n"
               "This likely means that a update attempt failed. Please ensure your installation is in working "
               "order before proceeding.\nCheck the %8 updater log at: \n%7\n"
               "for details on the last update attempt.\n\nTo delete this lock and proceed select \"Ignore\" below.")
                .arg(lockFile.absoluteFilePath(), info.timestamp.isValid() ? info.timestamp.toString(Qt::ISODate) : QString(),
                     info.from, info.to, info.target, info.installDataPath, logPath, BuildInfo::current().displayName);
        if (!askIgnore(updateMarkersTr("Update In Progress"), text, logPath)) {
            qDebug() << "Exiting because update lockfile is present";
            return false;
        }
        // Reached after Ignore; if the lock stayed, the same question would come back at the next
        // start.
        FS::removePath(lockFile.absoluteFilePath());
    }

    const QString failMarker = FS::joinPaths(dataPath, failFileName());
    if (QFileInfo::exists(failMarker)) {
        const QString text = updateMarkersTr("An update attempt failed\n\nPlease ensure your installation is in working order "
                                "before proceeding.\nCheck the %2 updater log at: \n%1\n"
                                "for details on the last update attempt.")
                                 .arg(logPath, BuildInfo::current().displayName);
        if (!askIgnore(updateMarkersTr("Update Failed"), text, logPath))
            return false;
        // Removed after the user has accepted the risk; Abort returned above and kept the marker.
        FS::removePath(failMarker);
    }

    const QString successMarker = FS::joinPaths(dataPath, successFileName());
    if (QFileInfo::exists(successMarker)) {
        PromptRequest request;
        request.kind = PromptRequest::Kind::Information;
        request.title = updateMarkersTr("Update Succeeded");
        request.text = updateMarkersTr("Update succeeded\n\nYou are now running %1 .\nCheck the %3 updater log at: "
                          "\n%2\nfor details.")
                           .arg(BuildInfo::current().versionText(), logPath, BuildInfo::current().displayName);
        request.detailedText = updateLog(logPath);
        request.buttons = QMessageBox::Ok;
        request.defaultButton = QMessageBox::Ok;
        // There is nothing to decide here, so the request is marked as not blocking and its result
        // is not used.
        request.blocking = false;
        request.minimumWidth = boxWidth;
        Prompter::ask(request);
        // Removed whatever the box returns, so the success is announced once and not at every
        // start.
        FS::removePath(successMarker);
    }
    return true;
}

} // namespace UpdateMarkers
