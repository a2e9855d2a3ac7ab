#include "core/files/PathRules.h"

#include "core/files/FileSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringView>

namespace FS {

QString translated(const char *text)
{
    return QCoreApplication::translate("FS", text);
}

namespace {

// Calls visit with each part of path between the separators, skipping empty and "." parts;
// stops at the first part visit refuses. Whether every part was taken.
template <typename Visit>
bool forEachPart(QStringView path, bool backslashSeparates, Visit visit)
{
    const auto separates = [backslashSeparates](QChar c) {
        return c == QLatin1Char('/') || (backslashSeparates && c == QLatin1Char('\\'));
    };
    for (qsizetype start = 0; start <= path.size();) {
        qsizetype end = start;
        while (end < path.size() && !separates(path[end]))
            ++end;
        const QStringView part = path.sliced(start, end - start);
        start = end + 1;
        if (!part.isEmpty() && part != u"." && !visit(part))
            return false;
    }
    return true;
}

} // namespace

bool entryExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(u'\0'));
}

bool linkStaysBelowRoot(const QString &link, const QString &target)
{
    if (target.isEmpty() || target.contains(QChar(u'\0')) || target.startsWith(QLatin1Char('/')) ||
        target.startsWith(QLatin1Char('\\')) || (target.size() >= 2 && target.at(1) == QLatin1Char(':')))
        return false;

    // The link's own place is a name on disk, where "\" is part of a name: counting it as a
    // separator would let the target climb higher than the link really lies.
    qsizetype linkParts = 0;
    const bool linkBelowRoot = forEachPart(link, false, [&linkParts](QStringView part) {
        linkParts += part == u".." ? -1 : 1;
        return linkParts >= 0;
    });
    if (!linkBelowRoot || linkParts == 0)
        return false;

    const qsizetype depth = linkParts - 1; // of the folder holding the link
    qsizetype climbs = 0;
    qsizetype names = 0;
    const bool climbsOnlyFirst = forEachPart(target, true, [depth, &climbs, &names](QStringView part) {
        if (part != u"..") {
            ++names;
            return true;
        }
        return names == 0 && ++climbs <= depth;
    });
    return climbsOnlyFirst && depth - climbs + names > 0;
}

Expected<QString> setAside(const QString &path, const QString &aside)
{
    if (!entryExists(path))
        return QString();
    const QString kept = unusedPath(aside);
    QFile file(path);
    if (!file.rename(kept))
        return Unexpected(translated("%1 could not be renamed to %2: %3").arg(path, kept, file.errorString()));
    return kept;
}

} // namespace FS
