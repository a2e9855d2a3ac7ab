/*
 * Builds the launcher settings form in code, fills it from the global settings and the updater,
 * and hands changed values back on apply. Widgets get object names, and static tables pair those
 * names with setting keys, so loading, saving, translating and slot connection find most controls
 * by name. currentValues() turns the controls into key and value pairs; loadSettings() records
 * them in m_edits as the baseline, and apply() sends them through m_edits again. The updater's two
 * preferences bypass that path and go through SettingsPagesHost. The browse and add slots change
 * only the controls; nothing is stored until apply().
 */
#include "ui/pages/global/launcher/LauncherPage.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "core/text/Json.h"
#include "ui/pages/global/SettingsForm.h"
#include "ui/pages/global/SettingsPagesHost.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using SettingsForm::named;

namespace {

// Ties a check box to a boolean setting. The box name must match the one given in the build
// functions: the lookups in loadSettings() and currentValues() use the found widget without
// testing for null.
struct LauncherPageCheckRow {
    const char *box;
    const char *key;
    bool inverted; // the box is checked when the setting is false
};

// In the order apply writes them.
const QList<LauncherPageCheckRow> launcherPageCheckRows{
    {"preferMenuBarCheckBox", "MenuBarInsteadOfToolBar", false},
    {"checkStopLogging", "ConsoleOverflowStop", false},
    {"downloadsDirWatchRecursiveCheckBox", "DownloadsDirWatchRecursive", false},
    {"downloadsDirMoveCheckBox", "MoveModsFromDownloadsDir", false},
    {"editInstanceOnDoubleClick", "EditInstanceOnDoubleClick", false},
    {"metadataEnableBtn", "ModMetadataDisabled", true},
    {"dependenciesEnableBtn", "ModDependenciesDisabled", true},
    {"showModIncompatCheckBox", "ShowModIncompat", false},
    {"modpackUpdatePromptBtn", "SkipModpackUpdatePrompt", true},
    {"downloadGameFilesBtn", "DownloadGameFilesDuringInstanceCreation", false},
};

// Ties a spin box to an integer setting, under the same naming rule as the check rows. The range
// lives with the widget, not here.
struct LauncherPageSpinRow {
    const char *box;
    const char *key;
};

// The first four boxes are built in the tasks box and the last in the console box. A new row needs
// a named spin box there as well, with its range set before loadSettings() runs.
const QList<LauncherPageSpinRow> launcherPageSpinRows{
    {"numberOfConcurrentTasksSpinBox", "NumberOfConcurrentTasks"},
    {"numberOfConcurrentDownloadsSpinBox", "NumberOfConcurrentDownloads"},
    {"numberOfManualRetriesSpinBox", "NumberOfManualRetries"},
    {"timeoutSecondsSpinBox", "RequestTimeout"},
    {"lineLimitSpinBox", "ConsoleMaxLines"},
};

// One folder setting as a grid row: label, path edit and browse button. The button name also
// decides which slot is connected, since "instDirBrowseBtn" is served by
// on_instDirBrowseBtn_clicked(); a new row therefore needs a slot of that form and a label text in
// retranslate().
struct LauncherPageFolderRow {
    const char *label;
    const char *edit;
    const char *button;
    const char *key;
};

// In the order of the form.
const QList<LauncherPageFolderRow> launcherPageFolderRows{
    {"labelInstDir", "instDirTextBox", "instDirBrowseBtn", "InstanceDir"},
    {"labelIconsDir", "iconsDirTextBox", "iconsDirBrowseBtn", "IconsDir"},
    {"labelModsDir", "modsDirTextBox", "modsDirBrowseBtn", "CentralModsDir"},
    {"labelJavaDir", "javaDirTextBox", "javaDirBrowseBtn", "JavaDir"},
    {"labelSkinsDir", "skinsDirTextBox", "skinsDirBrowseBtn", "SkinsDir"},
    {"labelDownloadsDir", "downloadsDirTextBox", "downloadsDirBrowseBtn", "DownloadsDir"},
};

// The position in each of these two lists is the id of the matching radio button, so the order
// here must stay the order in which buildUserInterfaceBox() adds the buttons. "Playtime" at
// position 2, for example, is m_sortByPlaytimeBtn.
const QStringList launcherPageSortModes{QStringLiteral("Name"), QStringLiteral("LastLaunch"), QStringLiteral("Playtime")};
const QStringList launcherPageRenamingModes{QStringLiteral("AskEverytime"), QStringLiteral("PhysicalDir"),
                                QStringLiteral("MetadataOnly")};
const QString launcherPageReleaseTypesKey = QStringLiteral("ModUpdateReleaseTypes");
constexpr int launcherPageSecondsPerHour = 3600;

// Maps the stored JSON list to the row of the channel combo box. ["release"] gives 1, and release
// with beta, in either order and any letter case, gives 2. Everything else gives 0, the row for
// all channels: an empty list, ["beta"] alone, or all three types.
int launcherPageReleaseChannelIndex(const QString &stored)
{
    const QStringList types = Json::parseStringList(stored);
    // The size is tested together with the content, so that a longer list containing "release"
    // isn't taken for the release-only choice.
    if (types.size() == 1 && types.contains(QStringLiteral("release"), Qt::CaseInsensitive))
        return 1;
    if (types.size() == 2 && types.contains(QStringLiteral("release"), Qt::CaseInsensitive) &&
        types.contains(QStringLiteral("beta"), Qt::CaseInsensitive))
        return 2;
    return 0;
}

} // namespace

// The order of the steps matters: texts, slots and values are all attached to widgets found by
// name, so the form has to exist first. Without application services m_edits is given a null
// settings object.
LauncherPage::LauncherPage()
    : m_edits(AppServices::instance() ? AppServices::instance()->globalSettings() : nullptr),
      m_prompts(SettingsPrompts::desktop())
{
    buildForm();
    retranslate();
    // Connects the on_<name>_clicked slots to the children with those object names. It sees only
    // children that exist at this moment, so a widget created later would need its own connect.
    QMetaObject::connectSlotsByName(this);
    loadSettings();
    // m_hasUpdater is settled by loadSettings(), so this has to follow it. The box is built in
    // either case and merely hidden, which lets retranslate() use its widgets without a check.
    m_updateSettingsBox->setVisible(m_hasUpdater);
}

// Adds the group boxes from top to bottom. The closing stretch takes up spare height, so the boxes
// keep together at the top of a tall window.
void LauncherPage::buildForm()
{
    setObjectName(QStringLiteral("LauncherPage"));
    resize(768, 796);
    QVBoxLayout *layout = SettingsForm::scrollingContents(this);
    layout->setObjectName(QStringLiteral("verticalLayout_8"));
    buildUserInterfaceBox(layout);
    buildUpdaterBox(layout);
    buildFoldersBoxes(layout);
    buildModsBox(layout);
    buildLimitBoxes(layout);
    layout->addStretch();
}

// Builds the sorting and renaming choices and two check boxes. The check boxes have no member of
// their own; launcherPageCheckRows reaches them by name.
void LauncherPage::buildUserInterfaceBox(QVBoxLayout *layout)
{
    m_userInterfaceBox = named<QGroupBox>(this, "userInterfaceBox");
    auto *box = new QVBoxLayout(m_userInterfaceBox);
    m_sortingLabel = named<QLabel>(m_userInterfaceBox, "instanceSortingLabel");
    box->addWidget(m_sortingLabel);
    // All six radio buttons share one parent, and Qt makes such siblings exclusive among
    // themselves. The two button groups split them, so that choosing a sort mode doesn't clear the
    // renaming choice.
    m_sortingModeGroup = new QButtonGroup(this);
    m_sortingModeGroup->setObjectName(QStringLiteral("sortingModeGroup"));
    m_sortByNameBtn = named<QRadioButton>(m_userInterfaceBox, "sortByNameBtn");
    m_sortLastLaunchedBtn = named<QRadioButton>(m_userInterfaceBox, "sortLastLaunchedBtn");
    m_sortByPlaytimeBtn = named<QRadioButton>(m_userInterfaceBox, "sortByPlaytimeBtn");
    // The ids count from 0 in the order of launcherPageSortModes; loadSettings() and
    // currentValues() use them as indexes into that list.
    int id = 0;
    for (QRadioButton *button : {m_sortByNameBtn, m_sortLastLaunchedBtn, m_sortByPlaytimeBtn}) {
        m_sortingModeGroup->addButton(button, id++);
        box->addWidget(button);
    }
    box->addSpacerItem(SettingsForm::gap());
    m_renamingLabel = named<QLabel>(m_userInterfaceBox, "renamingBehaviorLabel");
    box->addWidget(m_renamingLabel);
    m_renamingBehaviorGroup = new QButtonGroup(this);
    m_renamingBehaviorGroup->setObjectName(QStringLiteral("renamingBehaviorGroup"));
    m_askToRenameDirBtn = named<QRadioButton>(m_userInterfaceBox, "askToRenameDirBtn");
    m_alwaysRenameDirBtn = named<QRadioButton>(m_userInterfaceBox, "alwaysRenameDirBtn");
    m_neverRenameDirBtn = named<QRadioButton>(m_userInterfaceBox, "neverRenameDirBtn");
    // Counting starts again at 0, because these ids index launcherPageRenamingModes and need to be
    // unique only inside their own group.
    id = 0;
    for (QRadioButton *button : {m_askToRenameDirBtn, m_alwaysRenameDirBtn, m_neverRenameDirBtn}) {
        m_renamingBehaviorGroup->addButton(button, id++);
        box->addWidget(button);
    }
    box->addSpacerItem(SettingsForm::gap());
    box->addWidget(named<WrappingCheckBox>(m_userInterfaceBox, "preferMenuBarCheckBox"));
    box->addWidget(named<WrappingCheckBox>(m_userInterfaceBox, "editInstanceOnDoubleClick"));
    layout->addWidget(m_userInterfaceBox);
}

void LauncherPage::buildUpdaterBox(QVBoxLayout *layout)
{
    m_updateSettingsBox = named<QGroupBox>(this, "updateSettingsBox");
    auto *grid = new QGridLayout(m_updateSettingsBox);
    m_autoUpdateCheckBox = named<WrappingCheckBox>(m_updateSettingsBox, "autoUpdateCheckBox");
    grid->addWidget(m_autoUpdateCheckBox, 0, 0);
    auto *row = new QHBoxLayout;
    m_updateIntervalLabel = named<QLabel>(m_updateSettingsBox, "updateIntervalLabel");
    row->addWidget(m_updateIntervalLabel);
    m_updateIntervalSpinBox = named<QSpinBox>(m_updateSettingsBox, "updateIntervalSpinBox");
    // Hours, from 0 to one week (7 x 24 = 168). The minimum of 0 is also what brings up the
    // special "On Launch" text set in retranslate(), so moving the minimum would move that text to
    // another value.
    m_updateIntervalSpinBox->setRange(0, 168);
    row->addWidget(m_updateIntervalSpinBox);
    row->addStretch();
    grid->addLayout(row, 1, 0);
    layout->addWidget(m_updateSettingsBox);
}

// Builds the table of single folders from launcherPageFolderRows, then the separate list of
// additional instance folders with its two buttons.
void LauncherPage::buildFoldersBoxes(QVBoxLayout *layout)
{
    m_foldersBox = named<QGroupBox>(this, "foldersBox");
    auto *grid = new QGridLayout(m_foldersBox);
    int row = 0;
    for (const LauncherPageFolderRow &folder : launcherPageFolderRows) {
        auto *label = named<QLabel>(m_foldersBox, folder.label);
        auto *edit = named<QLineEdit>(m_foldersBox, folder.edit);
        // The buddy makes the mnemonic in the label, such as the "n" of "I&nstances:", move the
        // focus to the edit.
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(named<QPushButton>(m_foldersBox, folder.button), row, 2);
        ++row;
    }
    layout->addWidget(m_foldersBox);

    m_additionalInstDirsGroupBox = named<QGroupBox>(this, "additionalInstDirsGroupBox");
    auto *additional = new QVBoxLayout(m_additionalInstDirsGroupBox);
    m_additionalInstDirsList = named<QListWidget>(m_additionalInstDirsGroupBox, "additionalInstDirsList");
    // Lets several entries be selected with Shift or Ctrl, so that one press of the remove button
    // can take them all out.
    m_additionalInstDirsList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    additional->addWidget(m_additionalInstDirsList);
    auto *buttons = new QHBoxLayout;
    m_addInstDirBtn = named<QPushButton>(m_additionalInstDirsGroupBox, "addInstDirBtn");
    m_removeInstDirBtn = named<QPushButton>(m_additionalInstDirsGroupBox, "removeInstDirBtn");
    buttons->addWidget(m_addInstDirBtn);
    buttons->addWidget(m_removeInstDirBtn);
    buttons->addStretch();
    additional->addLayout(buttons);
    layout->addWidget(m_additionalInstDirsGroupBox);
}

// Builds the mod options and the small instance creation box below them. The metadata warning sits
// right under the box it belongs to and is shown or hidden by on_metadataEnableBtn_clicked().
void LauncherPage::buildModsBox(QVBoxLayout *layout)
{
    m_modsBox = named<QGroupBox>(this, "modsBox");
    auto *box = new QVBoxLayout(m_modsBox);
    box->addWidget(named<WrappingCheckBox>(m_modsBox, "downloadsDirWatchRecursiveCheckBox"));
    box->addWidget(named<WrappingCheckBox>(m_modsBox, "downloadsDirMoveCheckBox"));
    box->addWidget(named<WrappingCheckBox>(m_modsBox, "metadataEnableBtn"));
    m_metadataWarningLabel = named<QLabel>(m_modsBox, "metadataWarningLabel");
    m_metadataWarningLabel->setWordWrap(true);
    m_metadataWarningLabel->setTextFormat(Qt::RichText);
    box->addWidget(m_metadataWarningLabel);
    box->addWidget(named<WrappingCheckBox>(m_modsBox, "dependenciesEnableBtn"));
    box->addWidget(named<WrappingCheckBox>(m_modsBox, "showModIncompatCheckBox"));
    box->addWidget(named<WrappingCheckBox>(m_modsBox, "modpackUpdatePromptBtn"));
    auto *channel = new QHBoxLayout;
    m_modUpdateChannelLabel = named<QLabel>(m_modsBox, "modUpdateChannelLabel");
    m_modUpdateChannelComboBox = named<QComboBox>(m_modsBox, "modUpdateChannelComboBox");
    // Three blank rows are created here because retranslate() only renames rows with
    // setItemText(), which has no effect on a row that doesn't exist. The row count must match the
    // channel texts in currentValues().
    m_modUpdateChannelComboBox->addItems({QString(), QString(), QString()});
    channel->addWidget(m_modUpdateChannelLabel);
    channel->addWidget(m_modUpdateChannelComboBox);
    channel->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    box->addLayout(channel);
    layout->addWidget(m_modsBox);

    m_instanceBox = named<QGroupBox>(this, "instanceBox");
    auto *instance = new QVBoxLayout(m_instanceBox);
    instance->addWidget(named<WrappingCheckBox>(m_instanceBox, "downloadGameFilesBtn"));
    layout->addWidget(m_instanceBox);
}

// Builds the console box and the tasks box. The ranges set here are also the limits for stored
// values, since a spin box pulls whatever it is given into its range.
void LauncherPage::buildLimitBoxes(QVBoxLayout *layout)
{
    m_consoleBox = named<QGroupBox>(this, "groupBox_2");
    auto *form = new QFormLayout(m_consoleBox);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_lineLimitLabel = named<QLabel>(m_consoleBox, "lineLimitLabel");
    auto *lineLimit = named<QSpinBox>(m_consoleBox, "lineLimitSpinBox");
    // The range has to come before the value: a new spin box goes from 0 to 99 and would cut
    // 100000 down to 99.
    lineLimit->setRange(10000, 1000000);
    lineLimit->setSingleStep(10000);
    lineLimit->setValue(100000);
    m_lineLimitLabel->setBuddy(lineLimit);
    form->addRow(m_lineLimitLabel, lineLimit);
    form->addRow(named<WrappingCheckBox>(m_consoleBox, "checkStopLogging"));
    layout->addWidget(m_consoleBox);

    m_tasksBox = named<QGroupBox>(this, "tasksBox");
    auto *grid = new QGridLayout(m_tasksBox);
    const QList<QPair<const char *, const char *>> rows{
        {"numberOfConcurrentTasksLabel", "numberOfConcurrentTasksSpinBox"},
        {"numberOfConcurrentDownloadsLabel", "numberOfConcurrentDownloadsSpinBox"},
        {"numberOfManualRetriesLabel", "numberOfManualRetriesSpinBox"},
        {"timeoutSecondsLabel", "timeoutSecondsSpinBox"},
    };
    // Minimum and maximum for each entry of rows, matched by position, so the two lists must be
    // kept the same length and order. Retries and timeout may be 0; the two concurrency limits
    // start at 1.
    const QList<QPair<int, int>> ranges{{1, 99}, {1, 99}, {0, 99}, {0, 99}};
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(named<QLabel>(m_tasksBox, rows[row].first), row, 0);
        auto *spin = named<QSpinBox>(m_tasksBox, rows[row].second);
        spin->setMinimumWidth(60);
        spin->setRange(ranges[row].first, ranges[row].second);
        grid->addWidget(spin, row, 1);
    }
    // An expanding third column absorbs the spare width, so the spin boxes stay next to their
    // labels.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    layout->addWidget(m_tasksBox);
}

// Sets all visible texts in the current language. It can run again after a language change because
// it touches only texts and tooltips, leaving checked states, numbers and the selected channel as
// they are.
void LauncherPage::retranslate()
{
    // One widget name with its source text and an optional tooltip; a null toolTip means there is
    // none to set.
    struct Text {
        const char *widget;
        const char *text;
        const char *toolTip;
    };
    // QT_TR_NOOP only marks a string for translation and leaves it in the source language. The
    // table can therefore be static, while the tr() calls in the loop look up the language anew on
    // each run.
    static const QList<Text> texts{
        {"sortByNameBtn", QT_TR_NOOP("By &name"), nullptr},
        {"sortLastLaunchedBtn", QT_TR_NOOP("&By last launched"), nullptr},
        {"sortByPlaytimeBtn", QT_TR_NOOP("By total time &played"), nullptr},
        {"askToRenameDirBtn", QT_TR_NOOP("Ask what to do"), nullptr},
        {"alwaysRenameDirBtn", QT_TR_NOOP("Always rename the folder"), nullptr},
        {"neverRenameDirBtn", QT_TR_NOOP("Never rename the folder"), nullptr},
        {"preferMenuBarCheckBox", QT_TR_NOOP("&Replace toolbar with menubar"),
         QT_TR_NOOP("The menubar is more friendly for keyboard-driven interaction.")},
        {"editInstanceOnDoubleClick", QT_TR_NOOP("&Open Edit window on instance double-click"),
         QT_TR_NOOP("Opens the edit instance window on double-clicking an instance instead of running the instance.")},
        {"autoUpdateCheckBox", QT_TR_NOOP("Check for updates automatically"), nullptr},
        {"updateIntervalLabel", QT_TR_NOOP("How Often?"), nullptr},
        {"labelInstDir", QT_TR_NOOP("I&nstances:"), nullptr},
        {"labelIconsDir", QT_TR_NOOP("Instance &Icons:"), nullptr},
        {"labelModsDir", QT_TR_NOOP("&Mods (Quick Access):"), nullptr},
        {"labelJavaDir", QT_TR_NOOP("&Auto Downloaded Java:"), nullptr},
        {"labelSkinsDir", QT_TR_NOOP("&Skins:"), nullptr},
        {"labelDownloadsDir", QT_TR_NOOP("&Downloads:"), nullptr},
        {"addInstDirBtn", QT_TR_NOOP("Add"), nullptr},
        {"removeInstDirBtn", QT_TR_NOOP("Remove"), nullptr},
        {"downloadsDirWatchRecursiveCheckBox", QT_TR_NOOP("Check &subfolders for blocked mods"),
         QT_TR_NOOP("When enabled, in addition to the downloads folder, its sub folders will also be searched when "
                    "looking for resources (e.g. when looking for blocked mods on CurseForge).")},
        {"downloadsDirMoveCheckBox", QT_TR_NOOP("Move blocked mods instead of copying them"),
         QT_TR_NOOP("When enabled, it will move blocked resources instead of copying them.")},
        {"metadataEnableBtn", QT_TR_NOOP("Keep track of mod metadata"),
         QT_TR_NOOP("Store version information provided by mod providers (like Modrinth or CurseForge) for mods.")},
        {"metadataWarningLabel",
         QT_TR_NOOP("<html><head/><body><p><span style=\" font-weight:600; color:#f5c211;\">Warning</span><span "
                    "style=\" color:#f5c211;\">: Disabling mod metadata may also disable some QoL features, such as "
                    "mod updating!</span></p></body></html>"),
         nullptr},
        {"dependenciesEnableBtn", QT_TR_NOOP("Install dependencies automatically"),
         QT_TR_NOOP("Automatically detect, install, and update mod dependencies.")},
        {"showModIncompatCheckBox", QT_TR_NOOP("Detect and show mod incompatibilities (experimental)"),
         QT_TR_NOOP("Currently this just shows mods which are not marked as compatible with the current Minecraft "
                    "version.")},
        {"modpackUpdatePromptBtn", QT_TR_NOOP("Suggest to update an existing instance during modpack installation"),
         QT_TR_NOOP("When creating a new modpack instance, suggest updating an existing instance instead.")},
        {"modUpdateChannelLabel", QT_TR_NOOP("Mod Update Channel:"),
         QT_TR_NOOP("Select the preferred release channel when checking for mod updates.")},
        {"downloadGameFilesBtn", QT_TR_NOOP("Download game files during instance creation"),
         QT_TR_NOOP("Downloads required game files while creating the instance. Disable this to skip the initial "
                    "download and fetch files when the instance is launched instead.")},
        {"lineLimitLabel", QT_TR_NOOP("Log History &Limit:"), nullptr},
        {"checkStopLogging", QT_TR_NOOP("&Stop logging when log overflows"), nullptr},
        {"numberOfConcurrentTasksLabel", QT_TR_NOOP("Concurrent Task Limit:"), nullptr},
        {"numberOfConcurrentDownloadsLabel", QT_TR_NOOP("Concurrent Download Limit:"), nullptr},
        {"numberOfManualRetriesLabel", QT_TR_NOOP("Retry Limit:"), nullptr},
        {"timeoutSecondsLabel", QT_TR_NOOP("HTTP Timeout:"), QT_TR_NOOP("Seconds to wait until the requests are terminated")},
    };
    // Check boxes, radio buttons and push buttons all go through QAbstractButton, the rest of the
    // table through QLabel. Each name in the table must belong to a widget made by the build
    // functions.
    for (const Text &entry : texts) {
        auto *widget = findChild<QWidget *>(QLatin1String(entry.widget));
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(tr(entry.text));
        else if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(tr(entry.text));
        if (entry.toolTip)
            widget->setToolTip(tr(entry.toolTip));
    }
    // Kept out of the table because the program's display name has to be inserted after
    // translation.
    findChild<QLabel *>(QStringLiteral("labelJavaDir"))
        ->setToolTip(tr("Folder where %1 stores automatically downloaded Java versions. Do NOT set this to "
                        "your system Java installation.")
                         .arg(BuildInfo::current().displayName));
    for (const LauncherPageFolderRow &folder : launcherPageFolderRows)
        findChild<QPushButton *>(QLatin1String(folder.button))->setText(tr("Browse"));
    // Copies the label's tooltip, so it must come after the loop that translates it.
    m_modUpdateChannelComboBox->setToolTip(m_modUpdateChannelLabel->toolTip());
    // The rows have a fixed meaning: 0, 1 and 2 are the results of
    // launcherPageReleaseChannelIndex() and the indexes of the stored texts in currentValues().
    // Reordering one means reordering all three.
    m_modUpdateChannelComboBox->setItemText(0, tr("All (Release, Beta, Alpha)"));
    m_modUpdateChannelComboBox->setItemText(1, tr("Release only"));
    m_modUpdateChannelComboBox->setItemText(2, tr("Release and Beta"));

    m_userInterfaceBox->setTitle(tr("User Interface"));
    m_sortingLabel->setText(tr("Instance Sorting"));
    m_renamingLabel->setText(tr("Instance Renaming"));
    m_updateSettingsBox->setTitle(tr("Updater"));
    m_updateIntervalSpinBox->setPrefix(tr("Every "));
    m_updateIntervalSpinBox->setSuffix(tr(" hours"));
    // Replaces the whole display at the minimum, prefix and suffix included: 0 reads "On Launch"
    // and not "Every 0 hours".
    m_updateIntervalSpinBox->setSpecialValueText(tr("On Launch"));
    m_updateIntervalSpinBox->setToolTip(tr("Set to 0 to only check on launch"));
    m_foldersBox->setTitle(tr("Folders"));
    m_additionalInstDirsGroupBox->setTitle(tr("Additional Instance Folders"));
    m_modsBox->setTitle(tr("Mods and Modpacks"));
    m_instanceBox->setTitle(tr("Instance Creation"));
    m_consoleBox->setTitle(tr("Console"));
    findChild<QSpinBox *>(QStringLiteral("lineLimitSpinBox"))->setSuffix(tr(" lines"));
    findChild<QSpinBox *>(QStringLiteral("timeoutSecondsSpinBox"))->setSuffix(tr("s"));
    m_tasksBox->setTitle(tr("Tasks"));
}

// Fills the controls from the settings and the updater, then takes the baseline for apply(). The
// baseline must come last, once every control has its value.
void LauncherPage::loadSettings()
{
    const QString sortMode = m_edits.value(QStringLiteral("InstSortMode")).toString();
    // An unknown or empty mode gives -1, which is raised to 0, so the page falls back to sorting
    // by name.
    const int sortId = int(launcherPageSortModes.indexOf(sortMode));
    m_sortingModeGroup->button(std::max(sortId, 0))->setChecked(true);
    // Unlike the sort mode, an unknown renaming mode selects no button here. On a fresh page
    // checkedId() then stays -1, and currentValues() leaves the key out until the user picks one.
    const int renamingId = int(launcherPageRenamingModes.indexOf(m_edits.value(QStringLiteral("InstRenamingMode")).toString()));
    if (renamingId >= 0)
        m_renamingBehaviorGroup->button(renamingId)->setChecked(true);

    // With no updater preferences the flag isn't set: the constructor hides the box and apply()
    // skips the updater.
    if (const auto updater = SettingsPagesHost::current().updaterPreferences()) {
        m_hasUpdater = true;
        m_autoUpdateCheckBox->setChecked(updater->autoCheck);
        // Seconds become whole hours with the remainder dropped, so 5400 seconds show as 1; the
        // spin box also caps anything above 168.
        m_updateIntervalSpinBox->setValue(int(updater->intervalSeconds / launcherPageSecondsPerHour));
        // Both baselines are read back from the controls and not from the updater, so rounding or
        // capping doesn't look like a change made by the user.
        m_loadedAutoCheck = m_autoUpdateCheckBox->isChecked();
        m_loadedIntervalHours = m_updateIntervalSpinBox->value();
    }

    for (const LauncherPageFolderRow &folder : launcherPageFolderRows)
        findChild<QLineEdit *>(QLatin1String(folder.edit))->setText(m_edits.value(QLatin1String(folder.key)).toString());
    // Cleared first, so loading again doesn't list the folders twice.
    m_additionalInstDirsList->clear();
    m_additionalInstDirsList->addItems(m_edits.value(QStringLiteral("AdditionalInstanceDirs")).toStringList());

    for (const LauncherPageCheckRow &row : launcherPageCheckRows) {
        const bool value = m_edits.value(QLatin1String(row.key)).toBool();
        // For an inverted row the setting says "disabled" while the box says "enabled":
        // ModMetadataDisabled = true leaves metadataEnableBtn unchecked. currentValues() turns it
        // back the same way.
        findChild<QCheckBox *>(QLatin1String(row.box))->setChecked(row.inverted ? !value : value);
    }
    m_modUpdateChannelComboBox->setCurrentIndex(launcherPageReleaseChannelIndex(m_edits.value(launcherPageReleaseTypesKey).toString()));
    // A stored number outside the box's range is changed on display: a RequestTimeout of 120 shows
    // as 99.
    for (const LauncherPageSpinRow &row : launcherPageSpinRows)
        findChild<QSpinBox *>(QLatin1String(row.box))->setValue(m_edits.value(QLatin1String(row.key)).toInt());

    // Called by hand because setChecked() doesn't emit clicked(), so the connected slot hasn't run
    // and the warning could disagree with the box.
    on_metadataEnableBtn_clicked();
    // Records what the controls now show and not the raw stored values. With a stored
    // ConsoleMaxLines of 5000 the box shows 10000, and 10000 becomes the baseline, the same value
    // apply() will read if the user leaves it alone.
    for (const auto &[key, value] : currentValues())
        m_edits.loaded(key, value);
}

// Reads each setting handled through m_edits off its control. Loading and applying both use this
// one function, so the two sets of values have the same types and spelling and can be compared.
// The updater's preferences aren't included.
QList<QPair<QString, QVariant>> LauncherPage::currentValues() const
{
    QList<QPair<QString, QVariant>> values;
    for (const LauncherPageSpinRow &row : launcherPageSpinRows)
        values.append({QLatin1String(row.key), findChild<QSpinBox *>(QLatin1String(row.box))->value()});
    for (const LauncherPageFolderRow &folder : launcherPageFolderRows)
        values.append({QLatin1String(folder.key), findChild<QLineEdit *>(QLatin1String(folder.edit))->text()});
    // Rebuilt in display order, so the stored list keeps the order in which the entries appear.
    QStringList additional;
    for (int row = 0; row < m_additionalInstDirsList->count(); ++row)
        additional.append(m_additionalInstDirsList->item(row)->text());
    values.append({QStringLiteral("AdditionalInstanceDirs"), additional});
    for (const LauncherPageCheckRow &row : launcherPageCheckRows) {
        const bool checked = findChild<QCheckBox *>(QLatin1String(row.box))->isChecked();
        values.append({QLatin1String(row.key), row.inverted ? !checked : checked});
    }
    // The second argument covers an id outside the list, such as -1 when no button is checked, and
    // yields "Name".
    values.append({QStringLiteral("InstSortMode"), launcherPageSortModes.value(m_sortingModeGroup->checkedId(), launcherPageSortModes[0])});
    // Skipped when no button is checked, so that a mode this page doesn't know isn't replaced by a
    // guess.
    if (const int renamingId = m_renamingBehaviorGroup->checkedId(); renamingId >= 0)
        values.append({QStringLiteral("InstRenamingMode"), launcherPageRenamingModes.value(renamingId)});
    // The JSON texts for the three combo rows, the reverse of launcherPageReleaseChannelIndex().
    // Row 0 stores an empty list to stand for all channels, and a missing selection falls back to
    // it.
    static const QStringList channelTexts{QStringLiteral("[]"), QStringLiteral("[\"release\"]"),
                                          QStringLiteral("[\"release\", \"beta\"]")};
    values.append({launcherPageReleaseTypesKey, channelTexts.value(m_modUpdateChannelComboBox->currentIndex(), channelTexts[0])});
    return values;
}

// Sends the updater's preferences first, each only if it differs from its baseline, and then
// passes the remaining values to m_edits. It has no failing path and returns true throughout.
bool LauncherPage::apply()
{
    if (m_hasUpdater) {
        SettingsPagesHost &host = SettingsPagesHost::current();
        if (m_autoUpdateCheckBox->isChecked() != m_loadedAutoCheck) {
            // The baseline moves along with the change, so applying twice without touching the box
            // calls the host once.
            m_loadedAutoCheck = m_autoUpdateCheckBox->isChecked();
            host.setUpdaterAutoCheck(m_loadedAutoCheck);
        }
        // An interval of one and a half hours shows as one: unless the user changes it, it
        // stays as the updater has it.
        if (m_updateIntervalSpinBox->value() != m_loadedIntervalHours) {
            m_loadedIntervalHours = m_updateIntervalSpinBox->value();
            // Back to seconds for the updater: 2 hours become 7200.
            host.setUpdaterCheckInterval(double(m_loadedIntervalHours) * launcherPageSecondsPerHour);
        }
    }
    for (const auto &[key, value] : currentValues())
        m_edits.apply(key, value);
    return true;
}

// Returns whether the path may be used as an instance folder. A path without '!' passes without a
// question; otherwise only Ok lets it through, and closing or cancelling the box counts as a
// refusal.
bool LauncherPage::confirmInstanceFolderPath(const QString &path)
{
    if (!FS::pathHasBang(QDir(path)))
        return true;
    SettingsPrompts::Box box;
    box.text = tr("You're trying to specify an instance folder which's path contains at least one '!'. Java is known "
                  "to cause problems if that is the case, your instances (probably) won't start!");
    box.informativeText = tr("Do you really want to use this path? Selecting \"No\" will close this and not alter "
                             "your instance path.");
    box.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    return m_prompts.ask(this, box) == QMessageBox::Ok;
}

// Shared by the browse slots. The dialog opens at the folder now in the edit; an empty choice, a
// path that isn't an existing folder or a refused warning leaves the edit as it was. editName must
// name an existing line edit.
void LauncherPage::browseFolder(const char *editName, const QString &caption, bool instanceFolder)
{
    auto *edit = findChild<QLineEdit *>(QLatin1String(editName));
    const QString chosen = m_prompts.chooseFolder(this, caption, edit->text());
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir())
        return;
    // Converted before it is checked and shown, so the edit holds the same form of path that
    // on_addInstDirBtn_clicked() compares with.
    const QString path = FS::relativeToCurrent(chosen);
    if (instanceFolder && !confirmInstanceFolderPath(path))
        return;
    edit->setText(path);
}

// Informs only; the answer of the box is ignored, and the callers return without adding anything.
void LauncherPage::warnDuplicate(const QString &text)
{
    SettingsPrompts::Box box;
    box.icon = QMessageBox::Warning;
    box.title = tr("Duplicate directory");
    box.text = text;
    m_prompts.ask(this, box);
}

// The one browse slot that passes true, since the '!' check concerns folders instances are started
// from.
void LauncherPage::on_instDirBrowseBtn_clicked()
{
    browseFolder("instDirTextBox", tr("Instance Folder"), true);
}

// Adds a folder to the additional list after checking that it exists, isn't the primary folder and
// isn't listed yet.
void LauncherPage::on_addInstDirBtn_clicked()
{
    const QString chosen = m_prompts.chooseFolder(this, tr("Additional Instance Folder"), QString());
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir())
        return;
    const QString path = FS::relativeToCurrent(chosen);
    // The primary folder is taken from the edit, so a change not yet applied already counts. It
    // goes through the same conversion as the chosen path, because an absolute and a relative
    // spelling of one folder would otherwise compare as different.
    const QString primary = FS::relativeToCurrent(findChild<QLineEdit *>(QStringLiteral("instDirTextBox"))->text());
    if (path == primary) {
        warnDuplicate(tr("This is already your primary instance directory."));
        return;
    }
    for (int row = 0; row < m_additionalInstDirsList->count(); ++row) {
        // Letter case is ignored here, so "Games/Packs" is refused when "games/packs" is listed.
        if (m_additionalInstDirsList->item(row)->text().compare(path, Qt::CaseInsensitive) == 0) {
            warnDuplicate(tr("This directory has already been added."));
            return;
        }
    }
    // Asked last, so the user isn't questioned about a path that would be turned down as a
    // duplicate anyway.
    if (confirmInstanceFolderPath(path))
        m_additionalInstDirsList->addItem(path);
}

void LauncherPage::on_removeInstDirBtn_clicked()
{
    // Deleting a QListWidgetItem also takes it out of its list. selectedItems() returns a separate
    // list of pointers, so the deletions don't disturb the iteration. Only the entries go, not the
    // folders on disk, and with nothing selected nothing happens.
    qDeleteAll(m_additionalInstDirsList->selectedItems());
}

// This slot and the four after it pass false: these folders hold no instances, so a '!' in the
// path raises no question.
void LauncherPage::on_modsDirBrowseBtn_clicked()
{
    browseFolder("modsDirTextBox", tr("Mods Folder"), false);
}

void LauncherPage::on_iconsDirBrowseBtn_clicked()
{
    browseFolder("iconsDirTextBox", tr("Icons Folder"), false);
}

void LauncherPage::on_downloadsDirBrowseBtn_clicked()
{
    browseFolder("downloadsDirTextBox", tr("Downloads Folder"), false);
}

void LauncherPage::on_javaDirBrowseBtn_clicked()
{
    browseFolder("javaDirTextBox", tr("Java Folder"), false);
}

void LauncherPage::on_skinsDirBrowseBtn_clicked()
{
    browseFolder("skinsDirTextBox", tr("Skins Folder"), false);
}

// Shows the warning only while metadata tracking is switched off. It reads the state from the box
// and takes no argument, so loadSettings() can call it as well as a click.
void LauncherPage::on_metadataEnableBtn_clicked()
{
    m_metadataWarningLabel->setHidden(findChild<QCheckBox *>(QStringLiteral("metadataEnableBtn"))->isChecked());
}
