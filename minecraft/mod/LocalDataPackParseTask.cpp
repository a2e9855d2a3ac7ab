/*
 * Processes the pack with its image; a null pack or one that is no DataPack fails without being
 * processed.
 */
#include "minecraft/mod/LocalDataPackParseTask.h"

#include "minecraft/mod/DataPack.h"
#include "minecraft/mod/DataPackUtils.h"

void LocalDataPackParseTask::executeTask()
{
    auto *pack = dynamic_cast<DataPack *>(m_pack.get());
    finish(pack && DataPackUtils::process(*pack, DataPackUtils::ProcessingLevel::WithImage),
           QStringLiteral("process failed"));
}
