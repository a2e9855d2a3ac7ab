/*
 * Lists the log files lying directly in a set of folders, as paths relative to a base folder, and
 * deletes one of them by such a path. Listing and deletion take their name patterns from the same
 * method, so a name the listing would pass over is refused for deletion too. Deletion looks at the
 * disk afresh instead of relying on an earlier listing, and gives each refusal back as a text
 * naming the file.
 */
#include "ui/pages/instance/logs/LogFolders.h"

#include "core/files/FileSystem.h"
#include "core/files/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

LogFolders::LogFolders(QString base, QStringList folders) : m_base(std::move(base)), m_folders(std::move(folders)) {}

QStringList LogFolders::patternsFor(const QString &folder) const
{
    QStringList patterns = {QStringLiteral("*.log"), QStringLiteral("*.log.gz")};
    // Text files of the game folder itself are anything but logs.
    if (folder != m_base)
        patterns.append(QStringLiteral("*.txt"));
    return patterns;
}

QStringList LogFolders::list() const
{
    const QDir base(m_base);
    QStringList files;
    for (const QString &folder : m_folders) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList(patternsFor(folder), QDir::Files | QDir::Readable, QDir::Time);
        // With the base /game, the entry /game/logs/a.log becomes logs/a.log, the form remove()
        // joins to the base again.
        for (const QFileInfo &entry : entries)
            files.append(base.relativeFilePath(entry.absoluteFilePath()));
    }
    return files;
}

QString LogFolders::folderHolding(const QString &path) const
{
    // Only the parent is resolved, not the file itself: a link counts by the folder it lies in,
    // not by where it points. The result is empty when the parent does not exist.
    const QString parent = QFileInfo(path).absoluteDir().canonicalPath();
    if (parent.isEmpty())
        return {};
    for (const QString &folder : m_folders) {
        if (QFileInfo(folder).canonicalFilePath() == parent)
            return folder;
    }
    return {};
}

Expected<void> LogFolders::remove(const QString &file) const
{
    const auto refused = [&file](const QString &reason) {
        return Unexpected(tr("Unable to delete %1: %2").arg(file, reason));
    };
    if (file.isEmpty())
        return refused(tr("no log file is chosen"));
    const QString path = FS::joinPaths(m_base, file);
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one; such a link passes here and is
    // refused by the isFile() test below.
    if (!info.exists() && !info.isSymLink())
        return refused(tr("it is no longer there"));
    const QString folder = folderHolding(path);
    if (folder.isEmpty())
        return refused(tr("it is not in a log folder"));
    // The same patterns, matched as the listing matches them, ignoring case.
    const QStringList patterns = patternsFor(folder);
    const bool named = QDir::match(patterns, info.fileName());
    if (!named)
        return refused(tr("it is not a log file"));
    // A link in the folder goes as the link only, but it must lead to a file the page could list.
    if (!info.isFile() || !FS::checkRegularFile(path))
        return refused(tr("it is no regular file"));

    if (FS::trashPath(path))
        return {};
    QFile entry(path);
    if (!entry.remove())
        return refused(entry.errorString());
    return {};
}
