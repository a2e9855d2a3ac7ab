#include "platform/ParentConsole.h"

namespace ParentConsole {

// A Linux program inherits its parent's terminal with its standard streams; there is nothing to
// attach to or release.
bool attach()
{
    return false;
}

void release(bool)
{
}

} // namespace ParentConsole
