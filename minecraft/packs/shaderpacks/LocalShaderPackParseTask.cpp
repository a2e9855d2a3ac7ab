/*
 * Passes the task's resource to ShaderPackUtils::process; one of another class fails the cast and
 * so the task.
 */
#include "minecraft/packs/shaderpacks/LocalShaderPackParseTask.h"

#include "minecraft/packs/shaderpacks/ShaderPack.h"
#include "minecraft/packs/shaderpacks/ShaderPackUtils.h"

void LocalShaderPackParseTask::executeTask()
{
    auto *pack = dynamic_cast<ShaderPack *>(m_pack.get());
    finish(pack && ShaderPackUtils::process(*pack), QStringLiteral("this is not a shader pack"));
}
