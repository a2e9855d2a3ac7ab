#include "core/files/FileTreeWalk.h"

#include <QDir>
#include <QDirIterator>

namespace FS {

bool matcherTakes(const PathMatcher &matcher, bool whitelist, const QString &relativePath)
{
    return !matcher || matcher(relativePath) == whitelist;
}

void forEachFile(const QString &root, const std::function<void(const QString &path, const QString &relative)> &visit)
{
    // Without QDir::System broken links and special files stay out; without FollowSymlinks the
    // iterator does not descend into linked folders.
    const QDir rootFolder(root);
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        visit(path, rootFolder.relativeFilePath(path));
    }
}

} // namespace FS
