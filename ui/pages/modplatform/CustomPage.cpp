/*
 * Builds a page for picking a game version and, if wanted, a mod loader version, and keeps the
 * dialog's offered task in step with the choice. A new game version reaches setSelectedVersion(),
 * which runs loaderFilterChanged() to filter and attach the loader list; that list's selection
 * comes back through setSelectedLoaderVersion(). Both setters store their version and call
 * suggestCurrent(), which turns the stored state into a task or withdraws the offer. The game list
 * is attached when the page is first opened, and nothing is offered while isOpened is false.
 */
#include "ui/pages/modplatform/CustomPage.h"

#include "core/AppServices.h"
#include "core/text/Filters.h"
#include "core/text/Version.h"
#include "meta/BaseVersionList.h"
#include "meta/Index.h"
#include "minecraft/instances/tasks/VanillaCreationTask.h"
#include "ui/dialogs/instance/NewInstanceDialog.h"
#include "ui/widgets/versions/VersionListView.h"
#include "ui/widgets/versions/VersionSelectWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// No version names this parent game version: an equality filter on it shows nothing.
const QString customPageNoParent = QStringLiteral("AAA");

// Fabric and Quilt list their loader versions without a game version, and support none older.
const QString customPageFirstIntermediaryGame = QStringLiteral("1.14");

// One of the page's two rows: a version list and beside it a column headed by a label, which
// ends in a spacer and a refresh button once the caller has filled it.
struct CustomPagePickerRow {
    QWidget *row = nullptr;
    VersionSelectWidget *list = nullptr;
    QLabel *label = nullptr;
    QVBoxLayout *column = nullptr;
};

// Everything made here hangs under the row widget, so deleting the row frees it all. The label
// goes into the column first; what the caller adds lands below it in the order of the calls.
CustomPagePickerRow customPagePickerRow(QWidget *parent, const char *layoutName, const char *listName,
                                        const char *labelName)
{
    CustomPagePickerRow picker;
    picker.row = new QWidget(parent);
    auto *layout = new QHBoxLayout(picker.row);
    layout->setObjectName(QLatin1String(layoutName));
    layout->setContentsMargins(0, 0, 0, 0);
    picker.list = new VersionSelectWidget(picker.row);
    picker.list->setObjectName(QLatin1String(listName));
    picker.list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(picker.list);
    picker.column = new QVBoxLayout;
    layout->addLayout(picker.column);
    picker.label = new QLabel(picker.row);
    picker.label->setObjectName(QLatin1String(labelName));
    picker.label->setAlignment(Qt::AlignCenter);
    picker.column->addWidget(picker.label);
    return picker;
}

// The expanding spacer takes the spare height and pushes the button to the bottom. Call it after
// the column is filled, since a widget added later would end up under the button.
QPushButton *customPageRefreshButton(const CustomPagePickerRow &picker, const char *name)
{
    picker.column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *button = new QPushButton(picker.row);
    button->setObjectName(QLatin1String(name));
    picker.column->addWidget(button);
    return button;
}

} // namespace

// The order matters: createForm() makes the widgets that retranslate() writes to and that
// setSelectedVersion() reaches through loaderFilterChanged(). The filter is applied by hand
// because the boxes are connected only afterwards, so the preset Releases box sends nothing.
CustomPage::CustomPage(NewInstanceDialog *dialog) : QWidget(dialog), m_dialog(dialog)
{
    createForm();
    retranslate();
    connect(m_versionList, &VersionSelectWidget::selectedVersionChanged, this,
            &CustomPage::setSelectedVersion);
    filterChanged();
    connectForm();
}

CustomPage::~CustomPage() = default;

void CustomPage::createForm()
{
    setObjectName(QStringLiteral("CustomPage"));
    resize(815, 607);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // Lets the content grow with the page; it scrolls only when the page is too small for both
    // rows.
    scrollArea->setWidgetResizable(true);
    outer->addWidget(scrollArea);
    auto *content = new QWidget(scrollArea);
    content->setObjectName(QStringLiteral("content"));
    scrollArea->setWidget(content);

    auto *contentLayout = new QVBoxLayout(content);
    // The row is created with the page as its parent; adding it to this layout moves it under the
    // content widget.
    contentLayout->addWidget(createGameColumn());
    auto *line = new QFrame(content);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    contentLayout->addWidget(line);
    contentLayout->addWidget(createLoaderColumn());
}

QWidget *CustomPage::createGameColumn()
{
    const CustomPagePickerRow picker = customPagePickerRow(this, "minecraftLayout", "versionList", "label");
    m_versionList = picker.list;
    m_filterLabel = picker.label;
    // The lambda holds the local picker by reference, so it must not outlive this method.
    const auto addBox = [&picker](const char *name) {
        auto *box = new QCheckBox(picker.row);
        box->setObjectName(QLatin1String(name));
        picker.column->addWidget(box);
        return box;
    };
    m_releaseFilter = addBox("releaseFilter");
    // Only releases are shown at first; the constructor's call to filterChanged() puts this into
    // effect.
    m_releaseFilter->setChecked(true);
    m_snapshotFilter = addBox("snapshotFilter");
    m_betaFilter = addBox("betaFilter");
    m_alphaFilter = addBox("alphaFilter");
    m_experimentsFilter = addBox("experimentsFilter");
    m_refreshBtn = customPageRefreshButton(picker, "refreshBtn");

    // Each call links one pair, so together they chain the boxes from top to bottom and end at the
    // button.
    setTabOrder(m_releaseFilter, m_snapshotFilter);
    setTabOrder(m_snapshotFilter, m_betaFilter);
    setTabOrder(m_betaFilter, m_alphaFilter);
    setTabOrder(m_alphaFilter, m_experimentsFilter);
    setTabOrder(m_experimentsFilter, m_refreshBtn);
    return picker.row;
}

QWidget *CustomPage::createLoaderColumn()
{
    const CustomPagePickerRow picker =
        customPagePickerRow(this, "loaderLayout", "loaderVersionList", "loaderLabel");
    m_loaderVersionList = picker.list;
    m_loaderLabel = picker.label;
    m_loaderBtnGroup = new QButtonGroup(this);
    m_loaderBtnGroup->setObjectName(QStringLiteral("loaderBtnGroup"));
    // Exclusive, so choosing one loader unchecks the one before; loaderFilterChanged() and
    // checkedLoaderName() count on a single checked button.
    m_loaderBtnGroup->setExclusive(true);
    const auto addRadio = [this, &picker](const char *name) {
        auto *button = new QRadioButton(picker.row);
        button->setObjectName(QLatin1String(name));
        m_loaderBtnGroup->addButton(button);
        picker.column->addWidget(button);
        return button;
    };
    m_noneFilter = addRadio("noneFilter");
    // An exclusive group cannot be cleared by clicking, so with None checked from the start there
    // is always a choice.
    m_noneFilter->setChecked(true);
    m_neoForgeFilter = addRadio("neoForgeFilter");
    m_forgeFilter = addRadio("forgeFilter");
    m_fabricFilter = addRadio("fabricFilter");
    m_quiltFilter = addRadio("quiltFilter");
    m_liteLoaderFilter = addRadio("liteLoaderFilter");
    m_loaderRefreshBtn = customPageRefreshButton(picker, "loaderRefreshBtn");
    return picker.row;
}

void CustomPage::connectForm()
{
    for (QCheckBox *box :
         {m_alphaFilter, m_betaFilter, m_snapshotFilter, m_releaseFilter, m_experimentsFilter})
        connect(box, &QCheckBox::stateChanged, this, &CustomPage::filterChanged);
    connect(m_refreshBtn, &QPushButton::clicked, this, [this] { m_versionList->reloadList(true); });
    connect(m_loaderVersionList, &VersionSelectWidget::selectedVersionChanged, this,
            &CustomPage::setSelectedLoaderVersion);
    // A failed load has to run the offer again, as suggestCurrent() holds the task back while the
    // loader list shows an error.
    connect(m_loaderVersionList, &VersionSelectWidget::loadFailed, this, &CustomPage::suggestCurrent);
    // NeoForge needs no connection of its own: choosing it toggles the button chosen before off.
    for (QRadioButton *button :
         {m_noneFilter, m_forgeFilter, m_fabricFilter, m_quiltFilter, m_liteLoaderFilter})
        connect(button, &QRadioButton::toggled, this, &CustomPage::loaderFilterChanged);
    connect(m_loaderRefreshBtn, &QPushButton::clicked, this, [this] {
        // With None chosen, the list of an earlier loader may still be attached behind a filter
        // that hides it, so there is nothing worth reloading.
        if (!m_noneFilter->isChecked())
            m_loaderVersionList->reloadList(true);
    });
}

void CustomPage::retranslate()
{
    m_filterLabel->setText(tr("Filter"));
    m_releaseFilter->setText(tr("Releases"));
    m_snapshotFilter->setText(tr("Snapshots"));
    m_betaFilter->setText(tr("Betas"));
    m_alphaFilter->setText(tr("Alphas"));
    m_experimentsFilter->setText(tr("Experiments"));
    m_refreshBtn->setText(tr("Refresh"));
    m_loaderLabel->setText(tr("Mod Loader"));
    m_noneFilter->setText(tr("None"));
    // Loader names are proper names and stay untranslated. checkedLoaderName() reads these texts
    // back, so they also become part of the name offered for the instance.
    m_neoForgeFilter->setText(QStringLiteral("NeoForge"));
    m_forgeFilter->setText(QStringLiteral("Forge"));
    m_fabricFilter->setText(QStringLiteral("Fabric"));
    m_quiltFilter->setText(QStringLiteral("Quilt"));
    m_liteLoaderFilter->setText(QStringLiteral("LiteLoader"));
    m_loaderRefreshBtn->setText(tr("Refresh"));
}

void CustomPage::changeEvent(QEvent *event)
{
    // Texts set in code do not follow a language switch by themselves, so they are all set again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CustomPage::opened()
{
    // On later visits the list is already attached and may have no change to report, so the offer
    // is made directly.
    if (m_versionListAttached) {
        suggestCurrent();
        return;
    }
    Meta::Index *index = AppServices::metaIndexInUse();
    // The flag stays unset when there is no index, so the next opening tries again.
    if (!index)
        return;
    m_versionList->attachVersionList(index->versionList(QStringLiteral("net.minecraft")).get());
    m_versionListAttached = true;
}

void CustomPage::filterChanged()
{
    // The checked types are joined into one alternation: with Betas and Releases checked the
    // pattern is "(beta)|(release)".
    QStringList patterns;
    if (m_alphaFilter->isChecked())
        patterns << QStringLiteral("(alpha)");
    if (m_betaFilter->isChecked())
        patterns << QStringLiteral("(beta)");
    if (m_snapshotFilter->isChecked())
        patterns << QStringLiteral("(snapshot)");
    if (m_releaseFilter->isChecked())
        patterns << QStringLiteral("(release)");
    if (m_experimentsFilter->isChecked())
        patterns << QStringLiteral("(experiment)");
    // Not anchored: "(alpha)" also keeps the type old_alpha; no box at all keeps every type.
    m_versionList->applyFilter(BaseVersionList::TypeRole,
                               Filters::regexp(QRegularExpression(patterns.join(QLatin1Char('|')))));
}

// Empties the loader list and shows a reason in its place. Setting the mode to EmptyText also
// replaces an ErrorText left by a failed load, which suggestCurrent() would otherwise take as a
// reason to hold the task back. The viewport is repainted explicitly so the new text appears even
// if the rows did not change.
void CustomPage::showNoLoaderVersions(const QString &text)
{
    m_loaderVersionList->filterByEquality(customPageNoParent);
    m_loaderVersionList->setEmptyText(text);
    m_loaderVersionList->listView()->setEmptyMode(VersionListView::EmptyMode::EmptyText);
    m_loaderVersionList->listView()->viewport()->update();
}

// Rebuilds the loader list from the checked button and the stored game version. Switching from
// Forge to Fabric toggles two connected buttons, so this can run twice for one choice; it reads
// the state afresh each time and must stay repeatable.
void CustomPage::loaderFilterChanged()
{
    // Loader versions are matched to a game version, so without one there is nothing to list,
    // whichever button is checked.
    if (!m_selectedVersion) {
        showNoLoaderVersions(tr("No Minecraft version is selected."));
        return;
    }
    const QString gameVersion = m_selectedVersion->versionId();
    if (m_noneFilter->isChecked()) {
        showNoLoaderVersions(tr("No mod loader is selected."));
        // A plain game needs no loader list: the offer held back while a chosen loader's list
        // had failed is made now.
        suggestCurrent();
        return;
    }
    // These two cannot be filtered by game version like the other loaders, so they get a branch of
    // their own.
    const bool intermediary = m_fabricFilter->isChecked() || m_quiltFilter->isChecked();
    if (m_neoForgeFilter->isChecked()) {
        m_loaderVersionList->filterByEquality(gameVersion);
        m_selectedLoader = QStringLiteral("net.neoforged");
    } else if (m_forgeFilter->isChecked()) {
        m_loaderVersionList->filterByEquality(gameVersion);
        m_selectedLoader = QStringLiteral("net.minecraftforge");
    } else if (intermediary) {
        // Compared as versions, since as plain text "1.9" would sort after "1.14". A game such as
        // 1.12.2 is too old and gets the filter that matches nothing.
        const bool tooOld = Version(gameVersion) < Version(customPageFirstIntermediaryGame);
        m_loaderVersionList->filterByEquality(tooOld ? customPageNoParent : QString());
        m_selectedLoader = m_fabricFilter->isChecked() ? QStringLiteral("net.fabricmc.fabric-loader")
                                                       : QStringLiteral("org.quiltmc.quilt-loader");
    } else if (m_liteLoaderFilter->isChecked()) {
        m_loaderVersionList->filterByEquality(gameVersion);
        m_selectedLoader = QStringLiteral("com.mumfrey.liteloader");
    }
    // The filter belongs to the widget, so it applies to the list attached now.
    if (Meta::Index *index = AppServices::metaIndexInUse(); index && !m_selectedLoader.isEmpty())
        m_loaderVersionList->attachVersionList(index->versionList(m_selectedLoader).get());
    // Comes after the filter and the list are set, so the choice is made among the rows for this
    // game version. The offer is not made here; it follows when the list reports its selection or
    // a failed load.
    m_loaderVersionList->selectRecommendedVersion();
    m_loaderVersionList->setEmptyText(
        tr("No versions are currently available for Minecraft %1").arg(gameVersion));
}

void CustomPage::setSelectedVersion(BaseVersion::Ptr version)
{
    m_selectedVersion = std::move(version);
    // The loader list still holds the choice made for the previous game version; its re-filter
    // below reports its new current version, which replaces this offer.
    suggestCurrent();
    loaderFilterChanged();
}

void CustomPage::setSelectedLoaderVersion(BaseVersion::Ptr version)
{
    m_selectedLoaderVersion = std::move(version);
    suggestCurrent();
}

// Gives the checked loader's button text. None is left out of the search, so a plain game yields
// an empty string.
QString CustomPage::checkedLoaderName() const
{
    for (QRadioButton *button :
         {m_neoForgeFilter, m_forgeFilter, m_fabricFilter, m_quiltFilter, m_liteLoaderFilter}) {
        if (button->isChecked())
            return button->text();
    }
    return {};
}

// Works out the offer from the current state alone, so it can be called after any change. There
// are three outcomes: no task, a plain game, or a game with a loader.
void CustomPage::suggestCurrent()
{
    // The lists can report changes while the page is not open; without this test they would
    // replace the dialog's current offer.
    if (!isOpened)
        return;
    if (!m_selectedVersion) {
        // An empty name with a null task withdraws what was offered before.
        m_dialog->offerTask(QString(), nullptr);
        return;
    }
    const QString gameVersion = m_selectedVersion->versionId();
    // The list is asked for its current version, not the stored m_selectedLoaderVersion, so an
    // emptied list leads to a plain game or no task.
    if (!m_loaderVersionList->currentVersion()) {
        // The user chose a loader whose versions could not be loaded: a plain game made in its
        // place would look like success. OK stays off while the list says why.
        if (!m_noneFilter->isChecked() &&
            m_loaderVersionList->listView()->emptyMode() == VersionListView::EmptyMode::ErrorText) {
            m_dialog->offerTask(QStringLiteral("%1 %2").arg(gameVersion, checkedLoaderName()), nullptr);
            return;
        }
        m_dialog->offerTask(gameVersion, makeShared<VanillaCreationTask>(m_selectedVersion));
    } else {
        // The name joins both choices, for example "1.20.1 Fabric", while the task gets the
        // loader's component id and the stored loader version.
        m_dialog->offerTask(
            QStringLiteral("%1 %2").arg(gameVersion, checkedLoaderName()),
            makeShared<VanillaCreationTask>(m_selectedVersion, m_selectedLoader, m_selectedLoaderVersion));
    }
    // Reached only when a task was offered; the branches without one have returned by now.
    m_dialog->applySuggestedIcon(QStringLiteral("default"));
}
