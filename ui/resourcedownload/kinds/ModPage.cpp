/*
 * Joins a ModModel to a filter panel and turns changes in the panel into searches. The constructor
 * sets up the model, installs the panel and then hands the model the panel's filter. The
 * categories come later, from a job that fills them into the panel when it succeeds. Searches pass
 * through triggerSearch, which refreshes the model only if the term, the sort order or the filter
 * changed.
 */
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
    // Overrides the instance the model took from its base model; null if this one is not a
    // MinecraftInstance.
    model->setInstance(qobject_cast<MinecraftInstance *>(instance));
    setUpModel(model, *api);
    installFilterWidget(filterWidget);
    // Must follow installFilterWidget, which sets m_activeFilter; a null filter would make the
    // model accept everything.
    model->setFilter(m_activeFilter);
    connect(m_resourceFilterButton, &QPushButton::clicked, this, &ModPage::filterMods);
}

ModPage::~ModPage()
{
    // The reading stops with the job; the widget it was for is going.
    if (m_categoryJob && m_categoryJob->isRunning())
        m_categoryJob->abort();
    m_categoryJob.reset();
    m_activeFilter.reset();
    // Deleting a child widget also takes it out of its parent, so the splitter will not delete it
    // a second time.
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
    // The splitter hands back the widget it replaced without a parent, so it has to be deleted
    // here.
    QWidget *placeholder = m_splitter->replaceWidget(0, widget);
    if (placeholder && placeholder != widget)
        placeholder->deleteLater();
    m_filterWidget = widget;
    m_modFilterWidget = widget;
    m_modFilterWidget->changed();
    m_activeFilter = m_modFilterWidget->getFilter();
    connect(m_modFilterWidget, &ModFilterWidget::filterChanged, this, &ModPage::triggerSearch);

    // Read on a worker with a copy of the platform's API, which may go before the reading ends.
    const auto categories = ResourceAPI::readOnWorker<QList<ModPlatform::Category>>(
        m_api->categoriesTask(),
        [api = m_api->clone()](const QByteArray &response, const std::atomic_bool &) {
            return Expected<QList<ModPlatform::Category>>(api->parseCategories(response));
        });
    m_categoryJob = categories.job;
    // Without a job the page works on, just with no categories filled in.
    if (!m_categoryJob)
        return;
    // Becomes null once the widget is deleted, so a late success does nothing. A reading without a
    // value leaves the categories untouched.
    const QPointer<ModFilterWidget> target(m_modFilterWidget);
    connect(m_categoryJob.get(), &Task::succeeded, this, [target, reading = categories.reading] {
        if (target && reading->value)
            target->setCategories(*reading->value);
    });
    // Started after the connection, so its success cannot be missed.
    m_categoryJob->start();
}

void ModPage::filterMods()
{
    // isHidden tells the panel's own state; isVisible would also be false while the whole page is
    // not shown.
    m_modFilterWidget->setVisible(m_modFilterWidget->isHidden());
}

void ModPage::triggerSearch()
{
    if (versionChangeMode() && packAtCurrentIndex()) {
        reloadCurrentVersions();
        return;
    }
    // Asked up front and kept: inside the condition below, a new term would short-circuit the call
    // away.
    const bool changed = m_modFilterWidget->changed();
    m_activeFilter = m_modFilterWidget->getFilter();
    resetForSearch();
    // Holds because the constructor sets up a ModModel.
    auto *model = static_cast<ModModel *>(this->model());
    const QString term = m_searchEdit->text();
    // A null QString equals an empty one under ==, so nullness is compared too: going from a null
    // term to "" counts as a change and refreshes.
    const bool sameTerm = term == model->searchTerm() && term.isNull() == model->searchTerm().isNull();
    if (!sameTerm || currentSortIndex() != unsigned(model->sortIndex()) || changed) {
        model->setSearchTerm(term);
        model->setSortIndex(currentSortIndex());
        model->refresh();
    }
    // Runs even when nothing was refreshed.
    watchSearch();
}

void ModPage::openProject(const QVariant &projectId)
{
    // The base class opens the project first; then the listed parts of the panel are hidden and
    // the others stay usable.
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
