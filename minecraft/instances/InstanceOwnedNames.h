#pragma once

#include "core/Expected.h"

#include <QString>
#include <QStringList>

// The names inside an instance folder that the program makes itself and acts on later: the
// journal of an update, which a start completes or undoes; the work files of a resource being
// replaced, which a folder scan finishes or undoes; the leftovers of a settings save; the records
// of an installed pack, which say what its next update removes; the managed client's state, which
// says which files it may delete as its own. What the program acts on must be what it wrote for
// that instance, so none of these may come from outside: every instance that is imported or built
// from a pack is held to this list before it is placed.
namespace InstanceOwnedNames {

// Removes every entry bearing one of the names from a tree laid out as an instance folder: the
// content of an archive, before anything of it is used. The paths removed, relative to folder;
// fails naming an entry that could not be removed.
Expected<QStringList> dropFromArchive(const QString &folder);

// Removes the names only the program's work in progress makes (journals, work and leftover
// files) from the top of a finished instance folder, before it is placed: a folder copied or
// taken from elsewhere may carry one made for another instance. Looks at the top only, so it
// costs the same for any size of instance.
Expected<QStringList> dropWorkNames(const QString &folder);

} // namespace InstanceOwnedNames
