/*
 * Parses the file through a Mod made for this run and copies out details, read error and search
 * text, which applyTo() later hands to a mod of the caller.
 */
#include "minecraft/mod/LocalModParseTask.h"

#include "minecraft/mod/Mod.h"
#include "minecraft/mod/ModUtils.h"

LocalModParseTask::LocalModParseTask(int ticket, const QFileInfo &file,
                                     std::shared_ptr<const Packwiz::V1::Mod> metadata)
    : Task(false), m_ticket(ticket), m_file(file), m_metadata(std::move(metadata))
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
    // The name a mod without one in its descriptor is searched by comes from its record.
    if (m_metadata)
        mod.setMetadata(*m_metadata);
    ModUtils::process(mod, ModUtils::ProcessingLevel::Full);
    m_result->details = mod.details();
    m_result->readError = mod.readError();
    m_result->searchText = mod.searchText();
    if (m_aborted)
        emitAborted();
    else
        emitSucceeded();
}

void LocalModParseTask::applyTo(Mod &mod) const
{
    // Records are compared by address, so an equal record in a new object counts as changed.
    // m_metadata keeps the old record alive, so its address cannot be reused meanwhile.
    if (mod.fileinfo().fileName() == m_file.fileName() && mod.metadata().get() == m_metadata.get())
        mod.setDetails(m_result->details, m_result->searchText);
    else
        mod.setDetails(m_result->details);
    mod.setReadError(m_result->readError);
}
