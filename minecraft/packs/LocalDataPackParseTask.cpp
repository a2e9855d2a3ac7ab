/*
 * Reads a data pack together with its image; a resource of another type fails the cast and ends
 * the task as failed.
 */
#include "minecraft/packs/LocalDataPackParseTask.h"

#include "minecraft/packs/DataPack.h"
#include "minecraft/packs/DataPackUtils.h"

void LocalDataPackParseTask::executeTask()
{
    auto *pack = dynamic_cast<DataPack *>(m_pack.get());
    finish(pack && DataPackUtils::process(*pack, DataPackUtils::ProcessingLevel::WithImage),
           QStringLiteral("process failed"));
}
