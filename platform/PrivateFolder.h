#pragma once

#include <QString>

// A folder that only the current user may enter, for what other local users must not reach
// (the single-instance sockets, for one).
namespace PrivateFolder {

// Makes the folder when it is missing (its parent must exist). True when the path then names a
// folder, not a link, that belongs to the current user and is closed to everyone else; a folder
// of the user's own that others may enter is closed first. Otherwise false, and when given,
// *error says why.
bool ensure(const QString &path, QString *error = nullptr);

} // namespace PrivateFolder
