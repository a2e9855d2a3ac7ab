/*
 * Creates the widgets of the game settings form, tab by tab, and gives them their texts. setupUi
 * is the entry point: it builds the five tabs in their display order, leaving the widgets in
 * members for the form's user, and calls retranslateUi last. The builders set structure, ranges
 * and starting states but almost no text, so a language change needs only another retranslateUi,
 * which in turn relies on the widgets being there. No setting is read or written here. The mod
 * loader boxes are the one part kept as a list, whose order ties the builder to the texts.
 */
#include "ui/pages/global/game/MinecraftSettingsForm.h"

#include "minecraft/modindex/ModLoaderType.h"
#include "ui/pages/global/SettingsForm.h"
#include "ui/widgets/settings/CustomCommands.h"
#include "ui/widgets/settings/EnvironmentVariables.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using SettingsForm::named;

namespace {

// Translations are looked up under the context "MinecraftSettingsWidget", not under this class's
// name. The context and the source text together form the key, so changing either one brings back
// the untranslated text until the translations follow.
QString formText(const char *text)
{
    return QCoreApplication::translate("MinecraftSettingsWidget", text);
}

// A tab holding one resizable scroll area; returns the layout of the area's contents.
QVBoxLayout *scrollingFormTab(QWidget *tab, const char *areaName, QScrollArea *&area)
{
    // The tab's own layout holds nothing but the scroll area; the caller adds its groups to the
    // returned inner layout and reaches their parent through area->widget().
    auto *outer = new QVBoxLayout(tab);
    area = named<PageScrollArea>(tab, areaName);
    area->setWidgetResizable(true);
    auto *contents = new QWidget;
    auto *layout = new QVBoxLayout(contents);
    // The area takes ownership of the contents, which were created without a parent. Their layout
    // is already installed, as a scroll area needs it to be for the widget to show.
    area->setWidget(contents);
    outer->addWidget(area);
    return layout;
}

// Makes a titled box together with its layout, which comes back through the reference. The layout
// is typed as the common base class: a caller that passes grid as true may cast it to QGridLayout,
// any other caller to QVBoxLayout, and a wrong cast would not be caught.
QGroupBox *namedGroup(QWidget *parent, const char *name, QLayout *&layout, bool grid = false)
{
    auto *box = named<QGroupBox>(parent, name);
    // The cast gives both branches of the conditional one type; the two layout classes are
    // unrelated to each other apart from their bases.
    layout = grid ? static_cast<QLayout *>(new QGridLayout(box)) : new QVBoxLayout(box);
    return box;
}

} // namespace

// Meant to run once on a fresh widget: a second run would create every widget again and append the
// loader boxes a second time.
void MinecraftSettingsForm::setupUi(QWidget *widget)
{
    widget->setObjectName(QStringLiteral("MinecraftSettingsWidget"));
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    openGlobalSettingsButton = named<QCommandLinkButton>(widget, "openGlobalSettingsButton");
    layout->addWidget(openGlobalSettingsButton);
    settingsTabs = named<QTabWidget>(widget, "settingsTabs");
    layout->addWidget(settingsTabs);

    // The order of the addTab calls is the order on screen. Titles stay empty until retranslateUi
    // finds each tab by its page.
    settingsTabs->addTab(buildGeneralTab(), QString());
    // The Java tab gets only an empty scroll area here; javaScrollArea is the place for its
    // content.
    javaPage = named<QWidget>(nullptr, "javaPage");
    auto *javaLayout = new QVBoxLayout(javaPage);
    javaScrollArea = named<PageScrollArea>(javaPage, "javaScrollArea");
    javaScrollArea->setWidgetResizable(true);
    javaLayout->addWidget(javaScrollArea);
    settingsTabs->addTab(javaPage, QString());
    settingsTabs->addTab(buildTweaksTab(), QString());

    customCommandsPage = named<QWidget>(nullptr, "customCommandsPage");
    auto *commandsLayout = new QVBoxLayout(customCommandsPage);
    customCommands = named<CustomCommands>(customCommandsPage, "customCommands");
    commandsLayout->addWidget(customCommands);
    settingsTabs->addTab(customCommandsPage, QString());

    environmentVariablesPage = named<QWidget>(nullptr, "environmentVariablesPage");
    auto *environmentLayout = new QVBoxLayout(environmentVariablesPage);
    environmentLayout->setContentsMargins(0, 0, 0, 0);
    environmentVariables = named<EnvironmentVariables>(environmentVariablesPage, "environmentVariables");
    environmentLayout->addWidget(environmentVariables);
    settingsTabs->addTab(environmentVariablesPage, QString());
    settingsTabs->setCurrentIndex(0);

    // Comes last because it touches the widgets of all the tabs, including the list of loader
    // boxes.
    retranslateUi();
}

// The group builders only create their box and store it in a member; placing it is done here, so
// the order of the addWidget calls on the column decides the order of the groups.
QWidget *MinecraftSettingsForm::buildGeneralTab()
{
    generalPage = named<QWidget>(nullptr, "generalPage");
    QVBoxLayout *column = scrollingFormTab(generalPage, "scrollArea", scrollArea);
    QWidget *contents = scrollArea->widget();

    buildWindowGroup(contents);
    column->addWidget(windowSizeGroupBox);

    QLayout *consoleLayout = nullptr;
    consoleSettingsBox = namedGroup(contents, "consoleSettingsBox", consoleLayout);
    showConsoleCheck = named<WrappingCheckBox>(consoleSettingsBox, "showConsoleCheck");
    showConsoleErrorCheck = named<WrappingCheckBox>(consoleSettingsBox, "showConsoleErrorCheck");
    autoCloseConsoleCheck = named<WrappingCheckBox>(consoleSettingsBox, "autoCloseConsoleCheck");
    for (QWidget *check : {showConsoleCheck, showConsoleErrorCheck, autoCloseConsoleCheck})
        consoleLayout->addWidget(check);
    column->addWidget(consoleSettingsBox);

    QLayout *packsLayout = nullptr;
    globalDataPacksGroupBox = namedGroup(contents, "globalDataPacksGroupBox", packsLayout);
    // A checkable group box enables its contents only while it is checked. It starts out checked,
    // so the path row is usable until something unchecks the box.
    globalDataPacksGroupBox->setCheckable(true);
    label_3 = named<QLabel>(globalDataPacksGroupBox, "label_3");
    label_3->setWordWrap(true);
    packsLayout->addWidget(label_3);
    packsLayout->addItem(SettingsForm::gap());
    label_4 = named<QLabel>(globalDataPacksGroupBox, "label_4");
    packsLayout->addWidget(label_4);
    auto *pathRow = new QHBoxLayout;
    dataPacksPathEdit = named<QLineEdit>(globalDataPacksGroupBox, "dataPacksPathEdit");
    dataPacksPathBrowse = named<QPushButton>(globalDataPacksGroupBox, "dataPacksPathBrowse");
    pathRow->addWidget(dataPacksPathEdit);
    pathRow->addWidget(dataPacksPathBrowse);
    // QLayout itself has no addLayout. The cast holds because namedGroup was called without the
    // grid flag and so made a QVBoxLayout.
    static_cast<QVBoxLayout *>(packsLayout)->addLayout(pathRow);
    column->addWidget(globalDataPacksGroupBox);

    QLayout *timeLayout = nullptr;
    gameTimeGroupBox = namedGroup(contents, "gameTimeGroupBox", timeLayout);
    showGameTime = named<WrappingCheckBox>(gameTimeGroupBox, "showGameTime");
    recordGameTime = named<WrappingCheckBox>(gameTimeGroupBox, "recordGameTime");
    countGameTime = named<WrappingCheckBox>(gameTimeGroupBox, "countGameTime");
    showGlobalGameTime = named<WrappingCheckBox>(gameTimeGroupBox, "showGlobalGameTime");
    showGameTimeWithoutDays = named<WrappingCheckBox>(gameTimeGroupBox, "showGameTimeWithoutDays");
    for (QWidget *check : {showGameTime, recordGameTime, countGameTime, showGlobalGameTime, showGameTimeWithoutDays})
        timeLayout->addWidget(check);
    column->addWidget(gameTimeGroupBox);

    instanceAccountGroupBox = named<QGroupBox>(contents, "instanceAccountGroupBox");
    instanceAccountGroupBox->setCheckable(true);
    // Unchecked explicitly, since making a group box checkable also checks it. The account
    // selector is therefore disabled at first.
    instanceAccountGroupBox->setChecked(false);
    auto *accountRow = new QHBoxLayout(instanceAccountGroupBox);
    instanceAccountNameLabel = named<QLabel>(instanceAccountGroupBox, "instanceAccountNameLabel");
    instanceAccountSelector = named<QComboBox>(instanceAccountGroupBox, "instanceAccountSelector");
    accountRow->addWidget(instanceAccountNameLabel);
    accountRow->addWidget(instanceAccountSelector);
    // Takes the spare width, so the label and the selector stay together at the left.
    accountRow->addStretch();
    column->addWidget(instanceAccountGroupBox);

    buildJoinGroup(contents);
    column->addWidget(serverJoinGroupBox);
    buildLoaderGroup(contents);
    column->addWidget(loaderGroup);

    latestMCVersionGroupBox = named<QGroupBox>(contents, "latestMCVersionGroupBox");
    latestMCVersionGroupBox->setCheckable(true);
    auto *latestRow = new QHBoxLayout(latestMCVersionGroupBox);
    releaseRadioButton = named<QRadioButton>(latestMCVersionGroupBox, "releaseRadioButton");
    anyRadioButton = named<QRadioButton>(latestMCVersionGroupBox, "anyRadioButton");
    // Ties the two radio buttons into one choice that can be queried as a whole. They are added
    // without ids, so Qt hands out negative ones, starting at -2 for Release and -3 for Any;
    // compare the checked button itself rather than expecting 0 and 1.
    latestVersionModeGroup = new QButtonGroup(latestMCVersionGroupBox);
    latestVersionModeGroup->setObjectName(QStringLiteral("latestVersionModeGroup"));
    latestVersionModeGroup->addButton(releaseRadioButton);
    latestVersionModeGroup->addButton(anyRadioButton);
    latestRow->addWidget(releaseRadioButton);
    latestRow->addWidget(anyRadioButton);
    latestRow->addStretch();
    column->addWidget(latestMCVersionGroupBox);
    // Keeps the groups at the top when the tab is taller than they are.
    column->addStretch();
    return generalPage;
}

// Lays the box out on a grid of six columns: the maximized option and its warning in rows 0 and 1,
// the size in row 2, the two launcher options in rows 4 and 5. Row 3 holds no widget.
void MinecraftSettingsForm::buildWindowGroup(QWidget *parent)
{
    QLayout *layout = nullptr;
    windowSizeGroupBox = namedGroup(parent, "windowSizeGroupBox", layout, true);
    auto *grid = static_cast<QGridLayout *>(layout);
    maximizedCheckBox = named<WrappingCheckBox>(windowSizeGroupBox, "maximizedCheckBox");
    // Spans one row and the six columns 0 to 5, so the long caption does not widen the first
    // column, which the size row shares.
    grid->addWidget(maximizedCheckBox, 0, 0, 1, 6);
    maximizedWarning = named<QLabel>(windowSizeGroupBox, "maximizedWarning");
    // Rich text is fixed here because retranslateUi supplies HTML with a colour and a bold word.
    maximizedWarning->setTextFormat(Qt::RichText);
    maximizedWarning->setWordWrap(true);
    grid->addWidget(maximizedWarning, 1, 0, 1, 6);
    labelWindowWidth = named<QLabel>(windowSizeGroupBox, "labelWindowWidth");
    windowWidthSpinBox = named<QSpinBox>(windowSizeGroupBox, "windowWidthSpinBox");
    label = named<QLabel>(windowSizeGroupBox, "label");
    windowHeightSpinBox = named<QSpinBox>(windowSizeGroupBox, "windowHeightSpinBox");
    label_2 = named<QLabel>(windowSizeGroupBox, "label_2");
    // The range must come before the values: a new spin box ends at 99, so 854 and 480 would be
    // cut to 99 and stay there after the range had grown. The lower bound of 1 rules out an empty
    // window.
    for (QSpinBox *spin : {windowWidthSpinBox, windowHeightSpinBox})
        spin->setRange(1, 65536);
    windowWidthSpinBox->setValue(854);
    windowHeightSpinBox->setValue(480);
    // The & in the label's text works as a shortcut only through a buddy; it moves the focus to
    // the width.
    labelWindowWidth->setBuddy(windowWidthSpinBox);
    grid->addWidget(labelWindowWidth, 2, 0);
    grid->addWidget(windowWidthSpinBox, 2, 1);
    grid->addWidget(label, 2, 2);
    grid->addWidget(windowHeightSpinBox, 2, 3);
    grid->addWidget(label_2, 2, 4);
    // Column 5 has no widget of its own in the size row and takes the spare width, which keeps the
    // label, both numbers and the unit close together.
    grid->setColumnStretch(5, 1);
    closeAfterLaunchCheck = named<WrappingCheckBox>(windowSizeGroupBox, "closeAfterLaunchCheck");
    quitAfterGameStopCheck = named<WrappingCheckBox>(windowSizeGroupBox, "quitAfterGameStopCheck");
    grid->addWidget(closeAfterLaunchCheck, 4, 0, 1, 6);
    grid->addWidget(quitAfterGameStopCheck, 5, 0, 1, 6);
}

// Builds one row for a server address and one for a world. The two radio buttons exclude each
// other because they share the group box as parent; giving one of them another parent would end
// that. Neither is chosen here, and the whole box starts unchecked and thus disabled.
void MinecraftSettingsForm::buildJoinGroup(QWidget *parent)
{
    QLayout *layout = nullptr;
    serverJoinGroupBox = namedGroup(parent, "serverJoinGroupBox", layout, true);
    serverJoinGroupBox->setCheckable(true);
    serverJoinGroupBox->setChecked(false);
    auto *grid = static_cast<QGridLayout *>(layout);
    serverJoinAddressButton = named<QRadioButton>(serverJoinGroupBox, "serverJoinAddressButton");
    serverJoinAddress = named<QLineEdit>(serverJoinGroupBox, "serverJoinAddress");
    serverJoinAddress->setMaximumWidth(200);
    worldJoinButton = named<QRadioButton>(serverJoinGroupBox, "worldJoinButton");
    worldsCb = named<QComboBox>(serverJoinGroupBox, "worldsCb");
    grid->addWidget(serverJoinAddressButton, 0, 0);
    grid->addWidget(serverJoinAddress, 0, 1);
    grid->addWidget(worldJoinButton, 1, 0);
    grid->addWidget(worldsCb, 1, 1);
    // Nothing sits in column 2; it takes the spare width so that the two fields stay beside their
    // buttons.
    grid->setColumnStretch(2, 1);
}

// Fills loaderBoxes from one table, so each entry keeps its check box together with the loader's
// name and its type as a number. The boxes carry object names but no captions yet.
void MinecraftSettingsForm::buildLoaderGroup(QWidget *parent)
{
    QLayout *layout = nullptr;
    loaderGroup = namedGroup(parent, "loaderGroup", layout, true);
    loaderGroup->setCheckable(true);
    loaderGroup->setChecked(false);
    auto *grid = static_cast<QGridLayout *>(layout);
    using namespace ModPlatform;
    // The order of this table sets both the place in the grid and the index under which
    // retranslateUi finds the caption. A new loader has to go into loaderTexts at the same
    // position.
    const std::pair<const char *, ModLoaderType> loaders[] = {
        {"neoForge", NeoForge}, {"forge", Forge},   {"fabric", Fabric},           {"quilt", Quilt},
        {"liteLoader", LiteLoader}, {"babric", Babric}, {"btaBabric", BTA},   {"legacyFabric", LegacyFabric},
        {"ornithe", Ornithe},   {"rift", Rift},
    };
    for (const auto &[name, type] : loaders) {
        auto *box = named<WrappingCheckBox>(loaderGroup, name);
        // The count before the append is the new box's index, spread over two columns. Fabric is
        // added when the list holds 2 boxes and lands in row 1, column 0; Quilt, at 3, goes to row
        // 1, column 1; Rift, at 9, closes the grid in row 4, column 1.
        grid->addWidget(box, int(loaderBoxes.size()) / 2, int(loaderBoxes.size()) % 2);
        loaderBoxes.append({box, modLoaderName(type), int(type)});
    }
}

// Builds the tab in the same way as the general one: a scrolling column of groups, with a stretch
// at the end that holds them at the top.
QWidget *MinecraftSettingsForm::buildTweaksTab()
{
    tweaksPage = named<QWidget>(nullptr, "tweaksPage");
    QVBoxLayout *column = scrollingFormTab(tweaksPage, "scrollArea_2", scrollArea_2);
    QWidget *contents = scrollArea_2->widget();

    QLayout *legacyLayout = nullptr;
    legacySettingsGroupBox = namedGroup(contents, "legacySettingsGroupBox", legacyLayout);
    onlineFixes = named<WrappingCheckBox>(legacySettingsGroupBox, "onlineFixes");
    legacyLayout->addWidget(onlineFixes);
    column->addWidget(legacySettingsGroupBox);

    nativeWorkaroundsGroupBox = named<QGroupBox>(contents, "nativeWorkaroundsGroupBox");
    auto *form = new QFormLayout(nativeWorkaroundsGroupBox);
    // Lets a field move below its label when the two do not fit side by side, so a narrow window
    // does not squeeze the path.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Builds one library's check box, label and path field. The pointers are taken by reference
    // because the lambda fills the form's members; passed by value, the members would stay unset.
    const auto nativeRow = [&](const char *check, QCheckBox *&checkBox, const char *labelName, QLabel *&label,
                               const char *edit, QLineEdit *&lineEdit, bool last) {
        checkBox = named<WrappingCheckBox>(nativeWorkaroundsGroupBox, check);
        label = named<QLabel>(nativeWorkaroundsGroupBox, labelName);
        lineEdit = named<QLineEdit>(nativeWorkaroundsGroupBox, edit);
        // Disabled to match the check box, which starts unchecked. This builder makes no
        // connection between the two, so whoever changes the check box's state has to see to the
        // field as well.
        lineEdit->setEnabled(false);
        label->setBuddy(lineEdit);
        form->addRow(checkBox);
        form->addRow(label, lineEdit);
        // The gap goes between libraries, not after the last one: with false, false, true the
        // three rows get two gaps.
        if (!last)
            form->addItem(SettingsForm::gap());
    };
    nativeRow("useNativeGLFWCheck", useNativeGLFWCheck, "labelGLFWPath", labelGLFWPath, "lineEditGLFWPath",
              lineEditGLFWPath, false);
    nativeRow("useNativeOpenALCheck", useNativeOpenALCheck, "labelOpenALPath", labelOpenALPath,
              "lineEditOpenALPath", lineEditOpenALPath, false);
    nativeRow("useNativeSDLCheck", useNativeSDLCheck, "labelSDLPath", labelSDLPath, "lineEditSDLPath",
              lineEditSDLPath, true);
    column->addWidget(nativeWorkaroundsGroupBox);

    QLayout *performanceLayout = nullptr;
    perfomanceGroupBox = namedGroup(contents, "perfomanceGroupBox", performanceLayout);
    enableFeralGamemodeCheck = named<WrappingCheckBox>(perfomanceGroupBox, "enableFeralGamemodeCheck");
    enableMangoHud = named<WrappingCheckBox>(perfomanceGroupBox, "enableMangoHud");
    useDiscreteGpuCheck = named<WrappingCheckBox>(perfomanceGroupBox, "useDiscreteGpuCheck");
    useZink = named<WrappingCheckBox>(perfomanceGroupBox, "useZink");
    for (QWidget *check : {enableFeralGamemodeCheck, enableMangoHud, useDiscreteGpuCheck, useZink})
        performanceLayout->addWidget(check);
    column->addWidget(perfomanceGroupBox);
    column->addStretch();
    return tweaksPage;
}

// Sets texts only, so it can run again at any time after setupUi without changing a value, a check
// mark or the current tab.
void MinecraftSettingsForm::retranslateUi()
{
    openGlobalSettingsButton->setText(formText("Open &Global Settings"));
    openGlobalSettingsButton->setDescription(formText("The settings here are overrides for global settings."));
    // Looks the tab up by its page rather than by a fixed index, so the titles stay right when
    // tabs have been removed or moved. For a page that is no longer in the tab widget indexOf
    // gives -1 and the title is skipped.
    const auto setTab = [this](QWidget *page, const QString &text) {
        const int index = settingsTabs->indexOf(page);
        if (index >= 0)
            settingsTabs->setTabText(index, text);
    };
    setTab(generalPage, formText("General"));
    setTab(javaPage, formText("Java"));
    setTab(tweaksPage, formText("Tweaks"));
    setTab(customCommandsPage, formText("Custom Commands"));
    setTab(environmentVariablesPage, formText("Environment Variables"));

    // In titles and captions an & makes the next letter a keyboard shortcut and is not shown
    // itself.
    windowSizeGroupBox->setTitle(formText("Game &Window"));
    maximizedCheckBox->setText(formText("Start Minecraft maximized"));
    // The colon belongs to the second text, so a translation can adapt the punctuation. Both parts
    // go into a single arg call, which keeps a %1 or %2 inside a translation from being replaced
    // in turn.
    maximizedWarning->setText(QStringLiteral("<span style=\"color: #f5c211\"><b>%1</b>%2</span>")
                                  .arg(formText("Warning"),
                                       formText(": The maximized option may not be fully supported on all Minecraft "
                                          "versions.")));
    maximizedWarning->setToolTip(formText("The base game only supports resolution. In order to simulate the maximized "
                                    "behavior the current implementation approximates the maximum display size."));
    labelWindowWidth->setText(formText("&Window Size:"));
    label->setText(QStringLiteral("×"));
    label_2->setText(formText("pixels"));
    closeAfterLaunchCheck->setText(formText("When the game window opens, hide the launcher"));
    quitAfterGameStopCheck->setText(formText("When the game window closes, quit the launcher"));
    consoleSettingsBox->setTitle(formText("&Console Window"));
    showConsoleCheck->setText(formText("When the game is launched, show the console window"));
    showConsoleErrorCheck->setText(formText("When the game crashes, show the console window"));
    autoCloseConsoleCheck->setText(formText("When the game quits, hide the console window"));
    globalDataPacksGroupBox->setTitle(formText("&Global Data Packs"));
    // Two separately translated sentences joined by a line break; merging them would make a new
    // source text with no translation yet.
    label_3->setText(formText("Allows installing data packs across all worlds if an applicable mod is installed.") + '\n' +
                     formText("It is most likely you will need to change the path - please refer to the mod's website."));
    label_4->setText(formText("Folder Path"));
    // Only a hint shown while the field is empty; the field's text remains empty.
    dataPacksPathEdit->setPlaceholderText(formText("datapacks"));
    dataPacksPathBrowse->setText(formText("Browse"));
    gameTimeGroupBox->setTitle(formText("Game &Time"));
    showGameTime->setText(formText("Show time spent &playing instances"));
    recordGameTime->setText(formText("&Record time spent playing instances"));
    countGameTime->setText(formText("&Count time playing this instance into total time played"));
    showGlobalGameTime->setText(formText("Show the &total time played across instances"));
    showGameTimeWithoutDays->setText(formText("Always show durations in &hours"));
    instanceAccountGroupBox->setTitle(formText("Override &Default Account"));
    instanceAccountNameLabel->setText(formText("Account:"));
    serverJoinGroupBox->setTitle(formText("Enable Auto-&join"));
    serverJoinAddressButton->setText(formText("Server address:"));
    worldJoinButton->setText(formText("Singleplayer world:"));
    loaderGroup->setTitle(formText("Override Mod Download &Loaders"));
    // Runs parallel to loaderBoxes and must hold a caption for every box, in the order of the
    // table in buildLoaderGroup. Index 6, for instance, is the box named btaBabric there and "BTA
    // (Babric)" here.
    static const char *const loaderTexts[] = {"NeoForge", "Forge",        "Fabric",        "Quilt",   "LiteLoader",
                                              "Babric",   "BTA (Babric)", "Legacy Fabric", "Ornithe", "Rift"};
    // The bound is the number of boxes, not of captions, so a box added without its caption would
    // read past the end of the array.
    for (int i = 0; i < loaderBoxes.size(); ++i)
        loaderBoxes[i].box->setText(formText(loaderTexts[i]));
    latestMCVersionGroupBox->setTitle(formText("Always use the latest minecraft version"));
    releaseRadioButton->setText(formText("Release"));
    anyRadioButton->setText(formText("Any"));

    legacySettingsGroupBox->setTitle(formText("&Legacy Tweaks"));
    onlineFixes->setText(formText("Enable online fixes (experimental)"));
    // The paragraph tags make Qt treat the tooltip as rich text, which it wraps; plain text would
    // stay on one long line.
    onlineFixes->setToolTip(QStringLiteral("<p>%1</p><p>%2</p>")
                                .arg(formText("Emulates usages of old online services which are no longer operating."),
                                     formText("Current fixes include: skin and online mode support.")));
    nativeWorkaroundsGroupBox->setTitle(formText("&Native Libraries"));
    useNativeGLFWCheck->setText(formText("Use system installation of GLFW"));
    labelGLFWPath->setText(formText("&GLFW library path:"));
    useNativeOpenALCheck->setText(formText("Use system installation of OpenAL"));
    labelOpenALPath->setText(formText("&OpenAL library path:"));
    useNativeSDLCheck->setText(formText("Use system installation of SDL"));
    labelSDLPath->setText(formText("&SDL library path:"));
    perfomanceGroupBox->setTitle(formText("&Performance"));
    enableFeralGamemodeCheck->setText(formText("Enable Feral GameMode"));
    enableFeralGamemodeCheck->setToolTip(
        QStringLiteral("<p>%1</p>").arg(formText("Enable Feral Interactive's GameMode, to potentially improve gaming performance.")));
    enableMangoHud->setText(formText("Enable MangoHud"));
    enableMangoHud->setToolTip(formText("Enable MangoHud's advanced performance overlay."));
    useDiscreteGpuCheck->setText(formText("Use discrete GPU"));
    useDiscreteGpuCheck->setToolTip(formText("Use the discrete GPU instead of the primary GPU."));
    useZink->setText(formText("Use Zink"));
    useZink->setToolTip(formText("Use Zink, a Mesa OpenGL driver that implements OpenGL on top of Vulkan. Performance may "
                           "vary depending on the situation. Note: If no suitable Vulkan driver is found, software "
                           "rendering will be used."));
}
