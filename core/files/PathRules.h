#pragma once

#include "core/Expected.h"

#include <QString>

// Answers about names and places that many callers need alike: what takes up a name, what
// stays one name in its folder, where a link may lead, and how a file that must not be lost
// makes way for a new one.
namespace FS {

// The text in the translation context every file helper's messages share ("FS").
QString translated(const char *text);

// Whether something takes up the name: a file, a folder or a link, also one that leads nowhere.
bool entryExists(const QString &path);

// Whether name stays one entry directly in the folder it is placed in: not empty, not "." or
// "..", and without "/", "\" or NUL.
bool isPlainFileName(const QString &name);

// Whether a symbolic link whose place below a root folder is link ("/" separated, as on disk)
// and whose target text is target leads to a place strictly below that root, judged from the
// text alone. The target must be relative (no "/", "\" or drive letter first: such a link would
// not move with the tree, and trees are staged in one place and used in another). Its ".."
// parts come before its first name, as a ".." after a name steps back from wherever that name
// really leads, which may be another link; they climb no higher than the folder holding the
// link lies below root. A target that leads to root itself is refused. Both "/" and "\"
// separate the target's parts.
bool linkStaysBelowRoot(const QString &link, const QString &target);

// Moves what is at path to aside, or to the first free name after it (see unusedPath), so that
// a new file can take path without losing the old one. The name it was kept under; empty when
// nothing is at path.
Expected<QString> setAside(const QString &path, const QString &aside);

} // namespace FS
