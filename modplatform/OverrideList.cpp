/*
 * Records the relative path of each file found below an override folder, one UTF-8 line each, and
 * reads such a list back. Both directions build the same "<listName>.txt" path, so a list is found
 * again only with the name and parent folder it was written with. Failures are logged and not
 * returned: to the caller of read(), a list that cannot be opened looks like an empty one.
 */
#include "modplatform/OverrideList.h"

#include "core/files/FileSystem.h"
#include "core/files/TSaveFile.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace OverrideList {

namespace {

QString listPath(const QString &listName, const QString &parentFolder)
{
    return FS::joinPaths(parentFolder, listName + QStringLiteral(".txt"));
}

} // namespace

void write(const QString &listName, const QString &parentFolder, const QString &overrideFolder)
{
    const QString path = listPath(listName, parentFolder);
    FS::makeParentFolder(path);
    TSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "Failed to open file" << path << "for writing:" << file.errorString();
        return;
    }
    // Relative to the folder itself: a file whose own path holds the list's name keeps it whole.
    const QDir folder(overrideFolder);
    QDirIterator it(overrideFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        file.write(folder.relativeFilePath(it.next()).toUtf8() + '\n');
    if (!file.commit())
        qWarning() << "Failed to write file" << path << ":" << file.errorString();
}

QStringList read(const QString &listName, const QString &parentFolder)
{
    const QString path = listPath(listName, parentFolder);
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open file" << path << "for reading:" << file.errorString();
        return {};
    }
    QStringList entries;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        // An entry that does not stay within the parent folder costs only itself; the entries
        // after it are still read. What is returned is the line as written, still relative.
        if (const auto confined = FS::confinedPath(parentFolder, line); !confined) {
            qWarning() << "Ignoring an entry of" << path << ":" << confined.error();
            continue;
        }
        entries.append(line);
    }
    return entries;
}

} // namespace OverrideList
