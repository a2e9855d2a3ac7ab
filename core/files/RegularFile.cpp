#include "core/files/RegularFile.h"

#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"

#include <QFileInfo>

namespace FS {

// The look comes before the open: an open of a named pipe would already wait for a writer.
Expected<void> checkRegularFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return {};
    return Unexpected(translated("Unable to open %1 for reading: %2").arg(path, translated("it is no regular file")));
}

Expected<QByteArray> readRegularFile(const QString &path)
{
    if (auto regular = checkRegularFile(path); !regular)
        return Unexpected(regular.error());
    return readBytes(path);
}

} // namespace FS
