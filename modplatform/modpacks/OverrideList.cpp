#include "modplatform/modpacks/OverrideList.h"

#include "core/files/FileSystem.h"
#include "core/files/TSaveFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace OverrideList {

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("OverrideList", text);
}

QString listPath(const QString &listName, const QString &parentFolder)
{
    return FS::joinPaths(parentFolder, listName + QStringLiteral(".txt"));
}

} // namespace

Expected<void> write(const QString &listName, const QString &parentFolder, const QString &overrideFolder)
{
    // Relative to the folder itself: a file whose own path holds the list's name keeps it whole.
    const QDir folder(overrideFolder);
    QStringList entries;
    QDirIterator it(overrideFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = folder.relativeFilePath(it.next());
        // The reader splits at line feeds and trims each line, as lists edited elsewhere may
        // have Windows line ends.
        if (entry.contains(QLatin1Char('\n')) || entry.contains(QLatin1Char('\r')) ||
            entry.trimmed() != entry)
            return Unexpected(translated("The pack's override \"%1\" has a name that the list of "
                                         "overrides in %2 cannot keep")
                                  .arg(entry, parentFolder));
        entries.append(entry);
    }

    const QString path = listPath(listName, parentFolder);
    // A list that is not kept would leave the next update unable to take away what this
    // version placed: the install stops instead.
    FS::makeParentFolder(path);
    TSaveFile file(path);
    const auto failed = [&path, &file] {
        return Unexpected(
            translated("Cannot write the list of the pack's overrides %1: %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    for (const QString &entry : entries)
        file.write(entry.toUtf8() + '\n');
    if (!file.commit())
        return failed();
    return {};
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
        if (const auto confined = FS::confinedPath(parentFolder, line); !confined) {
            qWarning() << "Ignoring an entry of" << path << ":" << confined.error();
            continue;
        }
        entries.append(line);
    }
    return entries;
}

} // namespace OverrideList
