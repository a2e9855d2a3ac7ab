#pragma once

#include "modplatform/ResourceAPI.h"
#include "ui/resourcedownload/ResourcePage.h"
#include "ui/widgets/projects/ModFilterWidget.h"

#include <memory>

namespace ResourceDownload {

// A platform's page of mods in the resource download dialog, with the filter panel beside the
// results. A change of the filter searches again even when the text and the sort order stayed;
// in version-change mode it reloads the versions of the opened project instead.
class ModPage : public ResourcePage {
    Q_OBJECT

public:
    // filterWidget: taken over.
    ModPage(ResourceDownloadDialog *dialog, BaseInstance *instance, ModPlatform::ProviderInfo provider,
            ResourceAPI *api, ModFilterWidget *filterWidget);
    ~ModPage() override;

    static ResourceKindInfo kindInfo();
    ModFilterWidget *modFilterWidget() const { return m_modFilterWidget; }

public slots:
    void openProject(const QVariant &projectId) override;

protected slots:
    void triggerSearch() override;
    virtual void filterMods();

private:
    void installFilterWidget(ModFilterWidget *widget);

    ModFilterWidget *m_modFilterWidget = nullptr; // owned
    std::shared_ptr<ModFilterWidget::Filter> m_activeFilter;
    NetJob::Ptr m_categoryJob;
    ResourceAPI *m_api; // not owned
};

} // namespace ResourceDownload
