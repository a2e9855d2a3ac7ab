/*
 * Turns a pack read into one task ending. An abort only sets a flag that finish() looks at after
 * the read, and a failed read outranks it.
 */
#include "minecraft/packs/LocalPackParseTask.h"

LocalPackParseTask::LocalPackParseTask(int ticket, Resource::Ptr pack, bool abortable)
    : Task(false), m_pack(std::move(pack)), m_ticket(ticket), m_abortable(abortable)
{
}

bool LocalPackParseTask::abort()
{
    if (!m_abortable)
        return Task::abort();
    m_aborted = true;
    return true;
}

void LocalPackParseTask::finish(bool read, const QString &failure)
{
    if (!read)
        emitFailed(failure);
    else if (m_aborted)
        emitAborted();
    else
        emitSucceeded();
}
