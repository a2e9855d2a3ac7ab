/*
 * Works out what a folder entry is and whether it is enabled, from its file info when the Resource
 * is built.
 */
#include "minecraft/mod/Resource.h"

namespace {

const QString disabledSuffix = QStringLiteral(".disabled");

ResourceFileKind kindOf(const QFileInfo &info)
{
    if (info.isDir())
        return ResourceFileKind::FOLDER;
    if (!info.isFile())
        return ResourceFileKind::UNKNOWN;

    QString name = info.fileName();
    // The suffix marks a disabled entry and hides its real ending: "a.jar.disabled" is judged as
    // "a.jar", an archive, while the constructor marks it disabled.
    if (name.endsWith(disabledSuffix))
        name.chop(disabledSuffix.size());
    if (name.endsWith(QLatin1String(".zip")) || name.endsWith(QLatin1String(".jar"))
        || name.endsWith(QLatin1String(".nilmod")))
        return ResourceFileKind::ZIPFILE;
    if (name.endsWith(QLatin1String(".litemod")))
        return ResourceFileKind::LITEMOD;
    return ResourceFileKind::SINGLEFILE;
}

} // namespace

Resource::Resource(const QFileInfo &fileInfo)
    : m_fileInfo(fileInfo), m_kind(kindOf(fileInfo)), m_enabled(!fileInfo.fileName().endsWith(disabledSuffix))
{
}
