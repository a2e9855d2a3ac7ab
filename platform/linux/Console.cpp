#include "platform/Console.h"

#include <unistd.h>

namespace Console {

bool consoleIsShared()
{
    // A terminal is attached exactly when standard error is a tty; a pipe or file gets no colour.
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace Console
