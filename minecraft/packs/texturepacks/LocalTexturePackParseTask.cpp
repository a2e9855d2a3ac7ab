/*
 * Ends the task with the result of TexturePackUtils::process; a resource that is no TexturePack
 * fails before anything is read.
 */
#include "minecraft/packs/texturepacks/LocalTexturePackParseTask.h"

#include "minecraft/packs/texturepacks/TexturePack.h"
#include "minecraft/packs/texturepacks/TexturePackUtils.h"

void LocalTexturePackParseTask::executeTask()
{
    auto *pack = dynamic_cast<TexturePack *>(m_pack.get());
    finish(pack && TexturePackUtils::process(*pack, TexturePackUtils::ProcessingLevel::WithImage),
           QStringLiteral("this is not a texture pack"));
}
