#include "ui/pages/modplatform/modrinth/ModrinthPage.h"

#include "core/text/Markdown.h"
#include "minecraft/instances/tasks/InstanceImportTask.h"
#include "net/WebUrl.h"
#include "ui/dialogs/instance/NewInstanceDialog.h"
#include "ui/pages/modplatform/ModpackPageFrame.h"
#include "ui/pages/modplatform/PackDescriptionHtml.h"
#include "ui/pages/modplatform/PackLogoCache.h"
#include "ui/pages/modplatform/modrinth/ModpackListModel.h"
#include "ui/widgets/projects/ModFilterWidget.h"
#include "ui/widgets/ProgressWidget.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"
#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char *const sortTexts[] = {
    QT_TRANSLATE_NOOP("ModrinthPage", "Sort by Relevance"),
    QT_TRANSLATE_NOOP("ModrinthPage", "Sort by Total Downloads"),
    QT_TRANSLATE_NOOP("ModrinthPage", "Sort by Follows"),
    QT_TRANSLATE_NOOP("ModrinthPage", "Sort by Newest"),
    QT_TRANSLATE_NOOP("ModrinthPage", "Sort by Last Updated"),
};

} // namespace

ModrinthPage::ModrinthPage(NewInstanceDialog *dialog) : QWidget(dialog), m_dialog(dialog)
{
    buildForm();
    m_model = new Modrinth::ModpackListModel(this, this);
    createFilterWidget();
    m_packView->setModel(m_model);

    ModpackPageFrame::setUpVersionBox(m_versionSelectionBox);
    ModpackPageFrame::delaySearch(m_searchTimer, m_searchEdit, this, [this] { triggerSearch(); });
    m_fetchProgress = ModpackPageFrame::insertFetchProgress(this, static_cast<QVBoxLayout *>(layout()), 1);

    for (const char *text : sortTexts)
        m_sortByBox->addItem(tr(text));

    connect(m_sortByBox, &QComboBox::currentIndexChanged, this, &ModrinthPage::triggerSearch);
    connect(m_packView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ModrinthPage::onSelectionChanged);
    connect(m_versionSelectionBox, &QComboBox::currentIndexChanged, this,
            &ModrinthPage::onVersionSelectionChanged);
    connect(m_model, &Modrinth::ModpackListModel::searchFailedMessage, this, &ModrinthPage::showError);

    m_packView->setItemDelegate(new ProjectItemDelegate(this));
    m_packDescription->setCacheBase(QStringLiteral("ModrinthModpacks"));
}

ModrinthPage::~ModrinthPage()
{
    // Their handlers check for this page; the jobs must not run on into a page that is gone.
    const NetJob::Ptr jobs[] = {m_infoJob, m_versionsJob, m_categoriesJob.job};
    m_infoJob.reset();
    m_versionsJob.reset();
    m_categoriesJob = {};
    for (const NetJob::Ptr &job : jobs) {
        if (job && job->isRunning())
            job->abort();
    }
}

void ModrinthPage::buildForm()
{
    setObjectName(QStringLiteral("ModrinthPage"));
    resize(800, 600);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    const ModpackPageFrame::SearchRow searchRow = ModpackPageFrame::addSearchRow(this, verticalLayout);
    m_filterButton = searchRow.filterButton;
    m_searchEdit = searchRow.searchEdit;

    m_messageLabel = ModpackPageFrame::makeMessageLabel(this);
    verticalLayout->addWidget(m_messageLabel);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("widget"));
    m_splitter->addWidget(placeholder);
    m_packView = ModpackPageFrame::makePackView();
    m_splitter->addWidget(m_packView);
    m_packDescription = new ProjectDescriptionPage;
    m_packDescription->setObjectName(QStringLiteral("packDescription"));
    m_splitter->addWidget(m_packDescription);
    verticalLayout->addWidget(m_splitter);

    auto *hboxLayout = new QHBoxLayout;
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    m_sortByBox = new QComboBox(this);
    m_sortByBox->setObjectName(QStringLiteral("sortByBox"));
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("label"));
    m_versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_versionSelectionBox = new QComboBox(this);
    m_versionSelectionBox->setObjectName(QStringLiteral("versionSelectionBox"));
    hboxLayout->addWidget(m_sortByBox);
    hboxLayout->addWidget(m_versionLabel);
    hboxLayout->addWidget(m_versionSelectionBox);
    verticalLayout->addLayout(hboxLayout);

    setTabOrder(m_packView, m_packDescription);
    setTabOrder(m_packDescription, m_sortByBox);
    setTabOrder(m_sortByBox, m_versionSelectionBox);
    retranslate();
}

void ModrinthPage::retranslate()
{
    m_filterButton->setText(tr("Filter options"));
    m_searchEdit->setPlaceholderText(tr("Search and filter..."));
    m_versionLabel->setText(tr("Version selected:"));
}

void ModrinthPage::opened()
{
    // The categories are asked for once the user looks at the page, not whenever a dialog opens.
    if (!m_categoriesAsked)
        startCategoriesJob();
    suggestCurrent();
    triggerSearch();
}

void ModrinthPage::setSearchTerm(const QString &term)
{
    m_searchEdit->setText(term);
}

QString ModrinthPage::searchTerm() const
{
    return m_searchEdit->text();
}

void ModrinthPage::createFilterWidget()
{
    auto *widget = new ModFilterWidget(nullptr, true);
    delete m_filterWidget;
    m_filterWidget = widget;
    QWidget *old = m_splitter->replaceWidget(0, widget);
    if (old && old != widget)
        old->deleteLater();
    connect(m_filterButton, &QPushButton::clicked, widget,
            [widget] { widget->setVisible(widget->isHidden()); });
    connect(widget, &ModFilterWidget::filterChanged, this, &ModrinthPage::triggerSearch);
    if (m_categoriesAsked)
        startCategoriesJob();
}

void ModrinthPage::startCategoriesJob()
{
    m_categoriesAsked = true;
    m_categoriesJob = m_api.categoriesTask();
    if (!m_categoriesJob.job)
        return;
    const QPointer<ModrinthPage> self(this);
    connect(m_categoriesJob.job.get(), &Task::succeeded, this, [self, response = m_categoriesJob.response] {
        if (self && self->m_filterWidget)
            self->m_filterWidget->setCategories(
                ModrinthAPI::readCategories(*response, QStringLiteral("modpack")));
    });
    m_categoriesJob.job->start();
}

void ModrinthPage::triggerSearch()
{
    m_messageLabel->hide();
    m_packView->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::ClearAndSelect);
    m_packView->clearSelection();
    m_packDescription->clear();
    m_versionSelectionBox->clear();

    const bool changed = m_filterWidget && m_filterWidget->changed();
    const auto filter =
        m_filterWidget ? m_filterWidget->getFilter() : std::shared_ptr<ModFilterWidget::Filter>();
    const QString term = m_searchEdit->text();
    m_model->searchWithTerm(term, m_sortByBox->currentIndex(), filter, changed);
    const Task::Ptr job = m_model->activeSearchJob();
    m_fetchProgress->watch(job.get());

    if (!term.startsWith(QLatin1Char('#')) || term.mid(1).trimmed().isEmpty())
        return;
    if (job)
        connect(job.get(), &Task::finished, this, [this, term] { selectSingleResult(term); });
    else
        selectSingleResult(term);
}

void ModrinthPage::selectSingleResult(const QString &term)
{
    if (m_searchEdit->text() != term || m_model->rowCount() != 1)
        return;
    const QModelIndex first = m_model->index(0);
    m_packView->setCurrentIndex(first);
    m_packView->scrollTo(first);
}

void ModrinthPage::onSelectionChanged(const QModelIndex &curr, const QModelIndex &prev)
{
    Q_UNUSED(prev)
    m_versionSelectionBox->clear();
    if (!curr.isValid()) {
        if (isOpened)
            m_dialog->offerTask(QString(), {});
        return;
    }
    m_current = m_model->data(curr, Qt::UserRole).value<ModPlatform::IndexedPack::Ptr>();
    if (!m_current)
        return;

    if (m_current->extraDataLoaded)
        updateUi();
    else
        loadInfo(curr);

    const bool filterChanged = m_filterWidget && m_filterWidget->changed();
    if (!m_current->versionsLoaded || filterChanged) {
        loadVersions(curr);
        return;
    }
    for (const ModPlatform::IndexedVersion &version : std::as_const(m_current->versions)) {
        const QString text = version.name.contains(version.versionNumber)
                                 ? version.name
                                 : QStringLiteral("%1 - %2").arg(version.name, version.versionNumber);
        m_versionSelectionBox->addItem(text, version.fileId);
    }
    suggestCurrent();
}

void ModrinthPage::loadInfo(const QModelIndex &curr)
{
    qDebug() << "Loading modrinth modpack information";
    const QVariant id = m_current->projectId;
    auto [job, pack] = m_api.projectInfoTask(id.toString(), true, true);
    const QPointer<ModrinthPage> self(this);
    const QPersistentModelIndex index(curr);
    connect(job.get(), &Task::succeeded, this, [self, id, index, pack = pack] {
        if (self && pack)
            self->infoLoaded(id, index, *pack);
    });
    connect(job.get(), &Task::failed, this, [self](const QString &reason) {
        if (self)
            self->showError(reason);
    });
    m_infoJob = job;
    job->start();
}

void ModrinthPage::loadVersions(const QModelIndex &curr)
{
    qDebug() << "Loading modrinth modpack versions";
    const QVariant id = m_current->projectId;
    const QPointer<ModrinthPage> self(this);
    const QPersistentModelIndex index(curr);
    ResourceAPI::VersionSearchArgs args;
    args.pack = m_current;
    args.type = ModPlatform::ResourceType::Modpack;
    ResourceAPI::ResultHandlers<QList<ModPlatform::IndexedVersion>> handlers;
    handlers.onSucceed = [self, id, index](QList<ModPlatform::IndexedVersion> &versions) {
        if (self)
            self->versionsLoaded(id, index, versions);
    };
    handlers.onFail = [self](const QString &reason, int) {
        if (self)
            self->showError(reason);
    };
    handlers.onAbort = [] {};
    m_versionsJob = m_api.getProjectVersions(args, handlers);
    if (m_versionsJob)
        m_versionsJob->start();
}

void ModrinthPage::infoLoaded(const QVariant &id, const QModelIndex &index,
                              const ModPlatform::IndexedPack &pack)
{
    if (!m_current || m_current->projectId != id)
        return;
    const bool versionsLoaded = m_current->versionsLoaded;
    auto versions = std::move(m_current->versions);
    *m_current = pack;
    m_current->versionsLoaded = versionsLoaded;
    m_current->versions = std::move(versions);
    if (!m_model->setData(index, QVariant::fromValue(m_current), Qt::UserRole))
        qWarning() << "Failed to cache extra info for the current pack!";
    suggestCurrent();
    updateUi();
}

void ModrinthPage::versionsLoaded(const QVariant &id, const QModelIndex &index,
                                  const QList<ModPlatform::IndexedVersion> &versions)
{
    if (!m_current || m_current->projectId != id)
        return;
    m_current->versions = versions;
    m_current->versionsLoaded = true;
    const auto filter = m_filterWidget ? m_filterWidget->getFilter() : nullptr;
    m_current->versions.removeIf([&filter](const ModPlatform::IndexedVersion &version) {
        return !PackDescriptionHtml::versionAccepted(filter.get(), version);
    });
    for (const ModPlatform::IndexedVersion &version : std::as_const(m_current->versions))
        m_versionSelectionBox->addItem(version.labelText(), version.fileId);
    if (!m_model->setData(index, QVariant::fromValue(m_current), Qt::UserRole))
        qWarning() << "Failed to cache versions for the current pack!";
    suggestCurrent();
}

void ModrinthPage::onVersionSelectionChanged(int index)
{
    if (index == -1) {
        m_selectedVersion.clear();
        return;
    }
    m_selectedVersion = m_versionSelectionBox->itemData(index).toString();
    suggestCurrent();
}

void ModrinthPage::suggestCurrent()
{
    if (!isOpened)
        return;
    if (m_selectedVersion.isEmpty() || !m_current) {
        m_dialog->offerTask(QString(), {});
        return;
    }
    const auto found = std::find_if(m_current->versions.cbegin(), m_current->versions.cend(),
                                    [this](const ModPlatform::IndexedVersion &version) {
                                        return version.fileId == QVariant(m_selectedVersion);
                                    });
    if (found == m_current->versions.cend())
        return;
    // The address comes from the service's reply: a local file or another scheme is no download.
    const QUrl download(found->downloadUrl);
    if (!WebUrl::isWeb(download)) {
        m_dialog->offerTask(QString(), {});
        showError(tr("The version %1 of %2 has no web address to download it from.")
                      .arg(found->name, m_current->name));
        return;
    }
    auto extra = std::make_shared<QMap<QString, QString>>();
    extra->insert(QStringLiteral("pack_id"), m_current->projectId.toString());
    extra->insert(QStringLiteral("pack_version_id"), found->fileId.toString());
    // The pack comes from the platform's own listing.
    shared_qobject_ptr<InstanceTask> task =
        makeShared<InstanceImportTask>(download, true, m_dialog->promptParent(), extra);
    m_dialog->offerTaskWithVersion(m_current->name, found->name, task);

    const QString key = PackLogoCache::iconKey(QStringLiteral("modrinth_"), m_current->logoName);
    NewInstanceDialog *dialog = m_dialog;
    m_model->getLogo(m_current->logoName, m_current->logoUrl, [dialog, key](const QString &path) {
        if (!key.isEmpty())
            dialog->applySuggestedIconFile(path, key);
    });
}

void ModrinthPage::updateUi()
{
    if (!m_current)
        return;
    const ModPlatform::IndexedPack &pack = *m_current;
    QString text = PackDescriptionHtml::titleAndAuthors(pack, tr(" by "));
    if (pack.extraDataLoaded)
        text += PackDescriptionHtml::extraInfo(pack.extraData);
    text += QStringLiteral("<hr>") + renderMarkdownHtml(pack.extraData.body);
    text += pack.description.toHtmlEscaped();
    m_packDescription->setDescriptionHtml(text);
}

void ModrinthPage::showError(const QString &reason)
{
    m_messageLabel->setText(reason);
    m_messageLabel->show();
}
