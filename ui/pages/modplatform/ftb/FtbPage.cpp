/*
 * Builds the FTB page and ties its widgets to the list model and the filter laid over it. Opening
 * the page starts the loading; search text and sort order go only to the filter, so they cause no
 * new request. The chosen row's pack is kept in m_selected, which feeds the description, the
 * version box and the install task. Opening, choosing a pack and choosing a version all end in
 * suggestCurrent, which makes the offer from m_selected and the chosen version.
 */
#include "ui/pages/modplatform/ftb/FtbPage.h"

#include "modplatform/ftb/PackInstallTask.h"
#include "ui/dialogs/instance/NewInstanceDialog.h"
#include "ui/pages/modplatform/ModpackPageFrame.h"
#include "ui/pages/modplatform/PackLogoCache.h"
#include "ui/pages/modplatform/SearchFieldFilter.h"
#include "ui/pages/modplatform/ftb/FilterModel.h"
#include "ui/pages/modplatform/ftb/ListModel.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>

#include <utility>

FtbPage::FtbPage(NewInstanceDialog *dialog) : QWidget(dialog), ModpackProviderBasePage(dialog)
{
    // Comes first because the models, the connections and the cache setting below all use the
    // widgets it makes.
    buildForm();

    m_filterModel = new Ftb::FilterModel(this);
    m_listModel = new Ftb::ListModel(this);
    m_filterModel->setSourceModel(m_listModel);
    ModpackPageFrame::showCatalogue(m_packView, m_filterModel);
    ModpackPageFrame::setUpVersionBox(m_versionSelectionBox);

    // Filled before the connections, so that filling calls no slot.
    m_sortByBox->addItems(m_filterModel->sortings().keys());
    // Shows the order the filter already has; otherwise the box would stand on its first label
    // whatever the sort in force.
    m_sortByBox->setCurrentText(m_filterModel->currentSortingLabel());

    connect(m_searchEdit, &QLineEdit::textChanged, this, &FtbPage::triggerSearch);
    new SearchFieldFilter(m_searchEdit, [this] { triggerSearch(); }, [this] { return m_packView; });
    connect(m_sortByBox, &QComboBox::currentTextChanged, this, &FtbPage::onSortingSelectionChanged);
    // A view gets a new selection model whenever its model is set, so this must follow
    // showCatalogue; setting a model later would leave the connection on the old selection model.
    connect(m_packView->selectionModel(), &QItemSelectionModel::currentChanged, this, &FtbPage::onSelectionChanged);
    connect(m_versionSelectionBox, &QComboBox::currentTextChanged, this, &FtbPage::onVersionSelectionChanged);
    connect(m_listModel, &Ftb::ListModel::loadFailed, this, &FtbPage::showError);

    m_packDescription->setCacheBase(QStringLiteral("FTBPacks"));
}

void FtbPage::buildForm()
{
    setObjectName(QStringLiteral("FtbPage"));
    resize(875, 745);
    auto *gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    m_noteLabel = new QLabel(this);
    m_noteLabel->setObjectName(QStringLiteral("label_2"));
    gridLayout->addWidget(m_noteLabel, 0, 0);

    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_searchEdit->setClearButtonEnabled(true);
    gridLayout->addWidget(m_searchEdit, 1, 0);
    setSearchField(m_searchEdit);

    auto *gridLayout3 = new QGridLayout;
    gridLayout3->setObjectName(QStringLiteral("gridLayout_3"));
    m_packView = new QTreeView(this);
    m_packView->setObjectName(QStringLiteral("packView"));
    m_packView->setAlternatingRowColors(true);
    m_packView->setIconSize(QSize(48, 48));
    m_packView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    gridLayout3->addWidget(m_packView, 0, 0);
    m_packDescription = new ProjectDescriptionPage(this);
    m_packDescription->setObjectName(QStringLiteral("packDescription"));
    gridLayout3->addWidget(m_packDescription, 0, 1);
    gridLayout->addLayout(gridLayout3, 2, 0, 1, 2);

    // Loading that stops early says why here; the text is plain.
    m_messageLabel = new QLabel(this);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->hide();
    // The row number places the label, not the order of adding: row 4 lies below the sort and
    // version boxes, which go into row 3 further down.
    gridLayout->addWidget(m_messageLabel, 4, 0, 1, 2);

    auto *gridLayout4 = new QGridLayout;
    gridLayout4->setObjectName(QStringLiteral("gridLayout_4"));
    m_sortByBox = new QComboBox(this);
    m_sortByBox->setObjectName(QStringLiteral("sortByBox"));
    gridLayout4->addWidget(m_sortByBox, 0, 0);
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("label"));
    m_versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout4->addWidget(m_versionLabel, 0, 1);
    m_versionSelectionBox = new QComboBox(this);
    m_versionSelectionBox->setObjectName(QStringLiteral("versionSelectionBox"));
    gridLayout4->addWidget(m_versionSelectionBox, 0, 2);
    gridLayout->addLayout(gridLayout4, 3, 0, 1, 2);

    setTabOrder(m_searchEdit, m_versionSelectionBox);
    // Last, since it sets texts on widgets made above.
    retranslate();
}

void FtbPage::retranslate()
{
    m_noteLabel->setText(tr("Note: Many recent FTB modpacks are also available from CurseForge!"));
    m_searchEdit->setPlaceholderText(tr("Search and filter..."));
    m_versionLabel->setText(tr("Version selected:"));
}

void FtbPage::opened()
{
    // A catalogue already requested is kept on later openings; only a loading that closed()
    // stopped is started over.
    if (!m_initialized || m_listModel->aborted()) {
        // A message from the previous loading would otherwise stay visible beside the new one.
        m_messageLabel->hide();
        m_listModel->request();
        m_initialized = true;
    }
    suggestCurrent();
}

void FtbPage::closed()
{
    // Does nothing when no request is running, so a fully loaded catalogue stays.
    m_listModel->abortRequest();
}

void FtbPage::triggerSearch()
{
    // Spaces at either end do not count: " sky " searches for "sky".
    m_filterModel->setSearchText(m_searchEdit->text().trimmed());
}

void FtbPage::onSortingSelectionChanged(const QString &selected)
{
    m_filterModel->setSorting(selected);
}

void FtbPage::onSelectionChanged(const QModelIndex &current, const QModelIndex &previous)
{
    Q_UNUSED(previous)
    const auto pack = m_filterModel->data(current, Qt::UserRole).value<FTB::Modpack>();
    // Asked before anything is changed: when takeRow turns the row down, m_selected, the
    // description and the versions stay as they were.
    if (!takeRow(current, QString::number(pack.id), m_versionSelectionBox))
        return;
    // Set before the version box is filled, because adding items can signal
    // onVersionSelectionChanged, and the offer made from there reads m_selected.
    m_selected = pack;
    // The description is the pack author's Markdown: it goes through the one sanitizing view.
    m_packDescription->setDescription(
        {.text = m_selected.description, .format = RemoteText::Format::Markdown, .pageUrl = m_selected.websiteUrl});
    // Newest last in the reply: listed newest first, and the first added is chosen.
    for (auto version = m_selected.versions.crbegin(); version != m_selected.versions.crend(); ++version)
        m_versionSelectionBox->addItem(version->name);
    suggestCurrent();
}

void FtbPage::onVersionSelectionChanged(const QString &selected)
{
    if (takeVersion(selected))
        suggestCurrent();
}

void FtbPage::suggestCurrent()
{
    // opened() calls this too, possibly before a pack is chosen, so this check has to come before
    // m_selected is used.
    if (!readyToOffer())
        return;
    // Each offer gets a task of its own, built for this pack and version; it is handed to the
    // dialog and not started here.
    shared_qobject_ptr<InstanceTask> task = makeShared<FTB::PackInstallTask>(m_selected, chosenVersion());
    m_dialog->offerTaskWithVersion(m_selected.name, chosenVersion(), task);

    // A logo that makes no icon key is not fetched.
    if (PackLogoCache::iconKey(QStringLiteral("ftb_"), m_selected.logoName).isEmpty())
        return;
    const auto suggestIcon = iconSuggestion(QStringLiteral("ftb_"), m_selected.logoName);
    // Takes the same "square" art that ListModel::logoUrl picks for the list, under the same logo
    // name; other kinds of art are passed over.
    for (const FTB::PackArt &art : std::as_const(m_selected.art)) {
        if (art.type == QLatin1String("square"))
            m_listModel->getLogo(m_selected.logoName, art.url, suggestIcon);
    }
}

void FtbPage::showError(const QString &message)
{
    // The text stays until another message replaces it or opened() starts a new loading.
    m_messageLabel->setText(message);
    m_messageLabel->show();
}
