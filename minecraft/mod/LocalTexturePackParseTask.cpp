/*
 * Processes the texture pack with its image; a null pack or one of another type fails without
 * being processed.
 */
#include "minecraft/mod/LocalTexturePackParseTask.h"

#include "minecraft/mod/TexturePack.h"
#include "minecraft/mod/TexturePackUtils.h"

void LocalTexturePackParseTask::executeTask()
{
    auto *pack = dynamic_cast<TexturePack *>(m_pack.get());
    finish(pack && TexturePackUtils::process(*pack, TexturePackUtils::ProcessingLevel::WithImage),
           QStringLiteral("this is not a texture pack"));
}
