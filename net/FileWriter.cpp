/*
 * Makes parent folders, skipping those it already remembers.
 */
#include "net/FileWriter.h"

#include "core/files/FileSystem.h"

namespace Net {

bool FileWriter::makeParentFolder(const QString &file)
{
    const QString folder = file.left(file.lastIndexOf(QLatin1Char('/')) + 1);
    if (m_folders.contains(folder))
        return true;
    if (!FS::makeParentFolder(file))
        return false;
    // Only a success is remembered, so a failed folder is tried again.
    m_folders.insert(folder);
    return true;
}

} // namespace Net
