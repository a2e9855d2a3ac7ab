/*
 * Looks for a "shaders" folder in a folder or zip archive and records a find through markValid.
 * process picks the check by the kind of file, and validate runs it on a temporary pack that is
 * dropped with the answer.
 */
#include "minecraft/packs/shaderpacks/ShaderPackUtils.h"

#include "core/archive/ArchiveReader.h"
#include "core/files/FileSystem.h"
#include "minecraft/packs/shaderpacks/ShaderPack.h"

#include <QDebug>

#include <algorithm>

namespace ShaderPackUtils {

bool process(ShaderPack &pack, int)
{
    switch (pack.type()) {
    case ResourceFileKind::FOLDER:
        if (!QFileInfo(FS::joinPaths(pack.fileinfo().filePath(), QStringLiteral("shaders"))).isDir())
            return false;
        pack.markValid();
        return true;
    case ResourceFileKind::ZIPFILE:
        return processZIP(pack);
    default:
        qWarning() << "Invalid type for shader pack parse task!";
        return false;
    }
}

bool processZIP(ShaderPack &pack)
{
    ZLRZip::ArchiveReader archive(pack.fileinfo().filePath());
    if (!archive.collectFiles(false))
        return false;
    // Many packs are zipped with their own folder around them, so "shaders" may lie lower down.
    const bool found = archive.exists(QStringLiteral("/shaders")) ||
                       std::any_of(archive.files().cbegin(), archive.files().cend(), [](const QString &name) {
                           // "MyPack/shaders/final.fsh" matches and "MyPack/myshaders/a.fsh" does
                           // not, because of the slash in front. A root "shaders/final.fsh" has no
                           // such slash and is left to exists().
                           return name.contains(QLatin1String("/shaders/"), Qt::CaseInsensitive);
                       });
    if (!found)
        return false;
    pack.markValid();
    return true;
}

bool validate(const QFileInfo &file)
{
    ShaderPack pack(file);
    return process(pack) && pack.valid();
}

} // namespace ShaderPackUtils
