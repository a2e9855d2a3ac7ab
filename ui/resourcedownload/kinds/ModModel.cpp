/*
 * Turns the instance's loaders and the shared filter into query arguments, then judges the
 * returned packs and versions against that same filter. Loaders follow one rule in both steps: the
 * filter's choice replaces the instance's. Because the filter object is shared and read afresh on
 * each call, a change made in the panel takes effect without setting it again.
 */
#include "ui/resourcedownload/kinds/ModModel.h"

#include "minecraft/MinecraftInstance.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "minecraft/profile/PackProfile.h"

namespace ResourceDownload {

ModModel::ModModel(ResourceFolderModel *baseModel, ResourceAPI &api, const QString &name,
                   const QString &cacheBase)
    : ResourceModel(baseModel, api, name, cacheBase)
{
    // An instance of another kind casts to null, and instanceLoaders then reports no loaders.
    if (baseModel)
        m_instance = dynamic_cast<MinecraftInstance *>(baseModel->instance());
}

std::optional<ModPlatform::ModLoaderTypes> ModModel::instanceLoaders() const
{
    if (!m_instance || !m_instance->packProfile())
        return std::nullopt;
    return m_instance->packProfile()->compatibleLoaderFlags();
}

void ModModel::applyLoadersAndVersions(std::optional<ModPlatform::ModLoaderTypes> &loaders,
                                       std::optional<QList<Version>> &versions) const
{
    // The instance's loaders go in first so that the filter can overwrite them; the two masks are
    // not merged. An empty version list in the filter leaves the caller's versions as they were.
    loaders = instanceLoaders();
    if (!m_filter)
        return;
    if (!m_filter->versions.isEmpty())
        versions = m_filter->versions;
    if (m_filter->loaders)
        loaders = m_filter->loaders;
}

ResourceAPI::SearchArgs ModModel::createSearchArguments()
{
    ResourceAPI::SearchArgs args = baseSearchArguments(ModPlatform::ResourceType::Mod);
    applyLoadersAndVersions(args.loaders, args.versions);
    if (m_filter) {
        // An empty choice is not passed on, so the base arguments stand.
        if (!m_filter->categoryIds.isEmpty())
            args.categoryIds = m_filter->categoryIds;
        args.side = m_filter->side;
        args.openSource = m_filter->openSource;
        args.excludedDisclosures = m_filter->disclosures;
    }
    return args;
}

ResourceAPI::VersionSearchArgs ModModel::createVersionsArguments(const QModelIndex &index)
{
    ResourceAPI::VersionSearchArgs args = baseVersionsArguments(index, ModPlatform::ResourceType::Mod);
    // Only loaders and game versions go into this query; side and release type are checked later,
    // in acceptsVersion.
    applyLoadersAndVersions(args.loaders, args.gameVersions);
    return args;
}

// Only a client-only project against a server-only wish, or the reverse, is ruled out: "both"
// and unknown sides suit anyone.
bool ModModel::sideAccepted(ModPlatform::SideSupport side) const
{
    using ModPlatform::SideSupport;
    // Reads m_filter without a null check: both callers return before this when there is no
    // filter.
    const SideSupport wanted = m_filter->side;
    const auto oneSided = [](SideSupport s) {
        return s == SideSupport::ClientSide || s == SideSupport::ServerSide;
    };
    return !(oneSided(wanted) && oneSided(side) && wanted != side);
}

bool ModModel::acceptsPack(const ModPlatform::IndexedPack::Ptr &pack) const
{
    if (!m_filter)
        return true;
    if (m_filter->hideInstalled && isInstalled(pack))
        return false;
    return sideAccepted(pack->side);
}

bool ModModel::acceptsVersion(const ModPlatform::IndexedVersion &version) const
{
    if (!m_filter)
        return true;
    // Same precedence as in applyLoadersAndVersions. The test below needs one shared bit: a
    // Fabric-only mask against a Forge-only version gives 0 and rules it out, while an empty mask
    // rules out nothing.
    std::optional<ModPlatform::ModLoaderTypes> mask;
    if (m_filter->loaders)
        mask = m_filter->loaders;
    else
        mask = instanceLoaders();
    if (isVersionBlocked(version))
        return false;
    // A version that names no loader suits every instance.
    if (mask && *mask && version.loaders && !(version.loaders & *mask))
        return false;
    if (!sideAccepted(version.side))
        return false;
    // No release type chosen means that all of them pass.
    if (!m_filter->releases.isEmpty() && !m_filter->releases.contains(version.releaseType))
        return false;
    return m_filter->matchesGameVersions(version.gameVersions);
}

} // namespace ResourceDownload
