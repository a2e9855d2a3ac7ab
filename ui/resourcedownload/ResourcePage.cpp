/*
 * Runs the page on which a user searches one platform for one kind of resource and picks versions
 * to download. setUpModel has to follow construction, since it supplies the list and most signal
 * connections. Making a row current loads what it lacks, and the answer comes back through
 * versionListUpdated, which fills the version box and completes toggles waiting in
 * m_pendingToggles. Picks go through the parent dialog, and the isSelected marks on the shared
 * version records tell the page what is picked. m_selectedVersionIndex is a position in
 * pack->versions, not a row of the box; negative means no usable version.
 */
#include "ui/resourcedownload/ResourcePage.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "modplatform/ResourceAPI.h"
#include "ui/pages/modplatform/ModpackPageFrame.h"
#include "ui/resourcedownload/ResourceDownloadDialog.h"
#include "ui/resourcedownload/ResourceModel.h"
#include "ui/widgets/ProgressWidget.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"
#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace ResourceDownload {

// Builds everything that does not depend on a model. buildForm runs first because the later calls
// use its widgets and cast layout() to the QVBoxLayout it installs.
ResourcePage::ResourcePage(ResourceDownloadDialog *parent, BaseInstance *instance, ResourceKindInfo kind,
                           ModPlatform::ProviderInfo provider)
    : QWidget(parent), m_parentDialog(parent), m_kind(std::move(kind)), m_provider(std::move(provider))
{
    Q_UNUSED(instance)
    buildForm();
    ModpackPageFrame::setUpVersionBox(m_versionSelectionBox);
    // The picks are the dialog's, not the list's current row: an edit leaves them be.
    ModpackPageFrame::delaySearch(m_searchTimer, m_searchEdit, this, [this] { triggerSearch(); });
    // Position 1 puts the progress bar between the search row at 0 and the splitter.
    m_progressWidget = ModpackPageFrame::insertFetchProgress(this, static_cast<QVBoxLayout *>(layout()), 1);

    auto *delegate = new ProjectItemDelegate(this);
    m_packView->setItemDelegate(delegate);
    // Both the view and its viewport are watched because a scroll area gets key presses on itself
    // but mouse presses on its viewport; eventFilter tells them apart.
    m_packView->installEventFilter(this);
    m_packView->viewport()->installEventFilter(this);

    // The description's own handler would open every web link in the browser; this page first
    // looks whether one of the dialog's pages shows the project.
    disconnect(m_packDescription, &QTextBrowser::anchorClicked, m_packDescription, nullptr);
    connect(m_packDescription, &QTextBrowser::anchorClicked, this, &ResourcePage::openUrl);
    // A double click and a click on the row's check box take the same path, so both also work on
    // rows whose versions are not loaded yet.
    connect(m_packView, &QListView::doubleClicked, this, &ResourcePage::onResourceToggle);
    connect(delegate, &ProjectItemDelegate::checkboxClicked, this, &ResourcePage::onResourceToggle);
}

ResourcePage::~ResourcePage() = default;

// Creates the widgets from top to bottom: search row, splitter with filter, list and description,
// then the sort and version controls. The sort box and the list stay empty until setUpModel.
void ResourcePage::buildForm()
{
    setObjectName(QStringLiteral("ResourcePage"));
    resize(837, 685);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    const ModpackPageFrame::SearchRow searchRow = ModpackPageFrame::addSearchRow(this, verticalLayout);
    m_resourceFilterButton = searchRow.filterButton;
    m_searchEdit = searchRow.searchEdit;

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    // Dragging a splitter handle cannot shrink one of the three panes to nothing.
    m_splitter->setChildrenCollapsible(false);
    // Created without a parent: adding a widget to the splitter reparents it, and so gives it an
    // owner.
    m_filterWidget = new QWidget;
    m_filterWidget->setObjectName(QStringLiteral("filterWidget"));
    m_splitter->addWidget(m_filterWidget);
    m_packView = ModpackPageFrame::makePackView();
    m_splitter->addWidget(m_packView);
    m_packDescription = new ProjectDescriptionPage;
    m_packDescription->setObjectName(QStringLiteral("packDescription"));
    m_splitter->addWidget(m_packDescription);
    verticalLayout->addWidget(m_splitter);

    m_gridLayout = new QGridLayout;
    m_gridLayout->setObjectName(QStringLiteral("gridLayout_4"));
    m_sortByBox = new QComboBox(this);
    m_sortByBox->setObjectName(QStringLiteral("sortByBox"));
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("label"));
    m_versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_versionSelectionBox = new QComboBox(this);
    m_versionSelectionBox->setObjectName(QStringLiteral("versionSelectionBox"));
    m_resourceSelectionButton = new QPushButton(this);
    m_resourceSelectionButton->setObjectName(QStringLiteral("resourceSelectionButton"));
    m_gridLayout->addWidget(m_sortByBox, 0, 0);
    m_gridLayout->addWidget(m_versionLabel, 0, 1);
    m_gridLayout->addWidget(m_versionSelectionBox, 0, 2);
    m_gridLayout->addWidget(m_resourceSelectionButton, 1, 2);
    verticalLayout->addLayout(m_gridLayout);

    setTabOrder(m_packView, m_packDescription);
    setTabOrder(m_packDescription, m_sortByBox);
    setTabOrder(m_sortByBox, m_versionSelectionBox);
    retranslate();
}

// Sets only the texts that do not depend on the resource kind; those that name it are set in
// opened and updateSelectionButton.
void ResourcePage::retranslate()
{
    m_resourceFilterButton->setText(tr("Filter options"));
    m_versionLabel->setText(tr("Version selected:"));
}

// Attaches the model and takes ownership of it through the Qt parent. Until this has run m_model
// is null, which packAt, selectedPacks and removeResourceFromPage allow for, while the search and
// pick methods do not.
void ResourcePage::setUpModel(ResourceModel *model, const ResourceAPI &api)
{
    m_model = model;
    m_model->setParent(this);
    m_packView->setModel(m_model);

    // Sorted by the API's own index so that the box order does not depend on the order in which
    // the API lists its methods.
    QList<ResourceAPI::SortOrder> methods = api.sortingMethods();
    std::sort(methods.begin(), methods.end(),
              [](const ResourceAPI::SortOrder &a, const ResourceAPI::SortOrder &b) { return a.index < b.index; });
    for (const ResourceAPI::SortOrder &method : std::as_const(methods))
        m_sortByBox->addItem(method.readableName, method.index);

    connect(m_model, &ResourceModel::versionListUpdated, this, &ResourcePage::versionListUpdated);
    connect(m_model, &ResourceModel::projectInfoUpdated, this, &ResourcePage::updateUi);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ResourcePage::modelReset);
    // Connected only after the box is filled, because adding the first item can change the current
    // index and would start a search.
    connect(m_sortByBox, &QComboBox::currentIndexChanged, this, &ResourcePage::triggerSearch);
    // setModel gives the view a new selection model, so this connection has to come after it and
    // would be lost if another model were set later.
    connect(m_packView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ResourcePage::onSelectionChanged);
    connect(m_versionSelectionBox, &QComboBox::currentIndexChanged, this, &ResourcePage::onVersionSelectionChanged);
    connect(m_resourceSelectionButton, &QPushButton::clicked, this, &ResourcePage::onResourceSelected);
    m_packDescription->setCacheBase(m_provider.cacheBase);
}

// Returns the API's index stored with the item, not the row of the box: methods with indexes 1, 2
// and 5 give 5 for the third row. An empty box gives 0, as an invalid variant converts to 0.
unsigned ResourcePage::currentSortIndex() const
{
    return m_sortByBox->currentData(Qt::UserRole).toUInt();
}

// Empties everything tied to the current row. Clearing the current index reaches
// onSelectionChanged with an invalid index, which it ignores, so no load starts; clearing a filled
// version box sets m_selectedVersionIndex to -1 through onVersionSelectionChanged. The button is
// updated last so that it sees that value.
void ResourcePage::resetForSearch()
{
    m_packView->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::ClearAndSelect);
    m_packView->clearSelection();
    m_packDescription->clear();
    m_versionSelectionBox->clear();
    updateSelectionButton();
}

// Hands term and sorting to the model, which does nothing when both are unchanged; the progress
// widget then follows whatever search is running.
void ResourcePage::searchModel()
{
    m_model->searchWithTerm(m_searchEdit->text(), currentSortIndex());
    watchSearch();
}

void ResourcePage::watchSearch()
{
    if (const Task::Ptr job = m_model->runningSearchJob())
        m_progressWidget->watch(job.get());
}

// Prepares the page each time it is shown. The current row's version box is rebuilt first, so that
// it reflects marks changed since it was last filled.
void ResourcePage::opened()
{
    if (!m_kind.supportsFiltering) {
        m_resourceFilterButton->hide();
        m_filterWidget->hide();
    }
    m_searchEdit->setPlaceholderText(tr("Search for %1...").arg(m_kind.resourcesName));
    m_resourceSelectionButton->setText(tr("Select %1 for download").arg(m_kind.resourceName));

    const QModelIndex current = m_packView->currentIndex();
    if (current.isValid())
        versionListUpdated(current);

    // The flag works once: it skips the search for this opening and is then cleared, so the next
    // opening decides by the current row again.
    if (m_suppressInitialSearch) {
        m_suppressInitialSearch = false;
    } else {
        // A current project with loaded versions means there is something to show, so the existing
        // results are kept; otherwise a search is started.
        const ModPlatform::IndexedPack::Ptr pack = packAtCurrentIndex();
        if (!pack || !pack->versionsLoaded)
            triggerSearch();
    }
    updateSelectionButton();
    m_searchEdit->setFocus();
}

// Returns the shared record of a row, so changes made through it are seen by everyone who holds
// that project. The result is null without a model, for an invalid index, or when the row yields
// no record.
ModPlatform::IndexedPack::Ptr ResourcePage::packAt(const QModelIndex &index) const
{
    if (!m_model || !index.isValid())
        return {};
    return m_model->data(index, Qt::UserRole).value<ModPlatform::IndexedPack::Ptr>();
}

ModPlatform::IndexedPack::Ptr ResourcePage::packAtCurrentIndex() const
{
    return packAt(m_packView->currentIndex());
}

// Callers have already changed the shared record in place; handing the pointer back through
// setData tells the model about it.
void ResourcePage::storePack(const QModelIndex &index, const ModPlatform::IndexedPack::Ptr &pack)
{
    m_model->setData(index, QVariant::fromValue(pack), Qt::UserRole);
}

// Shows the new current row at once if its versions are loaded, and otherwise locks the button
// until versionListUpdated arrives.
void ResourcePage::onSelectionChanged(const QModelIndex &curr, const QModelIndex &prev)
{
    Q_UNUSED(prev)
    if (!curr.isValid())
        return;
    const ModPlatform::IndexedPack::Ptr pack = packAt(curr);
    if (pack && pack->versionsLoaded) {
        versionListUpdated(curr);
    } else {
        m_resourceSelectionButton->setText(tr("Loading versions..."));
        m_resourceSelectionButton->setEnabled(false);
    }
    // A row with a waiting toggle is skipped because its load has already been asked for. A row
    // with versions but without the full project information still needs loadEntry.
    if ((!pack || !pack->versionsLoaded || !pack->extraDataLoaded) && !m_pendingToggles.contains(curr.row()))
        m_model->loadEntry(curr);
    updateUi(curr);
}

// Takes the arrival of a row's versions. Only the current row touches the version box, but a
// waiting toggle is completed for whichever row the answer belongs to.
void ResourcePage::versionListUpdated(const QModelIndex &index)
{
    if (index == m_packView->currentIndex()) {
        fillVersionBox(packAtCurrentIndex());
        if (m_versionSelectionBox->count() == 0) {
            // The -1 stored here becomes m_selectedVersionIndex below, which is what makes
            // updateSelectionButton disable the button.
            m_versionSelectionBox->addItem(tr("No valid version found."), -1);
            m_resourceSelectionButton->setText(tr("Cannot select invalid version :("));
        }
        // Read by hand because fillVersionBox blocks the box's signals, so
        // onVersionSelectionChanged did not run for the refill.
        m_selectedVersionIndex = m_versionSelectionBox->currentData().toInt();
        updateVersionChangeButton();
    }
    // The row leaves the set before the toggle runs again, this time with versions to choose from.
    // The early return is possible because onResourceToggle updates the button itself when the row
    // is current.
    if (m_pendingToggles.remove(index.row())) {
        onResourceToggle(index);
        return;
    }
    if (index == m_packView->currentIndex())
        updateSelectionButton();
}

// Lists the versions the model accepts, each with its position in pack->versions as item data. If
// version 0 is refused and 1 and 2 are accepted, box rows 0 and 1 carry 1 and 2. The first version
// of a preferred release type becomes current, and an existing pick then overrides it.
void ResourcePage::fillVersionBox(const ModPlatform::IndexedPack::Ptr &pack)
{
    // Signals stay blocked for the whole refill: making the preferred version current must not
    // move a pick the user made to it.
    const QSignalBlocker blocker(m_versionSelectionBox);
    m_versionSelectionBox->clear();
    if (!pack)
        return;
    // The setting holds a JSON list of release type names. An empty list means no preference, so
    // the first accepted version is taken.
    const QList<ModPlatform::IndexedVersionType> preferred = ModPlatform::versionTypesFromNames(
        Json::parseStringList(AppServices::stringSetting(QStringLiteral("ModUpdateReleaseTypes"))));
    const QVariant installed = m_model->installedVersionOf(pack);
    bool preferredFound = false;
    for (int i = 0; i < pack->versions.size(); ++i) {
        const ModPlatform::IndexedVersion &version = pack->versions.at(i);
        if (!m_model->acceptsVersion(version))
            continue;
        m_versionSelectionBox->addItem(versionLabel(version, installed), i);
        if (!preferredFound && (preferred.isEmpty() || preferred.contains(version.releaseType))) {
            preferredFound = true;
            m_versionSelectionBox->setCurrentIndex(m_versionSelectionBox->count() - 1);
        }
    }
    restoreSelectedVersion(pack);
}

// Builds the name followed by optional marks in a fixed order: release type, installed, selected.
// An unknown release type gets no mark.
QString ResourcePage::versionLabel(const ModPlatform::IndexedVersion &version, const QVariant &installed) const
{
    QString text = version.name;
    if (version.releaseType != ModPlatform::IndexedVersionType::Unknown)
        text += QStringLiteral(" [%1]").arg(ModPlatform::releaseTypeName(int(version.releaseType)));
    // Validity is checked first so that a version with an unset file id does not count as
    // installed when nothing is.
    if (installed.isValid() && version.fileId == installed)
        text += tr(" [installed]", "Mod version select");
    if (version.isSelected)
        text += tr(" [selected]", "Mod version select");
    return text;
}

// Rewrites the item texts after a pick changed, without refilling the box, so the current item
// stays where it is.
void ResourcePage::refreshVersionComboBox()
{
    if (!isOpened)
        return;
    const ModPlatform::IndexedPack::Ptr pack = packAtCurrentIndex();
    if (!pack || !pack->versionsLoaded)
        return;
    const QVariant installed = m_model->installedVersionOf(pack);
    for (int item = 0; item < m_versionSelectionBox->count(); ++item) {
        bool ok = false;
        const int position = m_versionSelectionBox->itemData(item).toInt(&ok);
        // The "No valid version found." item carries -1 and so keeps its text; the upper bound
        // guards against a box filled from a longer list.
        if (ok && position >= 0 && position < pack->versions.size())
            m_versionSelectionBox->setItemText(item, versionLabel(pack->versions.at(position), installed));
    }
}

// Makes the picked version current again after a refill. The first marked version counts.
void ResourcePage::restoreSelectedVersion(const ModPlatform::IndexedPack::Ptr &currentPack)
{
    if (!currentPack)
        return;
    const auto &versions = currentPack->versions;
    const auto chosen = std::find_if(versions.cbegin(), versions.cend(),
                                     [](const ModPlatform::IndexedVersion &version) { return version.isSelected; });
    if (chosen == versions.cend())
        return;
    const int position = int(chosen - versions.cbegin());
    // Searched by stored position, because refused versions make box rows and list positions
    // differ. When the picked version is not in the box, the preferred one stays current.
    const int item = m_versionSelectionBox->findData(position);
    if (item < 0)
        return;
    const QSignalBlocker blocker(m_versionSelectionBox);
    m_versionSelectionBox->setCurrentIndex(item);
    m_selectedVersionIndex = position;
}

// Derives the button's text and state from m_selectedVersionIndex and the current pack, so it has
// to run after either of them or a mark changes.
void ResourcePage::updateSelectionButton()
{
    if (!isOpened || m_selectedVersionIndex < 0) {
        m_resourceSelectionButton->setEnabled(false);
        m_resourceSelectionButton->setText(tr("Cannot select invalid version :("));
        return;
    }
    m_resourceSelectionButton->setEnabled(true);
    const ModPlatform::IndexedPack::Ptr pack = packAtCurrentIndex();
    if (!pack) {
        qWarning() << "Tried to update the selected button but there is not a pack selected";
        m_resourceSelectionButton->setEnabled(false);
        m_resourceSelectionButton->setText(tr("Cannot select invalid version :("));
        return;
    }
    if (pack->versionsLoaded && pack->versions.isEmpty()) {
        m_resourceSelectionButton->setEnabled(false);
        m_resourceSelectionButton->setText(tr("Cannot select invalid version :("));
        qWarning() << tr("No version available for the selected pack");
        return;
    }
    // The bound is checked before at(), since the index may stem from an earlier, longer version
    // list.
    const bool chosen = pack->versionsLoaded && m_selectedVersionIndex < pack->versions.size() &&
                        pack->versions.at(m_selectedVersionIndex).isSelected;
    m_resourceSelectionButton->setText(chosen ? tr("Deselect %1 for download").arg(m_kind.resourceName)
                                              : tr("Select %1 for download").arg(m_kind.resourceName));
}

// Follows the user's choice in the version box. With no version picked it only changes what the
// button would pick; with one picked, the pick moves along. If version 0 is picked and the user
// chooses version 3, version 0 is dropped and 3 is added.
void ResourcePage::onVersionSelectionChanged(int index)
{
    // An empty box reports index -1, whose data is invalid. Converting that directly would give 0,
    // the position of a real version, hence the explicit -1.
    m_selectedVersionIndex = m_versionSelectionBox->itemData(index).isValid()
                                 ? m_versionSelectionBox->itemData(index).toInt()
                                 : -1;
    const ModPlatform::IndexedPack::Ptr pack = packAtCurrentIndex();
    if (pack && pack->versionsLoaded && m_selectedVersionIndex >= 0 &&
        m_selectedVersionIndex < pack->versions.size()) {
        const bool anyChosen = std::any_of(pack->versions.cbegin(), pack->versions.cend(),
                                           [](const ModPlatform::IndexedVersion &version) { return version.isSelected; });
        if (anyChosen) {
            // Removal comes first: it drops the project's picks as a whole and would take the new
            // one with it if done afterwards.
            removeResourceFromDialog(*pack);
            addResourceToDialog(pack, pack->versions[m_selectedVersionIndex]);
        }
    }
    updateSelectionButton();
    refreshVersionComboBox();
}

// Handles the button: picks the version shown in the box, or drops the project's pick when that
// version is already picked.
void ResourcePage::onResourceSelected()
{
    const ModPlatform::IndexedPack::Ptr pack = packAtCurrentIndex();
    if (m_selectedVersionIndex < 0 || !pack || !pack->versionsLoaded ||
        m_selectedVersionIndex >= pack->versions.size())
        return;
    // A reference into the pack's own list, not a copy, so that the selected mark lands on the
    // record the labels and the button read.
    ModPlatform::IndexedVersion &version = pack->versions[m_selectedVersionIndex];
    if (version.isSelected)
        removeResourceFromDialog(*pack);
    else
        addResourceToDialog(pack, version);
    storePack(m_packView->currentIndex(), pack);
    updateSelectionButton();
    refreshVersionComboBox();
    // Repaints the list so that the row's check mark follows the pick.
    m_packView->viewport()->update();
}

// Switches a whole project on or off from the list: any picked version means drop, none means pick
// the first accepted one. Without loaded versions the row is only queued, and versionListUpdated
// calls this again later.
void ResourcePage::onResourceToggle(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const ModPlatform::IndexedPack::Ptr pack = packAt(index);
    if (!pack)
        return;
    const bool isCurrent = index == m_packView->currentIndex();
    if (!pack->versionsLoaded) {
        // A second toggle before the versions arrive asks for them only once: a second answer
        // would replace the list the first toggle marked.
        const bool asked = m_pendingToggles.contains(index.row());
        m_pendingToggles.insert(index.row());
        // The current row is not asked for here because onSelectionChanged already did so when it
        // became current.
        if (!isCurrent && !asked)
            m_model->loadEntry(index);
        return;
    }
    const bool anyChosen = std::any_of(pack->versions.cbegin(), pack->versions.cend(),
                                       [](const ModPlatform::IndexedVersion &version) { return version.isSelected; });
    if (anyChosen) {
        removeResourceFromDialog(*pack);
    } else {
        const auto first = std::find_if(pack->versions.begin(), pack->versions.end(),
                                        [this](const ModPlatform::IndexedVersion &version) {
                                            return m_model->acceptsVersion(version);
                                        });
        if (first != pack->versions.end()) {
            addResourceToDialog(pack, *first);
        } else {
            auto *box = new QMessageBox(QMessageBox::Warning, tr("No versions available"),
                                        tr("No versions for '%1' are available.\nThe author likely blocked "
                                           "third-party launchers.")
                                            .arg(pack->name),
                                        QMessageBox::Ok, this);
            // The project name comes from the platform, so plain text keeps markup in it from
            // being rendered.
            box->setTextFormat(Qt::PlainText);
            connect(box, &QDialog::finished, box, &QObject::deleteLater);
            box->setWindowModality(Qt::WindowModal);
            // show() returns at once, so the toggle finishes while the box is open; the finished
            // connection above deletes it when it closes.
            box->show();
        }
    }
    if (isCurrent) {
        updateSelectionButton();
        refreshVersionComboBox();
    }
    storePack(index, pack);
}

// Adds two ways to toggle a row: Return on the list and a middle click. Returning true keeps the
// view from handling the event as well, and all else goes on to the base class.
bool ResourcePage::eventFilter(QObject *watched, QEvent *event)
{
    // Key_Return is the main key only; Enter on the keypad is Key_Enter and passes through.
    if (watched == m_packView && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return) {
        onResourceToggle(m_packView->currentIndex());
        event->accept();
        return true;
    }
    if (watched == m_packView->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::MiddleButton) {
            // A click below the last row gives an invalid index, which onResourceToggle ignores.
            onResourceToggle(m_packView->indexAt(mouse->position().toPoint()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Sends the pick to the dialog instead of the model, as a standalone one with an empty
// dependentOn.
void ResourcePage::addResourceToDialog(const ModPlatform::IndexedPack::Ptr &pack,
                                       ModPlatform::IndexedVersion &version)
{
    m_parentDialog->addToSelection(pack, version, QStringLiteral("standalone"), QString());
}

void ResourcePage::removeResourceFromDialog(const ModPlatform::IndexedPack &pack)
{
    m_parentDialog->removeFromSelection(pack);
}

// The model's side of a removal: drops the project's picks and clears its marks without going
// through the dialog, whereas removeResourceFromDialog starts from the page.
void ResourcePage::removeResourceFromPage(ModPlatform::ResourceProvider provider, const QString &projectId)
{
    if (m_model)
        m_model->removePack(provider, projectId);
}

// The model's side of a pick: records it in m_model with the given reason. The version must be the
// pack's own record for its mark to show up here.
void ResourcePage::addResourceToPage(const ModPlatform::IndexedPack::Ptr &pack, ModPlatform::IndexedVersion &version,
                                     ResourceFolderModel *folderModel, const QString &downloadReason,
                                     const QString &dependentOn)
{
    // Metadata is written only if the kind supports it and the user has not turned it off; either
    // one alone is enough to leave it out.
    const bool isIndexed =
        m_kind.writesMetadata && !AppServices::boolSetting(QStringLiteral("ModMetadataDisabled"));
    m_model->addPack(pack, version, folderModel, isIndexed, downloadReason, dependentOn);
}

void ResourcePage::modelReset()
{
    // Waiting toggles are kept as row numbers, and after a reset row 3 may be another project, so
    // keeping them would pick something the user never touched.
    m_pendingToggles.clear();
}

// Gives an empty list before setUpModel, so hasSelectedPacks can be asked at any time.
QList<ResourceDownloadTask::Ptr> ResourcePage::selectedPacks() const
{
    return m_model ? m_model->selectedPacks() : QList<ResourceDownloadTask::Ptr>();
}

bool ResourcePage::hasSelectedPacks() const
{
    return !selectedPacks().isEmpty();
}

// Fetches the current project's versions anew. loadEntry loads only what a row lacks, so the
// loaded flag has to be cleared first; the answer arrives through versionListUpdated as for a
// first load.
void ResourcePage::reloadCurrentVersions()
{
    const QModelIndex current = m_packView->currentIndex();
    const ModPlatform::IndexedPack::Ptr pack = packAt(current);
    if (!pack)
        return;
    pack->versionsLoaded = false;
    pack->versions.clear();
    m_model->loadEntry(current);
}

} // namespace ResourceDownload
