/*
 * Runs the browser page from search to offer. setUp builds the form and connects it, and must run
 * before opened() or triggerSearch(), which use its widgets and model. A search clears the old
 * choice and asks the model for results; a newly current row goes through takeSelection into
 * m_current, which loadVersions and loadInfo then fill from the platform's replies. Each of those
 * requests remembers the serial of the choice it was made for, and its handlers do nothing once
 * another choice is current. offer() finally turns m_current and one of its versions into an
 * import task for the dialog.
 */
#include "ui/pages/modplatform/PlatformPackPage.h"

#include "minecraft/instances/tasks/InstanceImportTask.h"
#include "ui/dialogs/instance/NewInstanceDialog.h"
#include "ui/pages/modplatform/ModpackPageFrame.h"
#include "ui/pages/modplatform/PackDescriptionHtml.h"
#include "ui/pages/modplatform/PackSearchModel.h"
#include "ui/widgets/ProgressWidget.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"
#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

PlatformPackPage::PlatformPackPage(NewInstanceDialog *dialog, const QString &objectName)
    : QWidget(dialog), ModpackProviderBasePage(dialog)
{
    setObjectName(objectName);
    resize(800, 600);
    // Until setUp runs, this layout is the only part of the form there is: the widget pointers are
    // still null, so nothing that uses them may be called earlier.
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("verticalLayout"));
}

PlatformPackPage::~PlatformPackPage()
{
    // Its handler checks for this page; the job must not run on into a page that is gone.
    const NetJob::Ptr job = std::move(m_categoriesJob);
    if (job && job->isRunning())
        job->abort();
}

QVBoxLayout *PlatformPackPage::outerLayout() const
{
    return m_layout;
}

void PlatformPackPage::setUp(const Setup &setup)
{
    buildForm();
    m_model = setup.model;
    m_api = setup.api;
    m_categoriesTask = setup.categoriesTask;
    m_readCategories = setup.readCategories;
    m_extendedFilter = setup.extendedFilter;
    // Must come before the selectionModel() connection below: setModel gives the view a new
    // selection model, and a connection made earlier would not hear of its rows.
    m_packView->setModel(m_model);

    ModpackPageFrame::setUpVersionBox(m_versionSelectionBox);
    ModpackPageFrame::delaySearch(m_searchTimer, m_searchEdit, this, [this] { triggerSearch(); },
                                  [this] { return m_packView; });
    m_fetchProgress = ModpackPageFrame::insertFetchProgress(this, m_layout, setup.progressPosition);

    // Filled before currentIndexChanged is connected: the first entry moves the index of an empty
    // box from -1 to 0, which would start a search in the middle of the setup.
    m_sortByBox->addItems(setup.sortTexts);

    connect(m_sortByBox, &QComboBox::currentIndexChanged, this, &PlatformPackPage::triggerSearch);
    connect(m_model, &PackSearchModel::searchFailedMessage, this, &PlatformPackPage::showError);
    connect(m_packView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { selectionChanged(current); });
    connect(m_versionSelectionBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { versionChosen(index); });

    m_packView->setItemDelegate(new ProjectItemDelegate(this));
    m_packDescription->setCacheBase(setup.cacheBase);
    // Needs the splitter and the filter button from buildForm, and m_extendedFilter as set above.
    createFilterWidget();
}

void PlatformPackPage::buildForm()
{
    const ModpackPageFrame::SearchRow searchRow = ModpackPageFrame::addSearchRow(this, m_layout);
    m_filterButton = searchRow.filterButton;
    m_searchEdit = searchRow.searchEdit;
    setSearchField(m_searchEdit);

    m_messageLabel = ModpackPageFrame::makeMessageLabel(this);
    m_layout->addWidget(m_messageLabel);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Holds index 0 of the splitter for the filter widget, which createFilterWidget puts in by
    // that index during setUp. Without it the pack view would be at 0 and be replaced.
    auto *placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("widget"));
    m_splitter->addWidget(placeholder);
    m_packView = ModpackPageFrame::makePackView();
    m_splitter->addWidget(m_packView);
    m_packDescription = new ProjectDescriptionPage;
    m_packDescription->setObjectName(QStringLiteral("packDescription"));
    m_splitter->addWidget(m_packDescription);
    m_layout->addWidget(m_splitter);

    const ModpackPageFrame::VersionRow versionRow =
        ModpackPageFrame::addVersionRow(this, m_layout, QStringLiteral("hboxLayout"));
    m_sortByBox = versionRow.sortByBox;
    m_versionLabel = versionRow.versionLabel;
    m_versionSelectionBox = versionRow.versionSelectionBox;

    setTabOrder(m_packView, m_packDescription);
    setTabOrder(m_packDescription, m_sortByBox);
    setTabOrder(m_sortByBox, m_versionSelectionBox);
    retranslateForm();
}

void PlatformPackPage::retranslate()
{
    retranslateForm();
}

void PlatformPackPage::retranslateForm()
{
    m_filterButton->setText(tr("Filter options"));
    m_searchEdit->setPlaceholderText(tr("Search and filter..."));
    m_versionLabel->setText(tr("Version selected:"));
}

void PlatformPackPage::opened()
{
    // The categories are asked for once the user looks at the page, not whenever a dialog opens.
    if (!m_categoriesAsked)
        startCategoriesJob();
    suggestCurrent();
    triggerSearch();
}

void PlatformPackPage::createFilterWidget()
{
    auto *widget = new ModFilterWidget(nullptr, m_extendedFilter);
    delete m_filterWidget;
    m_filterWidget = widget;
    QWidget *old = m_splitter->replaceWidget(0, widget);
    if (old && old != widget)
        old->deleteLater();
    // The widget is the context of the connection, so the connection ends with the widget and the
    // button never toggles a deleted one.
    connect(m_filterButton, &QPushButton::clicked, widget,
            [widget] { widget->setVisible(widget->isHidden()); });
    connect(widget, &ModFilterWidget::filterChanged, this, &PlatformPackPage::triggerSearch);
    // During setUp nothing has been asked for yet, and the request waits for opened(). A widget
    // made after that starts without categories and needs a request of its own.
    if (m_categoriesAsked)
        startCategoriesJob();
}

void PlatformPackPage::startCategoriesJob()
{
    // Set before the outcome is known, so opening the page again does not repeat a request that
    // failed.
    m_categoriesAsked = true;
    // The reply is read on a worker before the job succeeds; the reader has only its own copy.
    const auto categories = ResourceAPI::readOnWorker<QList<ModPlatform::Category>>(
        m_categoriesTask(),
        [read = m_readCategories](const QByteArray &response, const std::atomic_bool &stop) {
            return Expected<QList<ModPlatform::Category>>(read(response, stop));
        });
    m_categoriesJob = categories.job;
    if (!m_categoriesJob)
        return;
    const QPointer<PlatformPackPage> self(this);
    connect(m_categoriesJob.get(), &Task::succeeded, this, [self, reading = categories.reading] {
        // m_filterWidget is a QPointer and reads as null if the widget was deleted while the job
        // ran. A reply that could not be read leaves the filter without new categories and shows
        // no error.
        if (self && self->m_filterWidget && reading->value)
            self->m_filterWidget->setCategories(*reading->value);
    });
    m_categoriesJob->start();
}

void PlatformPackPage::triggerSearch()
{
    clearError();
    // If a row was current, this calls selectionChanged with an invalid index, so the platform's
    // page learns that the choice is gone before the new search starts.
    m_packView->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::ClearAndSelect);
    m_packView->clearSelection();
    m_packDescription->clear();
    // Emptying a box that had a current entry also calls versionChosen, with -1.
    m_versionSelectionBox->clear();

    const bool changed = m_filterWidget && m_filterWidget->changed();
    const auto filter =
        m_filterWidget ? m_filterWidget->getFilter() : std::shared_ptr<ModFilterWidget::Filter>();
    const QString term = m_searchEdit->text();
    m_model->searchWithTerm(term, m_sortByBox->currentIndex(), filter, changed);
    // Null when no search is running, as after a repeated search whose results are already in. The
    // progress widget and searchStarted are handed that null as it is.
    const Task::Ptr job = m_model->activeSearchJob();
    m_fetchProgress->watch(job.get());
    searchStarted(term, job);
}

void PlatformPackPage::searchStarted(const QString &, const Task::Ptr &) {}

bool PlatformPackPage::takeSelection(const QModelIndex &curr)
{
    const auto pack = curr.isValid() ? m_model->data(curr, Qt::UserRole).value<ModPlatform::IndexedPack::Ptr>()
                                     : ModPlatform::IndexedPack::Ptr();
    // The row must hold a pack and takeRow must accept it. An invalid index goes in with an empty
    // id and leaves m_current null, so callers must not use m_current after a false result.
    m_current = takeRow(curr, pack ? pack->projectId.toString() : QString(), m_versionSelectionBox)
                    ? pack
                    : ModPlatform::IndexedPack::Ptr();
    return bool(m_current);
}

// Call it only after takeSelection has returned true: versionsLoaded later writes through
// m_current without a check.
void PlatformPackPage::loadVersions(const QModelIndex &curr)
{
    qDebug().noquote() << "Loading" << m_api->serviceName() << "modpack versions";
    // Taken when the request is made. If the user goes on to pack B while the versions of pack A
    // load, the serial has changed by the time A's reply comes, and neither its versions nor its
    // error reach the page.
    const PackChoice::Serial serial = m_choice.serial();
    const QPointer<PlatformPackPage> self(this);
    // Persistent, because rows may be moved or removed before the reply comes; a plain index could
    // then stand for another pack's row.
    const QPersistentModelIndex index(curr);
    ResourceAPI::VersionSearchArgs args;
    args.pack = m_current;
    args.type = ModPlatform::ResourceType::Modpack;
    ResourceAPI::ResultHandlers<QList<ModPlatform::IndexedVersion>> handlers;
    handlers.onSucceed = [self, serial, index](QList<ModPlatform::IndexedVersion> &versions) {
        if (self && self->m_choice.isCurrent(serial))
            self->versionsLoaded(index, versions);
    };
    handlers.onFail = [self, serial](const QString &reason, int) {
        if (self && self->m_choice.isCurrent(serial))
            self->showError(reason);
    };
    handlers.onAbort = [] {};
    const NetJob::Ptr job = m_api->getProjectVersions(args, handlers);
    if (!job)
        return;
    m_choice.addRequest(job);
    job->start();
}

void PlatformPackPage::versionsLoaded(const QModelIndex &index, const QList<ModPlatform::IndexedVersion> &versions)
{
    m_current->versions = versions;
    // Stays true even if the filter below removes all versions: an empty list then means that none
    // fits, not that none was loaded.
    m_current->versionsLoaded = true;
    const auto filter = m_filterWidget ? m_filterWidget->getFilter() : nullptr;
    m_current->versions.removeIf([&filter](const ModPlatform::IndexedVersion &version) {
        return !PackDescriptionHtml::versionAccepted(filter.get(), version);
    });
    addVersionEntries(true);
    // Puts the filled pack back into its row, so that choosing it again can find the versions
    // there. If the row is gone only this cache is lost: m_current still has the versions.
    if (!m_model->setData(index, QVariant::fromValue(m_current), Qt::UserRole))
        qWarning() << "Failed to cache versions for the current pack!";
    // Comes after the version box is filled, as an offer needs a chosen version.
    suggestCurrent();
}

void PlatformPackPage::loadInfo(const std::function<void()> &loaded, const std::function<void(const QString &)> &failed)
{
    const PackChoice::Serial serial = m_choice.serial();
    auto [job, pack] = m_api->projectInfoTask(m_current->projectId.toString(), true, true);
    const QPointer<PlatformPackPage> self(this);
    connect(job.get(), &Task::succeeded, this, [self, serial, loaded, pack = pack] {
        // The order of the tests matters: takeInfo overwrites the current pack, so it runs last,
        // and loaded() finds the full record in place.
        if (self && pack && self->m_choice.isCurrent(serial) && self->takeInfo(*pack))
            loaded();
    });
    connect(job.get(), &Task::failed, this, [self, serial, failed](const QString &reason) {
        if (self && self->m_choice.isCurrent(serial))
            failed(reason);
    });
    m_choice.addRequest(job);
    job->start();
}

bool PlatformPackPage::takeInfo(const ModPlatform::IndexedPack &pack)
{
    if (!m_current)
        return false;
    // Set aside because the assignment below replaces the whole record. If the versions request
    // ended first with 12 versions, a plain copy would swap them for whatever the new record
    // holds, while the version box still lists the 12.
    const bool versionsLoaded = m_current->versionsLoaded;
    auto versions = std::move(m_current->versions);
    *m_current = pack;
    m_current->versionsLoaded = versionsLoaded;
    m_current->versions = std::move(versions);
    return true;
}

// m_current must not be null here: its id, name and logo are read without a check.
void PlatformPackPage::offer(const ModPlatform::IndexedVersion &version, const QString &versionName,
                             const QString &iconPrefix)
{
    auto extra = std::make_shared<QMap<QString, QString>>();
    extra->insert(QStringLiteral("pack_id"), m_current->projectId.toString());
    extra->insert(QStringLiteral("pack_version_id"), version.fileId.toString());
    // The pack comes from the platform's own listing.
    shared_qobject_ptr<InstanceTask> task =
        makeShared<InstanceImportTask>(QUrl(version.downloadUrl), true, m_dialog->promptParent(), extra);
    if (versionName.isEmpty())
        m_dialog->offerTask(m_current->name, task);
    else
        m_dialog->offerTaskWithVersion(m_current->name, versionName, task);

    m_model->getLogo(m_current->logoName, m_current->logoUrl, iconSuggestion(iconPrefix, m_current->logoName));
}

void PlatformPackPage::showError(const QString &reason)
{
    m_messageLabel->setText(reason);
    m_messageLabel->show();
}

void PlatformPackPage::clearError()
{
    m_messageLabel->hide();
}
