/*
 * Checks the shader pack; a null pack or one of another type fails without being processed.
 */
#include "minecraft/mod/LocalShaderPackParseTask.h"

#include "minecraft/mod/ShaderPack.h"
#include "minecraft/mod/ShaderPackUtils.h"

void LocalShaderPackParseTask::executeTask()
{
    auto *pack = dynamic_cast<ShaderPack *>(m_pack.get());
    finish(pack && ShaderPackUtils::process(*pack), QStringLiteral("this is not a shader pack"));
}
