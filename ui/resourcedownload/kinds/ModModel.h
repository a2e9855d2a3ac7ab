#pragma once

#include "ui/resourcedownload/ResourceModel.h"
#include "ui/widgets/projects/ModFilterWidget.h"

#include <QString>

#include <memory>

class MinecraftInstance;

namespace ResourceDownload {

// The mods of one platform that suit the instance: searched and their versions queried with the
// instance's loaders (or the filter's) and the filter's game versions, categories, side, open
// source flag and disclosures; results and versions the filter rules out are hidden. Without a
// filter everything is accepted.
class ModModel : public ResourceModel {
    Q_OBJECT

public:
    // name: the platform's short name ("Modrinth", "Flame"); cacheBase: its logo cache base
    // ("ModrinthPacks", "FlameMods"). The instance is that of the base model until set.
    ModModel(ResourceFolderModel *baseModel, ResourceAPI &api, const QString &name, const QString &cacheBase);

    bool acceptsPack(const ModPlatform::IndexedPack::Ptr &pack) const override;
    bool acceptsVersion(const ModPlatform::IndexedVersion &version) const override;

    // instance: not owned, may be null.
    void setInstance(MinecraftInstance *instance) { m_instance = instance; }
    MinecraftInstance *instance() const { return m_instance; }
    // Shared with the filter widget, which changes it in place; set before the first search.
    void setFilter(std::shared_ptr<ModFilterWidget::Filter> filter) { m_filter = std::move(filter); }
    const std::shared_ptr<ModFilterWidget::Filter> &filter() const { return m_filter; }

public slots:
    ResourceAPI::SearchArgs createSearchArguments() override;
    ResourceAPI::VersionSearchArgs createVersionsArguments(const QModelIndex &index) override;

private:
    // The instance's compatible loaders, then the filter's game versions and loader mask.
    void applyLoadersAndVersions(std::optional<ModPlatform::ModLoaderTypes> &loaders,
                                 std::optional<QList<Version>> &versions) const;
    std::optional<ModPlatform::ModLoaderTypes> instanceLoaders() const;
    bool sideAccepted(ModPlatform::SideSupport side) const;

    MinecraftInstance *m_instance = nullptr; // not owned
    std::shared_ptr<ModFilterWidget::Filter> m_filter;
};

} // namespace ResourceDownload
