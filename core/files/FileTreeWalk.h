#pragma once

#include <QString>

#include <functional>

namespace FS {

// A predicate over a path relative to the root of a copy, link or clone run.
using PathMatcher = std::function<bool(const QString &relativePath)>;

// Whether a run takes the entry: every entry without a matcher; with one, the entries whose
// answer equals `whitelist` (true: only matched entries, false: all but the matched ones).
bool matcherTakes(const PathMatcher &matcher, bool whitelist, const QString &relativePath);

// Calls `visit` with the absolute and the relative path of every regular file below the root,
// hidden ones included. A symbolic link counts as the kind it points to: links to files are
// listed, links to folders are neither listed nor entered (so link cycles end the walk), and
// broken links, folders and special files are not listed.
void forEachFile(const QString &root, const std::function<void(const QString &path, const QString &relative)> &visit);

} // namespace FS
