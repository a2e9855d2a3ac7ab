/*
 * Builds a form of search filters and keeps the choices in m_filter. A handler that touches the
 * filter works out its part afresh from the controls and ends in commit, which records whether
 * anything changed and emits filterChanged if so. The version controls show the game version list
 * through a chain of proxy models, and that list may arrive after construction. Until then
 * m_holdVersionFilter keeps their signals from overwriting an instance's version. The
 * constructor's order matters: controls, models, connections, the list, then the starting values
 * from the instance.
 */
#include "ui/widgets/projects/ModFilterWidget.h"

#include "core/AppServices.h"
#include "meta/BaseVersionList.h"
#include "meta/Index.h"
#include "meta/VersionList.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/PackProfile.h"
#include "ui/widgets/versions/AllVersionProxyModel.h"
#include "ui/widgets/CheckComboBox.h"
#include "ui/widgets/versions/VersionBasicModel.h"
#include "ui/widgets/versions/VersionProxyModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// A row's index ties its flag to its box: buildForm appends the boxes to m_form.loaders in table
// order, and prepareFilter and onLoadersFilterChanged look them up by the same index. The label is
// only marked for translation here and translated when the box is made.
struct LoaderBox {
    const char *name;
    const char *label;
    ModPlatform::ModLoaderType flag;
};

// The first four are in both forms; the others behind "Show More" in the extended form.
const LoaderBox loaderBoxes[] = {
    {"neoForge", QT_TRANSLATE_NOOP("ModFilterWidget", "NeoForge"), ModPlatform::NeoForge},
    {"forge", QT_TRANSLATE_NOOP("ModFilterWidget", "Forge"), ModPlatform::Forge},
    {"fabric", QT_TRANSLATE_NOOP("ModFilterWidget", "Fabric"), ModPlatform::Fabric},
    {"quilt", QT_TRANSLATE_NOOP("ModFilterWidget", "Quilt"), ModPlatform::Quilt},
    {"liteLoader", QT_TRANSLATE_NOOP("ModFilterWidget", "LiteLoader"), ModPlatform::LiteLoader},
    {"babric", QT_TRANSLATE_NOOP("ModFilterWidget", "Babric"), ModPlatform::Babric},
    {"btaBabric", QT_TRANSLATE_NOOP("ModFilterWidget", "BTA (Babric)"), ModPlatform::BTA},
    {"legacyFabric", QT_TRANSLATE_NOOP("ModFilterWidget", "Legacy Fabric"), ModPlatform::LegacyFabric},
    {"ornithe", QT_TRANSLATE_NOOP("ModFilterWidget", "Ornithe"), ModPlatform::Ornithe},
    {"rift", QT_TRANSLATE_NOOP("ModFilterWidget", "Rift"), ModPlatform::Rift},
};
// Must match the number of leading rows meant for both forms, since buildForm splits the table by
// index: rows 0 to 3 go in the group itself, rows 4 to 9 in the widget that starts hidden.
constexpr int mainLoaderCount = 4;

struct ReleaseBox {
    const char *name;
    const char *label;
    ModPlatform::IndexedVersionType type;
};

// The row order is also the order of m_filter->releases, because onReleaseFilterChanged walks the
// rows from the top. The same ticks thus give an equal list whatever order they were made in.
const ReleaseBox releaseBoxes[] = {
    {"releaseCb", QT_TRANSLATE_NOOP("ModFilterWidget", "Release"), ModPlatform::IndexedVersionType::Release},
    {"betaCb", QT_TRANSLATE_NOOP("ModFilterWidget", "Beta"), ModPlatform::IndexedVersionType::Beta},
    {"alphaCb", QT_TRANSLATE_NOOP("ModFilterWidget", "Alpha"), ModPlatform::IndexedVersionType::Alpha},
    {"unknownCb", QT_TRANSLATE_NOOP("ModFilterWidget", "Unknown"), ModPlatform::IndexedVersionType::Unknown},
};

// In value order, 1 to 15.
const std::pair<const char *, const char *> disclosureBoxes[] = {
    {"aiContent", QT_TRANSLATE_NOOP("ModFilterWidget", "AI content")},
    {"aiContentCode", QT_TRANSLATE_NOOP("ModFilterWidget", "AI content (code)")},
    {"aiContentAssets", QT_TRANSLATE_NOOP("ModFilterWidget", "AI content (assets)")},
    {"aiContentText", QT_TRANSLATE_NOOP("ModFilterWidget", "AI content (text)")},
    {"aiContentFunctionality", QT_TRANSLATE_NOOP("ModFilterWidget", "AI content (functionality)")},
    {"advertisements", QT_TRANSLATE_NOOP("ModFilterWidget", "Advertisements")},
    {"epilepsyTriggers", QT_TRANSLATE_NOOP("ModFilterWidget", "Epilepsy triggers")},
    {"systemInteractions", QT_TRANSLATE_NOOP("ModFilterWidget", "System interactions")},
    {"telemetry", QT_TRANSLATE_NOOP("ModFilterWidget", "Telemetry")},
    {"telemetryOptIn", QT_TRANSLATE_NOOP("ModFilterWidget", "Telemetry (opt-in)")},
    {"telemetryOptOut", QT_TRANSLATE_NOOP("ModFilterWidget", "Telemetry (opt-out)")},
    {"telemetryAlwaysActive", QT_TRANSLATE_NOOP("ModFilterWidget", "Telemetry (always active)")},
    {"derivativeWork", QT_TRANSLATE_NOOP("ModFilterWidget", "Derivative work")},
    {"paidFeatures", QT_TRANSLATE_NOOP("ModFilterWidget", "Paid features")},
    {"archived", QT_TRANSLATE_NOOP("ModFilterWidget", "Archived")},
};

// The box is made without a parent; adding it to a layout that is already set on a widget gives it
// that widget as parent, which then owns it.
QCheckBox *addBox(QLayout *layout, const char *name, const QString &label)
{
    auto *box = new QCheckBox(label);
    box->setObjectName(QString::fromLatin1(name));
    layout->addWidget(box);
    return box;
}

// The new layout installs itself on the group, so callers reach it through group->layout() to add
// their boxes.
QGroupBox *addGroup(QVBoxLayout *layout, const char *name, const QString &title)
{
    auto *group = new QGroupBox(title);
    group->setObjectName(QString::fromLatin1(name));
    new QVBoxLayout(group);
    layout->addWidget(group);
    return group;
}

// Shared by the constructor and onShowAllVersionsChanged, so that unticking "Show all versions"
// brings back exactly the rows the form started with.
Filters::Filter releasesOnly()
{
    return Filters::equals(QStringLiteral("release"));
}

} // namespace

// An empty version list means no limit. Otherwise one shared version is enough, compared as whole
// text: a filter of 1.20.1 and 1.21 accepts a list holding "1.21", but 1.20.1 alone does not
// accept "1.20".
bool ModFilterWidget::Filter::matchesGameVersions(const QStringList &gameVersions) const
{
    if (versions.isEmpty())
        return true;
    return std::any_of(versions.cbegin(), versions.cend(),
                       [&gameVersions](const Version &version) { return gameVersions.contains(version.toString()); });
}

ModFilterWidget::ModFilterWidget(MinecraftInstance *instance, bool extended)
    : m_instance(instance), m_extended(extended)
{
    buildForm();
    // Rows flow from the version list through this proxy, which filters by type, to m_basicModel
    // and on to the visible version control. The source is set later, in loadVersionList, so the
    // chain stands before any rows come.
    m_versionProxy = new VersionProxyModel(this);
    m_versionProxy->setRoleFilter(BaseVersionList::TypeRole, releasesOnly());
    m_basicModel = new VersionBasicModel(this);
    m_basicModel->setSourceModel(m_versionProxy);
    if (extended) {
        if (!instance)
            m_form.environmentGroup->hide();
        m_form.versions->attachSourceModel(m_basicModel);
        m_form.versions->setItemSeparator(QStringLiteral(", "));
        m_form.versions->setNoneCheckedText(tr("All Versions"));
        m_form.version->hide();
    } else {
        // The single-choice form puts one more proxy on top, for a choice that stands for no
        // version limit; onVersionFilterTextChanged recognises it by its user data.
        auto *all = new AllVersionProxyModel(this);
        all->setSourceModel(m_basicModel);
        m_form.version->setModel(all);
        // These controls exist in both forms, so the handlers can use them without null checks;
        // here they are only hidden.
        for (QWidget *hidden : {static_cast<QWidget *>(m_form.versions), static_cast<QWidget *>(m_form.showAllVersions),
                                static_cast<QWidget *>(m_form.environmentGroup),
                                static_cast<QWidget *>(m_form.disclosureGroup), static_cast<QWidget *>(m_form.openSource)})
            hidden->hide();
    }
    connectControls();
    hide();
    // The list comes before prepareFilter, because ticking the instance's version needs the rows
    // if they are ready, and otherwise needs to know that they are still loading.
    loadVersionList();
    prepareFilter();
}

ModFilterWidget::~ModFilterWidget() = default;

// Reading clears the mark: after one change the first call gives true and the next gives false,
// until another commit sets it again.
bool ModFilterWidget::changed()
{
    return std::exchange(m_changed, false);
}

// Makes every control for both forms, in the order they appear from top to bottom. The category
// group gets no layout here, since setCategories installs a new one for each list.
void ModFilterWidget::buildForm()
{
    resize(310, 600);
    setMinimumWidth(275);
    setMaximumWidth(310);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_form.scrollArea = new QScrollArea(this);
    m_form.scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_form.scrollArea->setMinimumWidth(275);
    m_form.scrollArea->setWidgetResizable(true);
    m_form.scrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    outer->addWidget(m_form.scrollArea);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto *layout = new QVBoxLayout(contents);

    m_form.categoryGroup = new QGroupBox(tr("Categories"));
    m_form.categoryGroup->setObjectName(QStringLiteral("categoryGroup"));
    layout->addWidget(m_form.categoryGroup);

    m_form.loaderGroup = addGroup(layout, "loaderGroup", tr("Loaders"));
    QLayout *loaders = m_form.loaderGroup->layout();
    m_form.extendedModLoadersWidget = new QWidget;
    m_form.extendedModLoadersWidget->setObjectName(QStringLiteral("extendedModLoadersWidget"));
    auto *extendedLayout = new QVBoxLayout(m_form.extendedModLoadersWidget);
    extendedLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < int(std::size(loaderBoxes)); ++i) {
        const LoaderBox &box = loaderBoxes[i];
        m_form.loaders.append(addBox(i < mainLoaderCount ? loaders : extendedLayout, box.name, tr(box.label)));
        // At index 3, the last main loader, the button goes in under the boxes made so far. The
        // widget with the remaining boxes is added after the loop and so opens below the button.
        if (i == mainLoaderCount - 1) {
            m_form.showMoreButton = new QPushButton(tr("Show More"));
            m_form.showMoreButton->setObjectName(QStringLiteral("showMoreButton"));
            loaders->addWidget(m_form.showMoreButton);
        }
    }
    loaders->addWidget(m_form.extendedModLoadersWidget);
    m_form.extendedModLoadersWidget->hide();

    m_form.minecraftVersionGroup = addGroup(layout, "minecraftVersionGroup", tr("Versions"));
    QLayout *versions = m_form.minecraftVersionGroup->layout();
    m_form.showAllVersions = addBox(versions, "showAllVersions", tr("Show all versions"));
    m_form.versions = new CheckComboBox;
    m_form.versions->setObjectName(QStringLiteral("versions"));
    versions->addWidget(m_form.versions);
    m_form.version = new QComboBox;
    m_form.version->setObjectName(QStringLiteral("version"));
    versions->addWidget(m_form.version);

    m_form.environmentGroup = addGroup(layout, "environmentGroup", tr("Environments"));
    m_form.clientSide = addBox(m_form.environmentGroup->layout(), "clientSide", tr("Client"));
    m_form.serverSide = addBox(m_form.environmentGroup->layout(), "serverSide", tr("Server"));
    m_form.hideInstalled = addBox(layout, "hideInstalled", tr("Hide installed items"));
    m_form.openSource = addBox(layout, "openSource", tr("Open source only"));

    m_form.releaseGroup = addGroup(layout, "releaseGroup", tr("Release type"));
    for (const ReleaseBox &box : releaseBoxes)
        m_form.releases.append(addBox(m_form.releaseGroup->layout(), box.name, tr(box.label)));
    m_form.disclosureGroup = addGroup(layout, "disclosureGroup", tr("Advanced exclusions"));
    for (const auto &[name, label] : disclosureBoxes)
        m_form.disclosures.append(addBox(m_form.disclosureGroup->layout(), name, tr(label)));
    // The expanding spacer takes up the spare height, so the groups stay together at the top.
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Set last, once the contents have their layout and children; the scroll area takes ownership
    // of the widget.
    m_form.scrollArea->setWidget(contents);
}

void ModFilterWidget::connectControls()
{
    connect(m_form.showAllVersions, &QCheckBox::stateChanged, this, &ModFilterWidget::onShowAllVersionsChanged);
    connect(m_form.versions, &QComboBox::currentIndexChanged, this, &ModFilterWidget::onVersionFilterChanged);
    // The handler reads the checked texts itself and ignores its index argument, so 0 is only a
    // filler.
    connect(m_form.versions, &CheckComboBox::checkedItemsChanged, this, [this] { onVersionFilterChanged(0); });
    connect(m_form.version, &QComboBox::currentTextChanged, this, &ModFilterWidget::onVersionFilterTextChanged);
    for (QCheckBox *box : std::as_const(m_form.loaders))
        connect(box, &QCheckBox::stateChanged, this, &ModFilterWidget::onLoadersFilterChanged);
    connect(m_form.showMoreButton, &QPushButton::clicked, this, &ModFilterWidget::onShowMoreClicked);
    if (m_extended) {
        connect(m_form.clientSide, &QCheckBox::stateChanged, this, &ModFilterWidget::onSideFilterChanged);
        connect(m_form.serverSide, &QCheckBox::stateChanged, this, &ModFilterWidget::onSideFilterChanged);
    } else {
        // The further loader boxes are out of the user's reach in this form, but they still exist:
        // prepareFilter can tick them and onLoadersFilterChanged counts them.
        m_form.showMoreButton->hide();
        m_form.extendedModLoadersWidget->hide();
    }
    connect(m_form.hideInstalled, &QCheckBox::stateChanged, this, &ModFilterWidget::onHideInstalledFilterChanged);
    connect(m_form.openSource, &QCheckBox::stateChanged, this, &ModFilterWidget::onOpenSourceFilterChanged);
    for (QCheckBox *box : std::as_const(m_form.releases))
        connect(box, &QCheckBox::stateChanged, this, &ModFilterWidget::onReleaseFilterChanged);
    for (QCheckBox *box : std::as_const(m_form.disclosures))
        connect(box, &QCheckBox::stateChanged, this, &ModFilterWidget::onDisclosureFilterChanged);
}

// Without waiting: the rows appear in the version controls when the list arrives, and the
// instance's game version is ticked then.
void ModFilterWidget::loadVersionList()
{
    Meta::Index *index = AppServices::metaIndexInUse();
    m_versionList = index ? index->versionList(QStringLiteral("net.minecraft")) : nullptr;
    if (!m_versionList) {
        // Without the metadata index there is nothing to load the list from.
        m_versionList = std::make_shared<Meta::VersionList>(QStringLiteral("net.minecraft"));
        // The proxy gets a bare pointer, so m_versionList has to hold on to the list for as long
        // as it is the source.
        m_versionProxy->setSourceModel(m_versionList.get());
        m_form.versions->setEnabled(false);
        m_form.showAllVersions->setEnabled(false);
        return;
    }
    m_versionProxy->setSourceModel(m_versionList.get());
    if (m_versionList->isReady())
        return;
    // Set before the call, so that a callback run straight away would still leave it false. While
    // it is true, tickGameVersion keeps the version signals on hold.
    m_versionListLoading = true;
    m_versionList->loadIfNeeded(this, [this] {
        m_versionListLoading = false;
        if (!m_versionList->isReady()) {
            m_form.versions->setEnabled(false);
            m_form.showAllVersions->setEnabled(false);
        }
        // This second tick finds the rows that were not there in prepareFilter. With the loading
        // flag now false it also ends the hold, even when the load failed, and later choices reach
        // the filter.
        if (!m_instanceGameVersion.isEmpty())
            tickGameVersion();
    });
}

// Takes the starting filter from the instance. Without one, the boxes stay unticked, no version is
// set, and the option about installed items is hidden because there is nothing to compare with.
void ModFilterWidget::prepareFilter()
{
    m_filter->openSource = false;
    if (!m_instance) {
        m_form.hideInstalled->hide();
        return;
    }
    m_filter->side = ModPlatform::SideSupport::UnknownSide;
    m_filter->hideInstalled = false;

    ModPlatform::ModLoaderTypes mask;
    SettingsObject *settings = m_instance->settingsObject();
    PackProfile *profile = m_instance->packProfile();
    // The instance's own override wins over the loaders of its profile. It is stored as the text
    // of a JSON array, such as ["fabric","quilt"], whose flags are joined; text that does not
    // parse gives an empty array, so no loader is ticked.
    if (settings && settings->value(QStringLiteral("OverrideModDownloadLoaders")).toBool()) {
        const QJsonArray names =
            QJsonDocument::fromJson(settings->value(QStringLiteral("ModDownloadLoaders")).toString().toUtf8()).array();
        for (const QJsonValue &name : names)
            mask |= ModPlatform::modLoaderFromName(name.toString());
    } else if (profile) {
        mask = profile->compatibleLoaderFlags().value_or(ModPlatform::ModLoaderTypes());
    }
    // The boxes are already connected, so each tick runs onLoadersFilterChanged with only the
    // boxes ticked so far. With two loaders in the mask, the filter first holds one and then both.
    for (int i = 0; i < int(std::size(loaderBoxes)); ++i) {
        if (mask & loaderBoxes[i].flag)
            m_form.loaders.at(i)->setChecked(true);
    }
    // Sets the full mask after those partial steps. A flag that had no box would stay in the
    // filter until the next click rebuilds the mask from the boxes.
    m_filter->loaders = mask;

    // An instance without a game version asks for none: an empty version would match nothing.
    m_instanceGameVersion = profile ? profile->versionOfComponent(QStringLiteral("net.minecraft")) : QString();
    if (m_instanceGameVersion.isEmpty())
        return;
    m_filter->versions.append(Version(m_instanceGameVersion));
    tickGameVersion();
}

// Shows the instance's version in the control without changing the filter. It runs once from
// prepareFilter and, if the list was still loading then, again when loading ends.
void ModFilterWidget::tickGameVersion()
{
    // What the controls announce meanwhile is no choice of the user: the filter already holds
    // the instance's version, also when no listed row has it.
    m_holdVersionFilter = true;
    if (m_extended) {
        m_form.versions->setCheckedItems({m_instanceGameVersion});
    } else {
        // Without a matching row findText gives -1, which clears the selection; the hold keeps the
        // resulting empty text out of the filter.
        m_form.version->setCurrentIndex(
            m_form.version->findText(m_instanceGameVersion, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    // The hold outlasts this call while the list is loading, because rows that arrive can also
    // make the control announce a change.
    m_holdVersionFilter = m_versionListLoading;
}

// The mark is set before the signal goes out, so a slot that calls changed() from filterChanged
// already reads true.
void ModFilterWidget::commit(bool changed)
{
    m_changed = changed;
    if (changed)
        emit filterChanged();
}

void ModFilterWidget::onVersionFilterChanged(int)
{
    if (m_holdVersionFilter)
        return;
    QStringList texts = m_form.versions->checkedTexts();
    // Sorting makes the comparison independent of the order of ticking: 1.20.1 then 1.19.2 gives
    // the same list as the reverse. The order is that of text, not of versions, so "1.20" comes
    // before "1.9".
    texts.sort(Qt::CaseSensitive);
    QList<Version> versions;
    for (const QString &text : std::as_const(texts))
        versions.append(Version(text));
    const bool changed = versions != m_filter->versions;
    m_filter->versions = versions;
    commit(changed);
}

void ModFilterWidget::onVersionFilterTextChanged(const QString &version)
{
    if (m_holdVersionFilter)
        return;
    m_filter->versions.clear();
    // The row marked "all" leaves the list empty, which matchesGameVersions takes as no limit. Any
    // other row puts its text in as the only version.
    if (m_form.version->currentData(Qt::UserRole).toString() != QLatin1String("all"))
        m_filter->versions.append(Version(version));
    commit(true);
}

// The mask is rebuilt from all the boxes rather than patched, so it cannot drift from what is
// ticked. With no box ticked it is empty.
void ModFilterWidget::onLoadersFilterChanged()
{
    ModPlatform::ModLoaderTypes mask;
    for (int i = 0; i < int(std::size(loaderBoxes)); ++i) {
        if (m_form.loaders.at(i)->isChecked())
            mask |= loaderBoxes[i].flag;
    }
    const bool changed = mask != m_filter->loaders;
    m_filter->loaders = mask;
    commit(changed);
}

void ModFilterWidget::onSideFilterChanged()
{
    const bool client = m_form.clientSide->isChecked();
    const bool server = m_form.serverSide->isChecked();
    using ModPlatform::SideSupport;
    // With only the client box ticked the first test fails and the second gives ClientSide. No
    // tick gives UnknownSide, the value prepareFilter starts an instance with.
    const SideSupport side = client && server ? SideSupport::Both
                             : client         ? SideSupport::ClientSide
                             : server         ? SideSupport::ServerSide
                                              : SideSupport::UnknownSide;
    const bool changed = side != m_filter->side;
    m_filter->side = side;
    commit(changed);
}

void ModFilterWidget::onHideInstalledFilterChanged()
{
    const bool checked = m_form.hideInstalled->isChecked();
    const bool changed = checked != m_filter->hideInstalled;
    m_filter->hideInstalled = checked;
    commit(changed);
}

// Changes which rows are on offer and does not commit anything itself; the filter follows only if
// a version control then announces a change.
void ModFilterWidget::onShowAllVersionsChanged()
{
    if (m_form.showAllVersions->isChecked()) {
        m_versionProxy->clearFilters();
        m_versionProxy->setSearch(QString());
    } else {
        m_versionProxy->setRoleFilter(BaseVersionList::TypeRole, releasesOnly());
    }
}

void ModFilterWidget::onOpenSourceFilterChanged()
{
    const bool checked = m_form.openSource->isChecked();
    const bool changed = checked != m_filter->openSource;
    m_filter->openSource = checked;
    commit(changed);
}

void ModFilterWidget::onReleaseFilterChanged()
{
    QList<ModPlatform::IndexedVersionType> releases;
    for (int i = 0; i < int(std::size(releaseBoxes)); ++i) {
        if (m_form.releases.at(i)->isChecked())
            releases.append(releaseBoxes[i].type);
    }
    // List comparison depends on order, which the fixed walk over the table makes the same each
    // time. No ticks give an empty list.
    const bool changed = releases != m_filter->releases;
    m_filter->releases = releases;
    commit(changed);
}

// Works one way: the button hides itself, so the further loaders stay open for the life of the
// form.
void ModFilterWidget::onShowMoreClicked()
{
    m_form.extendedModLoadersWidget->show();
    m_form.showMoreButton->hide();
}

void ModFilterWidget::onDisclosureFilterChanged()
{
    QList<ModPlatform::DisclosureType> disclosures;
    for (int i = 0; i < m_form.disclosures.size(); ++i) {
        // The values start at 1 and the boxes at 0, so the first box gives 1 and the fifteenth 15.
        // A row added or moved in disclosureBoxes without regard to its value would shift this
        // mapping.
        if (m_form.disclosures.at(i)->checkState() == Qt::Checked)
            disclosures.append(ModPlatform::DisclosureType(i + 1));
    }
    const bool changed = disclosures != m_filter->disclosures;
    m_filter->disclosures = disclosures;
    commit(changed);
}

void ModFilterWidget::setCategories(const QList<ModPlatform::Category> &categories)
{
    // The boxes of an earlier list go with their layout: a second list replaces the first.
    const auto oldBoxes = m_form.categoryGroup->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(oldBoxes);
    // The old layout has to go first, because a widget that already has a layout does not accept
    // another. On the first call there is none, and deleting null does nothing.
    delete m_form.categoryGroup->layout();
    auto *layout = new QVBoxLayout(m_form.categoryGroup);
    for (const ModPlatform::Category &category : categories) {
        QString label = category.name;
        // A single "&" would mark a shortcut and vanish from the label, so it is doubled to be
        // drawn as one. Capitals come from the font alone: "game-mechanics" shows as "Game
        // Mechanics" while the text stays in small letters.
        label.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('&'), QLatin1String("&&"));
        auto *box = new QCheckBox(label);
        QFont font = box->font();
        font.setCapitalization(QFont::Capitalize);
        box->setFont(font);
        layout->addWidget(box);
        // The id is captured by value, since the category reference does not outlive the loop. The
        // toggled signal comes only when the state flips, so one box adds its id once and takes it
        // out once, and each time counts as a change.
        connect(box, &QCheckBox::toggled, this, [this, id = category.id](bool checked) {
            if (checked)
                m_filter->categoryIds.append(id);
            else
                m_filter->categoryIds.removeOne(id);
            commit(true);
        });
    }
}
