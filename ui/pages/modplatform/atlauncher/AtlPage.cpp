/*
 * Lets the user pick a pack and version from ATLauncher's index and turns the choice into an
 * install task offered to the new-instance dialog. The list model feeds the filter model, which
 * feeds the view; search text and sorting act on the filter model alone. Selecting a row stores
 * the pack, shows its description and fills the version box, and a version change or reopening the
 * page leads to suggestCurrent, which makes the offer. The base class keeps the chosen version and
 * decides when there is enough to offer.
 */
#include "ui/pages/modplatform/atlauncher/AtlPage.h"

#include "modplatform/atlauncher/PackInstallTask.h"
#include "ui/dialogs/instance/NewInstanceDialog.h"
#include "ui/pages/modplatform/ModpackPageFrame.h"
#include "ui/pages/modplatform/SearchFieldFilter.h"
#include "ui/pages/modplatform/atlauncher/AtlFilterModel.h"
#include "ui/pages/modplatform/atlauncher/AtlListModel.h"
#include "ui/pages/modplatform/atlauncher/AtlUserInteractionSupportImpl.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"
#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>
#include <QVBoxLayout>

AtlPage::AtlPage(NewInstanceDialog *dialog) : QWidget(dialog), ModpackProviderBasePage(dialog)
{
    // Comes first: the models and connections below use the widgets it creates.
    buildForm();
    m_filterModel = new Atl::FilterModel(this);
    m_listModel = new Atl::ListModel(this);
    m_filterModel->setSourceModel(m_listModel);
    ModpackPageFrame::showCatalogue(m_packView, m_filterModel);
    ModpackPageFrame::setUpVersionBox(m_versionSelectionBox);

    // The box shows the keys of this map, and onSortingSelectionChanged looks the chosen text up
    // in it again. Filled and preset before its signal is connected, so that setting up the box
    // does not count as a choice by the user.
    const auto sortings = m_filterModel->getAvailableSortings();
    for (auto it = sortings.cbegin(); it != sortings.cend(); ++it)
        m_sortByBox->addItem(it.key());
    m_sortByBox->setCurrentText(m_filterModel->translateCurrentSorting());

    connect(m_searchEdit, &QLineEdit::textChanged, this, &AtlPage::triggerSearch);
    new SearchFieldFilter(m_searchEdit, [this] { triggerSearch(); }, [this] { return m_packView; });
    connect(m_sortByBox, &QComboBox::currentTextChanged, this, &AtlPage::onSortingSelectionChanged);
    // A view has no selection model until it has a model, so this has to come after showCatalogue
    // was given the filter model.
    connect(m_packView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &AtlPage::onSelectionChanged);
    connect(m_versionSelectionBox, &QComboBox::currentTextChanged, this, &AtlPage::onVersionSelectionChanged);
    connect(m_listModel, &Atl::ListModel::loadFailed, this, &AtlPage::showError);
    m_packView->setItemDelegate(new ProjectItemDelegate(this));
}

void AtlPage::buildForm()
{
    setObjectName(QStringLiteral("AtlPage"));
    resize(837, 685);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    m_warningLabel = new QLabel(this);
    m_warningLabel->setObjectName(QStringLiteral("label_2"));
    QFont italic = m_warningLabel->font();
    italic.setItalic(true);
    m_warningLabel->setFont(italic);
    m_warningLabel->setAlignment(Qt::AlignCenter);
    m_warningLabel->setWordWrap(true);
    verticalLayout->addWidget(m_warningLabel);

    m_searchEdit = ModpackPageFrame::addSearchField(this, verticalLayout);
    m_searchEdit->setClearButtonEnabled(true);
    setSearchField(m_searchEdit);

    m_messageLabel = ModpackPageFrame::makeMessageLabel(this);
    verticalLayout->addWidget(m_messageLabel);

    m_packView = new QTreeView(this);
    // The safe view: the index's descriptions are outside HTML.
    m_packDescription = ModpackPageFrame::addListRow(this, verticalLayout, m_packView, QSize(96, 48));

    const ModpackPageFrame::VersionRow versionRow =
        ModpackPageFrame::addVersionRow(this, verticalLayout, QStringLiteral("horizontalLayout_2"));
    m_sortByBox = versionRow.sortByBox;
    m_versionLabel = versionRow.versionLabel;
    m_versionSelectionBox = versionRow.versionSelectionBox;

    // Chains the focus order pair by pair, from the search field through the list and description
    // to the two boxes; the widgets must all exist by now.
    setTabOrder(m_searchEdit, m_packView);
    setTabOrder(m_packView, m_packDescription);
    setTabOrder(m_packDescription, m_sortByBox);
    setTabOrder(m_sortByBox, m_versionSelectionBox);
    // Sets the texts of widgets made above, so it cannot run earlier.
    retranslate();
}

void AtlPage::retranslate()
{
    m_warningLabel->setText(
        tr("Warning: This is still a work in progress. If you run into issues with the imported "
           "modpack, it may be a bug."));
    m_searchEdit->setPlaceholderText(tr("Search and filter..."));
    m_versionLabel->setText(tr("Version selected:"));
}

void AtlPage::opened()
{
    // The flag is set when the index is requested, not when it arrives, so coming back to the page
    // during the download does not start a second one.
    if (!m_initialized) {
        m_messageLabel->hide();
        m_listModel->request();
        m_initialized = true;
    }
    // Runs on every opening, so returning to the page offers the pack and version still chosen
    // here again.
    suggestCurrent();
}

void AtlPage::triggerSearch()
{
    // Surrounding spaces do not count: " sky " searches for "sky".
    m_filterModel->setSearchTerm(m_searchEdit->text().trimmed());
}

// The text is a key of the sortings map; one that is not found there falls back to sorting by
// popularity.
void AtlPage::onSortingSelectionChanged(const QString &data)
{
    m_filterModel->setSorting(
        m_filterModel->getAvailableSortings().value(data, Atl::FilterModel::ByPopularity));
}

void AtlPage::onSelectionChanged(const QModelIndex &first, const QModelIndex &second)
{
    // The index belongs to the filter model, whose rows differ from the list model's once filtered
    // or sorted, so the pack must be read through the filter model.
    Q_UNUSED(second)
    const auto pack = m_filterModel->data(first, Qt::UserRole).value<ATLauncher::IndexedPack>();
    // When the base class does not take the row, the stored pack, its description and the version
    // box are left alone here.
    if (!takeRow(first, pack.safeName, m_versionSelectionBox))
        return;
    m_selected = pack;
    // HTML folds a line break into a space, so "a\nb" is turned into "a<br>b". This changes the
    // page's own copy and not the pack in the list.
    m_selected.description.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    m_packDescription->setDescription({.text = m_selected.description, .pageUrl = m_selected.websiteUrl});
    // The first entry added to an empty combo box can become current at once and call
    // onVersionSelectionChanged from within this loop, so m_selected has to be complete before it
    // starts.
    for (const ATLauncher::IndexedVersion &version : std::as_const(m_selected.versions))
        m_versionSelectionBox->addItem(version.version);
    suggestCurrent();
}

void AtlPage::onVersionSelectionChanged(const QString &data)
{
    if (takeVersion(data))
        suggestCurrent();
}

// Makes a new task for each offer, since the pack and version are fixed when the task is created.
// Does nothing until the base class reports that it is ready.
void AtlPage::suggestCurrent()
{
    if (!readyToOffer())
        return;
    // The task owns the answering object; its windows open over this page.
    auto *support = new AtlUserInteractionSupportImpl(this);
    shared_qobject_ptr<InstanceTask> task =
        makeShared<ATLauncher::PackInstallTask>(support, m_selected.name, chosenVersion());
    m_dialog->offerTaskWithVersion(m_selected.name, chosenVersion(), task);
    // Asked for after the offer, so the task does not wait for the image; the last argument is
    // what receives the logo for the instance's icon.
    m_listModel->getLogo(m_selected.safeName, Atl::ListModel::logoUrl(m_selected.safeName),
                         iconSuggestion(QStringLiteral("atl_"), m_selected.safeName));
}

// Puts the reason for a failed index load into the label that opened() hid before the download.
void AtlPage::showError(const QString &message)
{
    m_messageLabel->setText(message);
    m_messageLabel->show();
}
