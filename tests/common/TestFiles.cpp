/*
 * Writes, reads and lists files through Qt and makes named pipes with mkfifo, reporting failure
 * through the return value alone. The functions share no state, and the two that create something
 * first make the missing parent folders.
 */
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace TestFiles {

bool write(const QString &path, const QByteArray &content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool makeNamedPipe(const QString &path)
{
    return QDir().mkpath(QFileInfo(path).absolutePath()) &&
           ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

QStringList filesBelow(const QString &root, Folders folders)
{
    // System brings in broken links and special files such as pipes, which a plain Files filter
    // leaves out.
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System;
    if (folders == Folders::Listed)
        filters |= QDir::Dirs | QDir::NoDotAndDotDot;
    const QDir base(root);
    QStringList paths;
    QDirIterator it(root, filters, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(base.relativeFilePath(it.next()));
    paths.sort();
    return paths;
}

} // namespace TestFiles
