/*
 * Adapts the texture pack queries to CurseForge. Both start from the arguments of
 * TexturePackResourceModel and replace only the game versions it put in.
 */
#include "ui/resourcedownload/kinds/FlameTexturePackModel.h"

#include "minecraft/MinecraftInstance.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "minecraft/profile/PackProfile.h"

namespace ResourceDownload {

ResourceAPI::SearchArgs FlameTexturePackModel::createSearchArguments()
{
    ResourceAPI::SearchArgs args = TexturePackResourceModel::createSearchArguments();
    QString gameVersion;
    // The cast of a null pointer is null, so a missing base model, another kind of instance or a
    // missing profile all leave gameVersion empty.
    if (auto *instance = dynamic_cast<MinecraftInstance *>(baseModel() ? baseModel()->instance() : nullptr);
        instance && instance->packProfile())
        gameVersion = instance->packProfile()->versionOfComponent(QStringLiteral("net.minecraft"));
    // Replaces the whole legacy list with exactly one entry.
    args.versions = QList<Version>{Version(gameVersion)};
    return args;
}

ResourceAPI::VersionSearchArgs FlameTexturePackModel::createVersionsArguments(const QModelIndex &index)
{
    ResourceAPI::VersionSearchArgs args = TexturePackResourceModel::createVersionsArguments(index);
    // Leaves the optional unset, which drops the legacy limit.
    args.gameVersions.reset();
    return args;
}

// CurseForge lets some authors forbid downloads by other programs: such files have no address.
bool FlameTexturePackModel::isVersionBlocked(const ModPlatform::IndexedVersion &version) const
{
    return version.downloadUrl.isEmpty();
}

} // namespace ResourceDownload
