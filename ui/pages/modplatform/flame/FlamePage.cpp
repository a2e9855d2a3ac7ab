#include "ui/pages/modplatform/flame/FlamePage.h"

#include "core/BuildInfo.h"
#include "minecraft/instances/tasks/InstanceImportTask.h"
#include "net/WebUrl.h"
#include "ui/dialogs/instance/NewInstanceDialog.h"
#include "ui/pages/modplatform/ModpackPageFrame.h"
#include "ui/pages/modplatform/PackDescriptionHtml.h"
#include "ui/pages/modplatform/PackLogoCache.h"
#include "ui/pages/modplatform/flame/FlameModel.h"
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
#include <QSplitter>
#include <QVBoxLayout>

namespace flamepage {

const char *const sortTexts[] = {
    QT_TRANSLATE_NOOP("FlamePage", "Sort by Featured"),
    QT_TRANSLATE_NOOP("FlamePage", "Sort by Popularity"),
    QT_TRANSLATE_NOOP("FlamePage", "Sort by Last Updated"),
    QT_TRANSLATE_NOOP("FlamePage", "Sort by Name"),
    QT_TRANSLATE_NOOP("FlamePage", "Sort by Author"),
    QT_TRANSLATE_NOOP("FlamePage", "Sort by Total Downloads"),
};

} // namespace flamepage

FlamePage::FlamePage(NewInstanceDialog *dialog) : QWidget(dialog), m_dialog(dialog)
{
    buildForm();
    m_model = new Flame::ListModel(this);
    m_packView->setModel(m_model);

    ModpackPageFrame::setUpVersionBox(m_versionSelectionBox);
    ModpackPageFrame::delaySearch(m_searchTimer, m_searchEdit, this, [this] { triggerSearch(); });
    m_fetchProgress = ModpackPageFrame::insertFetchProgress(this, static_cast<QVBoxLayout *>(layout()), 2);

    for (const char *text : flamepage::sortTexts)
        m_sortByBox->addItem(tr(text));

    connect(m_sortByBox, &QComboBox::currentIndexChanged, this, &FlamePage::triggerSearch);
    connect(m_packView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FlamePage::onSelectionChanged);
    connect(m_versionSelectionBox, &QComboBox::currentIndexChanged, this,
            &FlamePage::onVersionSelectionChanged);
    connect(m_model, &Flame::ListModel::searchFailedMessage, this, &FlamePage::showError);

    m_packView->setItemDelegate(new ProjectItemDelegate(this));
    m_packDescription->setCacheBase(QStringLiteral("FlamePacks"));
    createFilterWidget();
}

FlamePage::~FlamePage()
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

void FlamePage::buildForm()
{
    setObjectName(QStringLiteral("FlamePage"));
    resize(800, 600);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    m_noteLabel = new QLabel(this);
    m_noteLabel->setObjectName(QStringLiteral("label_2"));
    QFont italic = m_noteLabel->font();
    italic.setItalic(true);
    m_noteLabel->setFont(italic);
    m_noteLabel->setAlignment(Qt::AlignCenter);
    m_noteLabel->setWordWrap(true);
    verticalLayout->addWidget(m_noteLabel);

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

void FlamePage::retranslate()
{
    m_noteLabel->setText(tr("Note: CurseForge allows creators to block access to third-party tools like %1. As such, "
                            "you may need to manually download some mods to be able to install a modpack.")
                             .arg(BuildInfo::current().displayName));
    m_filterButton->setText(tr("Filter options"));
    m_searchEdit->setPlaceholderText(tr("Search and filter..."));
    m_versionLabel->setText(tr("Version selected:"));
}

void FlamePage::opened()
{
    // The categories are asked for once the user looks at the page, not whenever a dialog opens.
    if (!m_categoriesAsked)
        startCategoriesJob();
    suggestCurrent();
    triggerSearch();
}

void FlamePage::setSearchTerm(const QString &term)
{
    m_searchEdit->setText(term);
}

QString FlamePage::searchTerm() const
{
    return m_searchEdit->text();
}

void FlamePage::createFilterWidget()
{
    auto *widget = new ModFilterWidget(nullptr, false);
    delete m_filterWidget;
    m_filterWidget = widget;
    QWidget *old = m_splitter->replaceWidget(0, widget);
    if (old && old != widget)
        old->deleteLater();
    connect(m_filterButton, &QPushButton::clicked, widget,
            [widget] { widget->setVisible(widget->isHidden()); });
    connect(widget, &ModFilterWidget::filterChanged, this, &FlamePage::triggerSearch);
    if (m_categoriesAsked)
        startCategoriesJob();
}

void FlamePage::startCategoriesJob()
{
    m_categoriesAsked = true;
    m_categoriesJob = m_api.categoriesTask(ModPlatform::ResourceType::Modpack);
    if (!m_categoriesJob.job)
        return;
    const QPointer<FlamePage> self(this);
    connect(m_categoriesJob.job.get(), &Task::succeeded, this, [self, response = m_categoriesJob.response] {
        if (!self || !self->m_filterWidget)
            return;
        const auto categories = FlameAPI::readCategories(*response);
        if (!categories) {
            qCritical() << "Failed to parse response from categories:" << categories.error();
            qDebug() << *response;
            self->m_filterWidget->setCategories({});
            return;
        }
        self->m_filterWidget->setCategories(*categories);
    });
    m_categoriesJob.job->start();
}

void FlamePage::triggerSearch()
{
    m_messageLabel->hide();
    m_packView->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::ClearAndSelect);
    m_packView->clearSelection();
    m_packDescription->clear();
    m_versionSelectionBox->clear();

    const bool changed = m_filterWidget && m_filterWidget->changed();
    const auto filter =
        m_filterWidget ? m_filterWidget->getFilter() : std::shared_ptr<ModFilterWidget::Filter>();
    m_model->searchWithTerm(m_searchEdit->text(), m_sortByBox->currentIndex(), filter, changed);
    m_fetchProgress->watch(m_model->activeSearchJob().get());
}

void FlamePage::onSelectionChanged(const QModelIndex &curr, const QModelIndex &prev)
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

    const bool filterChanged = m_filterWidget && m_filterWidget->changed();
    if (!m_current->versionsLoaded || filterChanged) {
        loadVersions(curr);
    } else {
        for (const ModPlatform::IndexedVersion &version : std::as_const(m_current->versions))
            m_versionSelectionBox->addItem(version.name, version.downloadUrl);
        if (m_versionSelectionBox->count() == 0)
            addNoVersionEntry();
        suggestCurrent();
    }
    if (!m_current->extraDataLoaded)
        loadInfo();
    updateUi();
}

void FlamePage::addNoVersionEntry()
{
    m_versionSelectionBox->addItem(tr("No version is available!"), -1);
}

void FlamePage::loadInfo()
{
    qDebug() << "Loading flame modpack extra info";
    const QVariant id = m_current->projectId;
    auto [job, pack] = m_api.projectInfoTask(id.toString(), true, true);
    const QPointer<FlamePage> self(this);
    connect(job.get(), &Task::succeeded, this, [self, id, pack = pack] {
        if (self && pack)
            self->infoLoaded(id, *pack);
    });
    connect(job.get(), &Task::failed, this, [](const QString &reason) {
        qWarning() << "Failed to load extra info for the current pack:" << reason;
    });
    m_infoJob = job;
    job->start();
}

void FlamePage::loadVersions(const QModelIndex &curr)
{
    qDebug() << "Loading flame modpack versions";
    const QVariant id = m_current->projectId;
    const QPointer<FlamePage> self(this);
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

void FlamePage::infoLoaded(const QVariant &id, const ModPlatform::IndexedPack &pack)
{
    if (!m_current || m_current->projectId != id)
        return;
    const bool versionsLoaded = m_current->versionsLoaded;
    auto versions = std::move(m_current->versions);
    *m_current = pack;
    m_current->versionsLoaded = versionsLoaded;
    m_current->versions = std::move(versions);
    updateUi();
}

void FlamePage::versionsLoaded(const QVariant &id, const QModelIndex &index,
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
        m_versionSelectionBox->addItem(version.labelText(), version.downloadUrl);
    if (!m_model->setData(index, QVariant::fromValue(m_current), Qt::UserRole))
        qWarning() << "Failed to cache versions for the current pack!";
    if (m_versionSelectionBox->count() == 0)
        addNoVersionEntry();
    suggestCurrent();
}

void FlamePage::onVersionSelectionChanged(int index)
{
    // The "No version is available!" entry carries a number; the versions carry their address.
    const QVariant data = index == -1 ? QVariant() : m_versionSelectionBox->itemData(index);
    if (index == -1 || data.typeId() == QMetaType::Int) {
        m_selectedVersionIndex = -1;
        return;
    }
    m_selectedVersionIndex = index;
    suggestCurrent();
}

void FlamePage::suggestCurrent()
{
    if (!isOpened)
        return;
    if (m_selectedVersionIndex == -1 || !m_current || m_selectedVersionIndex >= m_current->versions.size()) {
        m_dialog->offerTask(QString(), {});
        return;
    }
    const ModPlatform::IndexedVersion &version = m_current->versions.at(m_selectedVersionIndex);
    // Authors may keep their files from other programs: then there is nothing to download.
    const QUrl download(version.downloadUrl);
    if (version.downloadUrl.isEmpty() || !WebUrl::isWeb(download)) {
        m_dialog->offerTask(QString(), {});
        const QString fileName = version.fileName.isEmpty() ? version.name : version.fileName;
        showError(
            tr("The modpack %1 is blocked for third-parties! Please download it manually.").arg(fileName));
        return;
    }
    m_messageLabel->hide();
    auto extra = std::make_shared<QMap<QString, QString>>();
    extra->insert(QStringLiteral("pack_id"), m_current->projectId.toString());
    extra->insert(QStringLiteral("pack_version_id"), version.fileId.toString());
    // The pack comes from the platform's own listing.
    shared_qobject_ptr<InstanceTask> task =
        makeShared<InstanceImportTask>(download, true, m_dialog->promptParent(), extra);
    m_dialog->offerTask(m_current->name, task);

    const QString key = PackLogoCache::iconKey(QStringLiteral("curseforge_"), m_current->logoName);
    NewInstanceDialog *dialog = m_dialog;
    m_model->getLogo(m_current->logoName, m_current->logoUrl, [dialog, key](const QString &path) {
        if (!key.isEmpty())
            dialog->applySuggestedIconFile(path, key);
    });
}

void FlamePage::updateUi()
{
    if (!m_current)
        return;
    const ModPlatform::IndexedPack &pack = *m_current;
    QString text = PackDescriptionHtml::titleAndAuthors(pack, tr(" by "));
    if (pack.extraDataLoaded) {
        const ModPlatform::ProjectExtraInfo &extra = pack.extraData;
        if (!extra.issuesUrl.isEmpty() || !extra.sourceUrl.isEmpty() || !extra.wikiUrl.isEmpty())
            text += QStringLiteral("<br><br>") + tr("External links:") + QStringLiteral("<br>");
        const std::pair<QString, QString> links[] = {
            {extra.issuesUrl, tr("Issues: <a href=\"%1\">%1</a>")},
            {extra.wikiUrl, tr("Wiki: <a href=\"%1\">%1</a>")},
            {extra.sourceUrl, tr("Source code: <a href=\"%1\">%1</a>")},
        };
        for (const auto &[url, format] : links) {
            if (!url.isEmpty())
                text += QStringLiteral("- ") + format.arg(url.toHtmlEscaped()) + QStringLiteral("<br>");
        }
        // CurseForge's description is HTML already; the view keeps only what is safe of it.
        if (!extra.body.isEmpty())
            text += QStringLiteral("<hr>") + extra.body;
    }
    text += pack.description.toHtmlEscaped();
    m_packDescription->setDescriptionHtml(text);
}

void FlamePage::showError(const QString &reason)
{
    m_messageLabel->setText(reason);
    m_messageLabel->show();
}
