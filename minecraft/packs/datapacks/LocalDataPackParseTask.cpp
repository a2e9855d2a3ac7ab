/*
 * Hands the task's resource to DataPackUtils::process; one that is no DataPack fails before
 * anything is read.
 */
#include "minecraft/packs/datapacks/LocalDataPackParseTask.h"

#include "minecraft/packs/datapacks/DataPack.h"
#include "minecraft/packs/datapacks/DataPackUtils.h"

void LocalDataPackParseTask::executeTask()
{
    auto *pack = dynamic_cast<DataPack *>(m_pack.get());
    finish(pack && DataPackUtils::process(*pack, DataPackUtils::ProcessingLevel::WithImage),
           QStringLiteral("process failed"));
}
