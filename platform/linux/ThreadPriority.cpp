#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace ThreadPriority {

// Linux keeps a nice value per thread, not per process. Ten gives the thread about a tenth of
// the share of a thread at the default when both want the processor; an idle processor still
// runs it at full speed.
bool lowerCurrentThread()
{
    constexpr int background = 10;
    return ::setpriority(PRIO_PROCESS, id_t(::gettid()), background) == 0;
}

} // namespace ThreadPriority
