#include "net/sinks/FileWriter.h"

#include "core/files/FileSystem.h"

#include <QFileInfo>

namespace Net {

namespace {

// The folder part of a path, without its closing "/"; empty for a bare name.
QString folderOf(const QString &file)
{
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : file.left(slash);
}

} // namespace

bool FileWriter::makeParentFolder(const QString &file)
{
    const QString folder = folderOf(file);
    if (m_folders.contains(folder))
        return true;
    // The folders missing before, innermost first; the make below creates exactly these.
    QStringList missing;
    for (QString path = folder; !path.isEmpty() && !QFileInfo::exists(path); path = folderOf(path))
        missing.append(path);
    if (!FS::makeParentFolder(file))
        return false;
    m_folders.insert(folder);
    for (const QString &made : std::as_const(missing))
        m_madePaths.insert(made);
    if (!missing.isEmpty())
        m_madeFolders.insert(folder);
    return true;
}

bool FileWriter::ownsPlaceOf(const QString &file) const
{
    return m_madeFolders.contains(folderOf(file)) && !m_madePaths.contains(file);
}

} // namespace Net
