/*
 * Picks the folder for the program's data, creates it and makes it the working folder, in that
 * order. choose() only looks at the sources and changes nothing, create() makes the folder, and
 * enter() changes the working folder of the whole process. Each failure text has a matching title
 * function.
 */
#include "app/startup/DataFolder.h"

#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace DataFolder {

QString environmentVariable()
{
    return QStringLiteral("%1_DATA_DIR").arg(BuildInfo::current().applicationName.toUpper());
}

QString perUserPath()
{
    // The generic location plus our name is the folder above the organisation/application pair
    // of the application location, and needs no application identity to be set first.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).absoluteFilePath(BuildInfo::current().applicationName);
}

Choice choose(const QString &dirOption, const QProcessEnvironment &environment, const QString &rootPath)
{
    if (!dirOption.isEmpty())
        return {dirOption, QStringLiteral("Command line"), false};

    // An unset variable and an empty one both read as an empty string here, so either falls
    // through to the markers.
    const QString fromEnvironment = environment.value(environmentVariable());
    if (!fromEnvironment.isEmpty())
        return {fromEnvironment, QStringLiteral("System environment"), false};

    // The portable markers count only here: an explicit folder wins over them.
    const QDir root(rootPath);
    // Tested before portable.txt, so it wins when both exist; a plain file of this name does not
    // count.
    if (QFileInfo(root.filePath(QStringLiteral("UserData"))).isDir())
        return {root.filePath(QStringLiteral("UserData")), QStringLiteral("Portable user data path"), true};
    // Only the presence of the marker matters, not its content; the data then sits beside the
    // marker itself.
    if (QFileInfo::exists(root.filePath(QStringLiteral("portable.txt"))))
        return {rootPath, QStringLiteral("Portable data path"), true};
    return {perUserPath(), QStringLiteral("Persistent data path"), false};
}

Expected<void> create(const QString &folder)
{
    if (FS::makeFolder(folder))
        return {};
    return Unexpected(QStringLiteral("The launcher data folder could not be created.\n\n"
                                     "Make sure you have the right permissions to the launcher data folder and any "
                                     "folder needed to access it.\n(%1)\n\n"
                                     "The launcher cannot continue until you fix this problem.")
                          .arg(folder));
}

QString createFailedTitle()
{
    return QStringLiteral("The launcher data folder could not be created.");
}

Expected<QString> enter(const QString &folder)
{
    // Relative paths resolve against the new folder from here on: entering "data" twice would look
    // for "data/data" the second time. The returned absolute path stays valid where a relative
    // choice does not.
    if (QDir::setCurrent(folder))
        return QDir::currentPath();
    return Unexpected(QStringLiteral("The launcher data folder could not be opened.\n\n"
                                     "Make sure you have the right permissions to the launcher data folder.\n(%1)\n\n"
                                     "The launcher cannot continue until you fix this problem.")
                          .arg(folder));
}

QString enterFailedTitle()
{
    return QStringLiteral("The launcher data folder could not be opened.");
}

QString lockFailedText(const QString &lockFile, const QString &reason)
{
    // Both values go in with one arg() call, so a "%2" inside the file name is not taken for the
    // place of the reason.
    return QStringLiteral("The launcher data folder could not be locked.\n\n"
                          "The lock file %1 could not be opened: %2\n\n"
                          "Make sure you have the right permissions to the launcher data folder.\n\n"
                          "The launcher cannot continue until you fix this problem.")
        .arg(lockFile, reason);
}

QString lockFailedTitle()
{
    return QStringLiteral("The launcher data folder could not be locked.");
}

} // namespace DataFolder
