#include "minecraft/mod/LocalModParseTask.h"

#include "minecraft/mod/Mod.h"
#include "minecraft/mod/ModUtils.h"

LocalModParseTask::LocalModParseTask(int ticket, const QFileInfo &file) : Task(false), m_ticket(ticket), m_file(file)
{
}

bool LocalModParseTask::abort()
{
    m_aborted = true;
    return true;
}

void LocalModParseTask::executeTask()
{
    Mod mod(m_file);
    ModUtils::process(mod, ModUtils::ProcessingLevel::Full);
    m_result->details = mod.details();
    m_result->readError = mod.readError();
    if (m_aborted)
        emitAborted();
    else
        emitSucceeded();
}
