/*
 * Runs the legacy FTB page: three tabs, each with its own list model, filter, view and
 * description, kept in arrays indexed by PackType. PackFetchTask fills the lists through signals
 * connected on the first opening. A selected row goes to selectPack, which records the choice,
 * shows the description and fills the version box; suggestCurrent then offers an install task or
 * withdraws the offer. m_currentModel, m_currentList and m_currentModpackInfo follow the shown
 * tab, so onTabChanged has to run before a search or a selection uses them.
 */
#include "ui/pages/modplatform/legacy_ftb/Page.h"

#include "core/text/SafeHtml.h"
#include "core/AppServices.h"
#include "modplatform/legacy_ftb/PackFetchTask.h"
#include "modplatform/legacy_ftb/PackInstallTask.h"
#include "ui/dialogs/instance/NewInstanceDialog.h"
#include "ui/pages/modplatform/ModpackPageFrame.h"
#include "ui/pages/modplatform/PackLogoCache.h"
#include "ui/pages/modplatform/SearchFieldFilter.h"
#include "ui/pages/modplatform/legacy_ftb/FilterModel.h"
#include "ui/pages/modplatform/legacy_ftb/ListModel.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"
#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace LegacyFTB {

// The order matters: buildForm creates the views that the loop attaches models to, and the sort
// box is filled before its signal is connected, so filling it calls no slot. Without an
// AppServices instance the fetch task is given a null network.
Page::Page(NewInstanceDialog *dialog)
    : ModpackProviderBasePage(dialog), m_fetchTask(new PackFetchTask(AppServices::instance() ? AppServices::instance()->network() : nullptr)),
      m_privatePackCodes(QStringLiteral("private_packs.txt")), m_prompts(dialogPrompts())
{
    buildForm();

    for (const PackType type : {PackType::Public, PackType::ThirdParty, PackType::Private}) {
        const int i = int(type);
        m_filterModels[i] = new FilterModel(this);
        m_listModels[i] = new ListModel(this);
        m_filterModels[i]->setSourceModel(m_listModels[i]);
        QTreeView *list = m_lists[i];
        ModpackPageFrame::showCatalogue(list, m_filterModels[i]);
        list->setIconSize(QSize(42, 42));
        // One sort box serves all tabs, so the three filters start with the same sorting. The
        // public filter is made on the first pass and can be copied from here.
        if (type != PackType::Public)
            m_filterModels[i]->setSorting(m_filterModels[0]->currentSorting());
    }
    FilterModel *publicFilter = m_filterModels[int(PackType::Public)];
    const auto sortings = publicFilter->getAvailableSortings();
    for (auto it = sortings.cbegin(); it != sortings.cend(); ++it)
        m_sortByBox->addItem(it.key());
    m_sortByBox->setCurrentText(publicFilter->translateCurrentSorting());

    ModpackPageFrame::setUpVersionBox(m_versionSelectionBox);

    connect(m_sortByBox, &QComboBox::currentTextChanged, this, &Page::onSortingSelectionChanged);
    connect(m_versionSelectionBox, &QComboBox::currentTextChanged, this, &Page::onVersionSelectionItemChanged);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &Page::triggerSearch);
    // The list is looked up at the time of use, because m_currentList changes with the tab.
    new SearchFieldFilter(m_searchEdit, [this] { triggerSearch(); }, [this] { return m_currentList; });
    // Each connection carries its own type, so the handler reads the pack from the filter model
    // that the index belongs to.
    for (const PackType type : {PackType::Public, PackType::ThirdParty, PackType::Private})
        connect(m_lists[int(type)]->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, type](const QModelIndex &current) { onPackSelectionChanged(type, current); });
    connect(m_addPackBtn, &QPushButton::clicked, this, &Page::onAddPackClicked);
    connect(m_removePackBtn, &QPushButton::clicked, this, &Page::onRemovePackClicked);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &Page::onTabChanged);

    for (QTreeView *list : m_lists) {
        // Clears selection and current index without emitting signals, so selectPack does not run
        // from here.
        list->selectionModel()->reset();
        list->setItemDelegate(new ProjectItemDelegate(this));
    }
    // The tab was set in buildForm before currentChanged was connected, so this call is what first
    // sets the m_current pointers.
    onTabChanged(m_tabWidget->currentIndex());
}

Page::~Page()
{
    // The lists and codes it still fetches would land in a page that is gone.
    disconnect(m_fetchTask, nullptr, this, nullptr);
    // The task was created without a parent, so the page has to release it. Deferring the deletion
    // to the event loop keeps it alive if one of its own signals is just being delivered.
    m_fetchTask->deleteLater();
}

Page::Prompts Page::dialogPrompts()
{
    Prompts prompts;
    // nullopt means cancelled, while an accepted empty field gives an empty string;
    // onAddPackClicked does nothing for either.
    prompts.askCode = [](QWidget *parent) -> std::optional<QString> {
        bool accepted = false;
        const QString code = QInputDialog::getText(parent, tr("Add FTB pack"), tr("Enter pack code:"),
                                                   QLineEdit::Normal, QString(), &accepted);
        if (!accepted)
            return std::nullopt;
        return code;
    };
    prompts.confirm = [](QWidget *parent, const QString &title, const QString &text) {
        // The text names a pack code from the codes file: shown as written, never as markup.
        return QMessageBox::question(parent, title, SafeHtml::fromPlainText(text), QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    return prompts;
}

void Page::buildForm()
{
    setObjectName(QStringLiteral("LegacyFTB__Page"));
    resize(709, 602);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_searchEdit->setClearButtonEnabled(true);
    horizontalLayout->addWidget(m_searchEdit);
    setSearchField(m_searchEdit);
    verticalLayout->addLayout(horizontalLayout);

    m_messageLabel = ModpackPageFrame::makeMessageLabel(this);
    verticalLayout->addWidget(m_messageLabel);

    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    const char *tabNames[] = {"tab", "tab_2", "tab_3"};
    for (const PackType type : {PackType::Public, PackType::ThirdParty, PackType::Private}) {
        auto *tab = new QWidget;
        tab->setObjectName(QLatin1String(tabNames[int(type)]));
        // buildTab also stores the view and description under the type's index. Tabs must be added
        // in the order of those indexes, because onTabChanged uses the tab number to look them up.
        // The titles stay empty until retranslate.
        m_tabWidget->addTab(buildTab(type, tab), QString());
    }
    m_tabWidget->setCurrentIndex(0);
    verticalLayout->addWidget(m_tabWidget);

    auto *horizontalLayout2 = new QHBoxLayout;
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_sortByBox = new QComboBox(this);
    m_sortByBox->setObjectName(QStringLiteral("sortByBox"));
    m_sortByBox->setMinimumWidth(265);
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("label"));
    m_versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_versionSelectionBox = new QComboBox(this);
    m_versionSelectionBox->setObjectName(QStringLiteral("versionSelectionBox"));
    horizontalLayout2->addWidget(m_sortByBox);
    horizontalLayout2->addWidget(m_versionLabel);
    horizontalLayout2->addWidget(m_versionSelectionBox);
    verticalLayout->addLayout(horizontalLayout2);
    // Needs all widgets to exist, including the two buttons that buildTab makes for the private
    // tab.
    retranslate();
}

QWidget *Page::buildTab(PackType type, QWidget *tab)
{
    const char *layoutNames[] = {"gridLayout", "gridLayout_3", "gridLayout_2"};
    const char *listNames[] = {"publicPackList", "thirdPartyPackList", "privatePackList"};
    const char *descriptionNames[] = {"publicPackDescription", "thirdPartyPackDescription", "privatePackDescription"};
    const int i = int(type);
    auto *grid = new QGridLayout(tab);
    grid->setObjectName(QLatin1String(layoutNames[i]));
    auto *list = new QTreeView(tab);
    list->setObjectName(QLatin1String(listNames[i]));
    list->setAlternatingRowColors(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->addWidget(list, 0, 0);
    // The descriptions come from the distribution's lists: shown through the one safe view,
    // without fetching their images.
    auto *description = new ProjectDescriptionPage(tab);
    description->setObjectName(QLatin1String(descriptionNames[i]));
    m_lists[i] = list;
    m_descriptions[i] = description;
    // Public and third-party tabs end here with list and description side by side; only the
    // private pass sets m_addPackBtn and m_removePackBtn.
    if (type != PackType::Private) {
        grid->addWidget(description, 0, 1);
        return tab;
    }
    m_addPackBtn = new QPushButton(tab);
    m_addPackBtn->setObjectName(QStringLiteral("addPackBtn"));
    m_removePackBtn = new QPushButton(tab);
    m_removePackBtn->setObjectName(QStringLiteral("removePackBtn"));
    grid->addWidget(m_addPackBtn, 1, 0);
    grid->addWidget(m_removePackBtn, 2, 0);
    // Spans rows 0 to 2, beside the list and both buttons.
    grid->addWidget(description, 0, 1, 3, 1);
    return tab;
}

void Page::retranslate()
{
    m_searchEdit->setPlaceholderText(tr("Search and filter..."));
    m_tabWidget->setTabText(0, tr("Public"));
    m_tabWidget->setTabText(1, tr("3rd Party"));
    m_tabWidget->setTabText(2, tr("Private"));
    m_addPackBtn->setText(tr("Add pack"));
    m_removePackBtn->setText(tr("Remove selected pack"));
    m_versionLabel->setText(tr("Version selected:"));
}

void Page::opened()
{
    if (!m_initialized) {
        // Connected before anything is fetched, so that no result can arrive unheard, and only on
        // the first opening, since a second connection would add each private pack twice.
        connect(m_fetchTask, &PackFetchTask::finished, this, &Page::ftbPackDataDownloadSuccessfully);
        connect(m_fetchTask, &PackFetchTask::failed, this, &Page::ftbPackDataDownloadFailed);
        connect(m_fetchTask, &PackFetchTask::privateFileDownloadFinished, this,
                &Page::ftbPrivatePackDataDownloadSuccessfully);
        connect(m_fetchTask, &PackFetchTask::privateFileDownloadFailed, this, &Page::ftbPrivatePackDataDownloadFailed);
        m_fetchTask->fetchPackLists();
        // The codes have to be loaded before list() is handed to the fetch.
        m_privatePackCodes.load();
        m_fetchTask->fetchPrivatePack(m_privatePackCodes.list());
        m_initialized = true;
    }
    suggestCurrent();
}

void Page::ftbPackDataDownloadSuccessfully(const ModpackList &publicPacks, const ModpackList &thirdPartyPacks)
{
    m_listModels[int(PackType::Public)]->fill(publicPacks);
    m_listModels[int(PackType::ThirdParty)]->fill(thirdPartyPacks);
}

void Page::ftbPackDataDownloadFailed(const QString &reason)
{
    m_messageLabel->setText(tr("Could not load the FTB Legacy pack lists: %1").arg(reason));
    m_messageLabel->show();
}

void Page::ftbPrivatePackDataDownloadSuccessfully(const Modpack &pack)
{
    // Private packs arrive one at a time, so each is appended; the other two lists are replaced as
    // a whole.
    m_listModels[int(PackType::Private)]->addPack(pack);
}

void Page::ftbPrivatePackDataDownloadFailed(const QString &reason, const QString &packCode)
{
    Q_UNUSED(reason)
    const QString text = tr("Failed to download pack information for code %1.\nShould it be removed now?").arg(packCode);
    // A failed code has no row to remove, as rows are added only on success. Just the stored code
    // goes, and only if the user agrees.
    if (m_prompts.confirm(this, tr("FTB private packs"), text))
        m_privatePackCodes.remove(packCode);
}

void Page::onSortingSelectionChanged(const QString &label)
{
    // The public filter's labels stand for all three, because each filter registers the same two
    // sortings. An unknown label means sorting by name.
    const auto sortings = m_filterModels[int(PackType::Public)]->getAvailableSortings();
    const FilterModel::Sorting sorting = sortings.value(label, FilterModel::ByName);
    for (FilterModel *model : m_filterModels)
        model->setSorting(sorting);
}

void Page::triggerSearch()
{
    // Only the shown tab's filter gets the term; the others take it over when onTabChanged
    // switches to them.
    m_currentModel->setSearchTerm(m_searchEdit->text().trimmed());
}

void Page::onTabChanged(int tab)
{
    // Tab numbers other than 1 and 2, such as the -1 of a tab widget without a current tab, fall
    // back to index 0.
    const int i = tab == 1 || tab == 2 ? tab : 0;
    m_currentModel = m_filterModels[i];
    m_currentList = m_lists[i];
    m_currentModpackInfo = m_descriptions[i];
    // Runs after the pointers have moved, so the text already typed filters the newly shown list.
    triggerSearch();
    m_currentList->selectionModel()->reset();
    // The reset above emits nothing, so the choice, the version box and the new tab's description
    // have to be cleared explicitly.
    selectPack(std::nullopt);
}

void Page::onPackSelectionChanged(PackType type, const QModelIndex &current)
{
    if (!current.isValid()) {
        selectPack(std::nullopt);
        return;
    }
    selectPack(m_filterModels[int(type)]->data(current, Qt::UserRole).value<Modpack>());
}

void Page::selectPack(const std::optional<Modpack> &pack)
{
    if (!pack) {
        // Cleared before the version box, whose clearing can signal an empty version; by then
        // there is no pack to offer.
        m_choice.clear();
        m_versionSelectionBox->clear();
        m_currentModpackInfo->setDescriptionHtml(QString(), SafeHtml::Images::Drop);
        return;
    }
    // Taken over before the version box fills, so that every offer it makes is for this pack.
    m_choice.choose(QStringLiteral("%1/%2/%3").arg(int(pack->type)).arg(pack->packCode, pack->name));
    m_versionSelectionBox->clear();
    m_selected = *pack;
    QString mods = pack->mods.toHtmlEscaped();
    mods.replace(QLatin1Char(';'), QStringLiteral("</li><li>"));
    // Author and game version are escaped as plain text, while the description goes in as markup
    // for the description view to handle.
    const QString html = QStringLiteral("Pack by <b>") + pack->author.toHtmlEscaped() + QStringLiteral("</b>") +
                         QStringLiteral("<br>Minecraft ") + pack->mcVersion.toHtmlEscaped() +
                         QStringLiteral("<br><br>") + pack->description + QStringLiteral("<ul><li>") + mods +
                         QStringLiteral("</li></ul>");
    m_currentModpackInfo->setDescriptionHtml(html, SafeHtml::Images::Drop);
    // The first item added to an empty box becomes current and signals the change, so a version is
    // picked without the user doing anything.
    for (const QString &version : pack->oldVersions)
        m_versionSelectionBox->addItem(version);
    // Old versions 1.0 and 1.1 with current version 1.2 give three entries; with current version
    // 1.1 they give two, as it is already listed.
    if (!pack->oldVersions.contains(pack->currentVersion))
        m_versionSelectionBox->addItem(pack->currentVersion);
    // Called directly as well, so that the offer, or its withdrawal for a broken pack, does not
    // depend on the version box having signalled a change.
    suggestCurrent();
}

void Page::onVersionSelectionItemChanged(const QString &version)
{
    if (takeVersion(version))
        suggestCurrent();
}

void Page::suggestCurrent()
{
    if (!isOpened)
        return;
    // A broken pack can be selected and read about, but it is not offered for installing.
    if (!m_choice.isComplete() || m_selected.broken) {
        withdrawOffer();
        return;
    }
    shared_qobject_ptr<InstanceTask> task =
        makeShared<PackInstallTask>(AppServices::instance()->network(), m_selected, chosenVersion());
    m_dialog->offerTaskWithVersion(m_selected.name, chosenVersion(), task);

    // The logo's name comes from the pack list: the icon key is made of it as a plain file name.
    const QString plain = PackLogoCache::plainName(m_selected.logo);
    // Without a usable file name no icon is suggested; the task offered above stands.
    if (plain.isEmpty())
        return;
    // The prefix is added only where missing, ignoring case: "FTBSky.png" stays as it is,
    // "Sky.png" becomes "ftb_Sky.png".
    const QString key = plain.toLower().startsWith(QLatin1String("ftb")) ? plain : QStringLiteral("ftb_") + plain;
    NewInstanceDialog *dialog = m_dialog;
    // Keeps the index within the three list models: -1 becomes 0 and 5 becomes 2.
    const int type = std::clamp(int(m_selected.type), 0, 2);
    // The callback runs only if the logo is already downloaded. Otherwise this call just starts
    // the download, and a later suggestCurrent can find the file.
    m_listModels[type]->getLogo(m_selected.logo, [dialog, key](const QString &path) {
        dialog->applySuggestedIconFile(path, key);
    });
}

void Page::onAddPackClicked()
{
    const std::optional<QString> code = m_prompts.askCode(this);
    if (!code || code->isEmpty())
        return;
    // Stored before the fetch, so the code is kept whatever the result; if the fetch fails,
    // ftbPrivatePackDataDownloadFailed asks whether to remove it.
    m_privatePackCodes.add(*code);
    m_fetchTask->fetchPrivatePack({*code});
}

void Page::onRemovePackClicked()
{
    QTreeView *list = m_lists[int(PackType::Private)];
    const QModelIndex current = list->currentIndex();
    if (!current.isValid())
        return;
    // The view's index counts sorted and filtered rows, while at() and remove() count source rows:
    // the top row on screen may be source row 4.
    const int row = m_filterModels[int(PackType::Private)]->mapToSource(current).row();
    ListModel *model = m_listModels[int(PackType::Private)];
    if (row < 0 || row >= model->rowCount()) {
        qWarning() << "Attempt to remove FTB modpacks with invalid row" << row;
        return;
    }
    // A copy, so the name and code remain at hand independently of the list. Packs that arrive
    // while the question is open are appended, which leaves this row number valid.
    const Modpack pack = model->at(row);
    if (!m_prompts.confirm(this, tr("Remove pack"), tr("Are you sure you want to remove pack %1?").arg(pack.name)))
        return;
    m_privatePackCodes.remove(pack.packCode);
    model->remove(row);
    // Removing the current row can make the view pick a neighbour; this leaves the page with no
    // pack chosen.
    selectPack(std::nullopt);
}

} // namespace LegacyFTB
