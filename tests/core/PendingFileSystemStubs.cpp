// Stand-ins for two file helpers whose real definitions are being written on another branch.
// They are weak: once core/FileSystem.cpp defines the real ones, the linker takes those and
// these are dead. Delete this file then.
#include "core/FileSystem.h"

#include <QStorageInfo>

namespace FS {

__attribute__((weak)) FilesystemInfo describeStorage(const QString &path)
{
    QString existing = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/"))
        existing = QFileInfo(existing).path();
    const QStorageInfo storage(existing);
    FilesystemInfo info;
    info.fsTypeName = QString::fromLatin1(storage.fileSystemType());
    const QString upper = info.fsTypeName.toUpper();
    for (qsizetype code = 0; code < filesystemTypeNames.size() && info.fsType == FilesystemType::UNKNOWN; ++code) {
        for (const QString &name : filesystemTypeNames[code]) {
            if (upper.contains(name)) {
                info.fsType = FilesystemType(code);
                break;
            }
        }
    }
    info.rootPath = storage.rootPath();
    info.name = storage.name();
    return info;
}

__attribute__((weak)) QString cleanFileName(const QString &text, QChar replacement)
{
    QString cleaned = text;
    const QString invalid = invalidNameChars + QStringLiteral("\\/");
    for (QChar &c : cleaned) {
        if (c.unicode() < 32 || !c.isPrint() || invalid.contains(c))
            c = replacement;
    }
    return cleaned;
}

} // namespace FS
