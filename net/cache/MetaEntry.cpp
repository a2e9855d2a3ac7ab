#include "net/cache/MetaEntry.h"

#include "core/files/FileSystem.h"

Expected<QString> MetaEntry::fullPath() const
{
    // Without a base folder the path would resolve against the working directory.
    if (m_baseFolder.isEmpty())
        return Unexpected(tr("The cached file %1 belongs to no known cache folder (\"%2\")")
                              .arg(m_relativePath, m_baseName));
    return FS::confinedPath(m_baseFolder, m_relativePath);
}

void MetaEntry::clearValidators()
{
    m_etag.clear();
    m_remoteChangedTimestamp.clear();
}
