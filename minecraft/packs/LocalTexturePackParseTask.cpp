/*
 * Reads a texture pack together with its image; the cast gives null for any other resource, which
 * ends the task as failed.
 */
#include "minecraft/packs/LocalTexturePackParseTask.h"

#include "minecraft/packs/TexturePack.h"
#include "minecraft/packs/TexturePackUtils.h"

void LocalTexturePackParseTask::executeTask()
{
    auto *pack = dynamic_cast<TexturePack *>(m_pack.get());
    finish(pack && TexturePackUtils::process(*pack, TexturePackUtils::ProcessingLevel::WithImage),
           QStringLiteral("this is not a texture pack"));
}
