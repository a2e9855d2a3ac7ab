#include "ui/resourcedownload/kinds/ModPage.h"

#include "minecraft/MinecraftInstance.h"
#include "ui/resourcedownload/kinds/ModModel.h"
#include "ui/resourcedownload/ResourceDownloadDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>

namespace ResourceDownload {

ModPage::ModPage(ResourceDownloadDialog *dialog, BaseInstance *instance, ModPlatform::ProviderInfo provider,
                 ResourceAPI *api, ModFilterWidget *filterWidget)
    : ResourcePage(dialog, instance, kindInfo(), provider), m_api(api)
{
    auto *model =
        new ModModel(dialog->baseModel(), *api, this->provider().shortName, this->provider().cacheBase);
    model->setInstance(qobject_cast<MinecraftInstance *>(instance));
    setUpModel(model, *api);
    installFilterWidget(filterWidget);
    model->setFilter(m_activeFilter);
    connect(m_resourceFilterButton, &QPushButton::clicked, this, &ModPage::filterMods);
}

ModPage::~ModPage()
{
    if (m_categoryJob.job && m_categoryJob.job->isRunning())
        m_categoryJob.job->abort();
    m_categoryJob = {};
    m_activeFilter.reset();
    delete m_modFilterWidget;
}

ResourceKindInfo ModPage::kindInfo()
{
    return {QStringLiteral("Mod-platform"), tr("mod"), tr("mods"), true, true,
            platformUrlHandlers(QStringLiteral("\\/mod\\/([^\\/]+)\\/?"),
                                QStringLiteral("\\/minecraft\\/mc-mods\\/([^\\/]+)\\/?"))};
}

void ModPage::installFilterWidget(ModFilterWidget *widget)
{
    QWidget *placeholder = m_splitter->replaceWidget(0, widget);
    if (placeholder && placeholder != widget)
        placeholder->deleteLater();
    m_filterWidget = widget;
    m_modFilterWidget = widget;
    m_modFilterWidget->changed();
    m_activeFilter = m_modFilterWidget->getFilter();
    connect(m_modFilterWidget, &ModFilterWidget::filterChanged, this, &ModPage::triggerSearch);

    m_categoryJob = m_api->categoriesTask();
    if (!m_categoryJob.job)
        return;
    const QPointer<ModFilterWidget> target(m_modFilterWidget);
    const ResourceAPI *api = m_api;
    connect(m_categoryJob.job.get(), &Task::succeeded, this, [target, api, response = m_categoryJob.response] {
        if (target)
            target->setCategories(api->parseCategories(*response));
    });
    m_categoryJob.job->start();
}

void ModPage::filterMods()
{
    m_modFilterWidget->setVisible(m_modFilterWidget->isHidden());
}

void ModPage::triggerSearch()
{
    if (versionChangeMode() && packAtCurrentIndex()) {
        reloadCurrentVersions();
        return;
    }
    const bool changed = m_modFilterWidget->changed();
    m_activeFilter = m_modFilterWidget->getFilter();
    resetForSearch();
    auto *model = static_cast<ModModel *>(this->model());
    const QString term = m_searchEdit->text();
    const bool sameTerm = term == model->searchTerm() && term.isNull() == model->searchTerm().isNull();
    if (!sameTerm || currentSortIndex() != unsigned(model->sortIndex()) || changed) {
        model->setSearchTerm(term);
        model->setSortIndex(currentSortIndex());
        model->refresh();
    }
    watchSearch();
}

void ModPage::openProject(const QVariant &projectId)
{
    ResourcePage::openProject(projectId);
    const ModFilterWidget::Form &form = m_modFilterWidget->form();
    for (QWidget *widget : std::initializer_list<QWidget *>{form.categoryGroup, form.environmentGroup,
                                                            form.releaseGroup, form.disclosureGroup,
                                                            form.hideInstalled, form.openSource}) {
        if (widget)
            widget->hide();
    }
    m_resourceFilterButton->show();
}

} // namespace ResourceDownload
