/*
 * Turns a version type number into its fixed name and a project id into a link, with no state and
 * no request.
 */
#include "modplatform/ModIndex.h"

namespace ModPlatform {

QString releaseTypeName(int type)
{
    static const char *const names[] = {"Unknown", "Release", "Beta", "Alpha"};
    // Checked before indexing: 3 gives "Alpha", -1 and 4 give a null string.
    if (type < 0 || type >= int(std::size(names)))
        return {};
    return QString::fromLatin1(names[type]);
}

QString projectPageUrl(ResourceProvider provider, const QVariant &projectId)
{
    const QString prefix = provider == ResourceProvider::FLAME
                               ? QStringLiteral("https://www.curseforge.com/projects/")
                               : QStringLiteral("https://modrinth.com/mod/");
    return prefix + projectId.toString();
}

} // namespace ModPlatform
