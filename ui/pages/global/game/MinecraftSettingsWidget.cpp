/*
 * Loads game settings into the form and writes them back, either for the global settings or for
 * one instance, depending on whether the constructor got an instance. The constructor builds the
 * form, adapts it to the mode, connects signals and loads last. In instance mode a group's check
 * box is a gate: on stores the group's values, off resets them. Most groups wait for saveSettings,
 * but the data pack and loader handlers write at once, so loading has to block their signals. Both
 * modes go through settings(), which picks the settings object.
 */
#include "ui/pages/global/game/MinecraftSettingsWidget.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/settings/Setting.h"
#include "core/settings/SettingsObject.h"
#include "core/text/Json.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/auth/AccountList.h"
#include "minecraft/auth/MinecraftAccount.h"
#include "minecraft/profile/PackProfile.h"
#include "minecraft/world/WorldList.h"
#include "ui/pages/global/SettingsPagesHost.h"
#include "ui/widgets/settings/CustomCommands.h"
#include "ui/widgets/settings/EnvironmentVariables.h"
#include "ui/widgets/settings/JavaSettingsWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>

#include <vector>

namespace {

// The launch-profile trait of games that can start straight into a singleplayer world.
const QString quickPlaySingleplayerTraitName = QStringLiteral("feature:is_quick_play_singleplayer");

// The launcher's capability flags of the performance tools.
constexpr int capabilityGameMode = 4;
// Each flag is a single bit tested with &, so a capability value of 12 reports both tools and a
// value of 4 only the first.
constexpr int capabilityMangoHud = 8;

} // namespace

// The mode is settled here by the pointer passed in and kept in m_global, apart from m_instance,
// so that an instance page does not turn into a global one if m_instance later reads as null.
MinecraftSettingsWidget::MinecraftSettingsWidget(BaseInstance *instance, QWidget *parent)
    : QWidget(parent), m_global(instance == nullptr), m_instance(instance),
      m_ui(std::make_unique<MinecraftSettingsForm>()), m_prompts(SettingsPrompts::desktop())
{
    // This comes first because the form's pointers are null until it has run.
    m_ui->setupUi(this);
    if (isGlobal()) {
        // The Java tab needs an instance here. removeTab only takes the page out of the tab bar
        // and does not delete it, so the form's pointers to it stay valid.
        m_ui->settingsTabs->removeTab(1);
        // The casts give the braced list one element type; with mixed pointer types the loop would
        // not compile.
        for (QWidget *hidden : {static_cast<QWidget *>(m_ui->openGlobalSettingsButton),
                                static_cast<QWidget *>(m_ui->instanceAccountGroupBox),
                                static_cast<QWidget *>(m_ui->serverJoinGroupBox),
                                static_cast<QWidget *>(m_ui->globalDataPacksGroupBox),
                                static_cast<QWidget *>(m_ui->loaderGroup),
                                static_cast<QWidget *>(m_ui->countGameTime),
                                static_cast<QWidget *>(m_ui->latestMCVersionGroupBox)})
            hidden->hide();
    } else {
        setUpInstanceMode();
    }

    m_ui->maximizedWarning->hide();
    // Connected before loadSettings at the end, so that loading a checked box already shows the
    // warning hidden just above.
    connect(m_ui->maximizedCheckBox, &QCheckBox::toggled, this, &MinecraftSettingsWidget::maximizedToggled);
    // The performance switches are never offered, but their values are loaded and saved so that
    // every save keeps what is stored.
    m_ui->perfomanceGroupBox->hide();
    // This only disables check boxes and never changes their checked state, so a stored value
    // survives on a machine without the tool.
    setUpCapabilities();
    const std::pair<QCheckBox *, QLineEdit *> nativeRows[] = {{m_ui->useNativeGLFWCheck, m_ui->lineEditGLFWPath},
                                                               {m_ui->useNativeOpenALCheck, m_ui->lineEditOpenALPath},
                                                               {m_ui->useNativeSDLCheck, m_ui->lineEditSDLPath}};
    // Each path can be edited only while its check box is on. Loading a stored "on" fires toggled
    // and enables the field, which again needs the connection to exist before loadSettings.
    for (const auto &[check, edit] : nativeRows)
        connect(check, &QCheckBox::toggled, edit, &QLineEdit::setEnabled);
    loadSettings();
}

MinecraftSettingsWidget::~MinecraftSettingsWidget() = default;

// Runs once from the constructor, after setupUi and before loadSettings. It adds the Java page,
// turns groups into gates, decides whether a world can be a join target, and connects the handlers
// that only an instance needs.
void MinecraftSettingsWidget::setUpInstanceMode()
{
    // Stays null in global mode, which is why loading and saving test it first. setWidget hands
    // the widget over to the scroll area, which then owns it.
    m_javaSettings = new JavaSettingsWidget(m_instance, this);
    m_javaSettings->setObjectName(QStringLiteral("javaSettings"));
    m_ui->javaScrollArea->setWidget(m_javaSettings);

    m_ui->showGameTime->setText(tr("Show time &playing this instance"));
    m_ui->recordGameTime->setText(tr("&Record time playing this instance"));
    m_ui->showGlobalGameTime->hide();
    m_ui->showGameTimeWithoutDays->hide();
    m_ui->maximizedWarning->setText(
        QStringLiteral("<span style=\"color: #f5c211\"><b>%1</b>%2</span>")
            .arg(tr("Warning"), tr(": The maximized option is not fully supported on this Minecraft version.")));
    // Turning a box into a gate gives it a check mark that disables its children when off. The
    // global page skips this step, so there the checked state of these boxes says nothing and the
    // code asks isGlobal() first.
    for (QGroupBox *gate : {m_ui->consoleSettingsBox, m_ui->windowSizeGroupBox, m_ui->nativeWorkaroundsGroupBox,
                            m_ui->perfomanceGroupBox, m_ui->gameTimeGroupBox, m_ui->legacySettingsGroupBox})
        gate->setCheckable(true);

    // Read once here and reused by loadJoinTarget and saveJoinTarget, so that showing and saving
    // agree on whether a world target exists.
    m_quickPlaySingleplayer = m_instance->profileTraits().contains(quickPlaySingleplayerTraitName);
    auto *game = qobject_cast<MinecraftInstance *>(m_instance.data());
    if (m_quickPlaySingleplayer && game) {
        // The list is reloaded before it is read. The folder name is both the text shown and the
        // value saved in JoinWorldOnLaunch, so it must not be swapped for a prettier label.
        WorldList *worlds = game->worldsModel();
        worlds->reload();
        for (const World &world : worlds->worlds())
            m_ui->worldsCb->addItem(world.folderName());
    } else {
        m_ui->worldsCb->hide();
        m_ui->worldJoinButton->hide();
        // The toggled connections are made further down, so checking the button does not enable
        // the field yet; the next line has to do it.
        m_ui->serverJoinAddressButton->setChecked(true);
        m_ui->serverJoinAddress->setEnabled(true);
        // Alone, the address row reads as a label rather than a choice.
        m_ui->serverJoinAddressButton->setStyleSheet(QStringLiteral("QRadioButton::indicator { width: 0px; height: 0px; }"));
    }

    connect(m_ui->openGlobalSettingsButton, &QCommandLinkButton::clicked, this,
            &MinecraftSettingsWidget::openGlobalSettings);
    connect(m_ui->serverJoinAddressButton, &QRadioButton::toggled, m_ui->serverJoinAddress, &QLineEdit::setEnabled);
    connect(m_ui->worldJoinButton, &QRadioButton::toggled, m_ui->worldsCb, &QComboBox::setEnabled);
    connect(m_ui->globalDataPacksGroupBox, &QGroupBox::toggled, this, &MinecraftSettingsWidget::dataPacksToggled);
    connect(m_ui->dataPacksPathEdit, &QLineEdit::editingFinished, this, &MinecraftSettingsWidget::dataPacksPathEdited);
    connect(m_ui->dataPacksPathBrowse, &QPushButton::clicked, this, &MinecraftSettingsWidget::selectDataPacksFolder);
    // These handlers write to the settings the moment a box changes, without waiting for
    // saveSettings. Code that sets the boxes from stored values must therefore block their
    // signals, as loadLoaders does.
    connect(m_ui->loaderGroup, &QGroupBox::toggled, this, &MinecraftSettingsWidget::loaderOverrideToggled);
    for (const MinecraftSettingsForm::LoaderBox &loader : std::as_const(m_ui->loaderBoxes))
        connect(loader.box, &QCheckBox::stateChanged, this, &MinecraftSettingsWidget::storeModDownloadLoaders);
    // The key can also change outside this page. Without this link the box would keep its old
    // state, and the next saveSettings would write that state over the newer value.
    if (const auto latest = settings()->findSetting(QStringLiteral("UseLatestMinecraftVersion")))
        connect(latest.get(), &Setting::SettingChanged, this, &MinecraftSettingsWidget::latestVersionSettingChanged);
}

// Disables the tools the launcher did not find and says why in a tooltip. Without AppServices the
// flags count as 0, so both tools are disabled.
void MinecraftSettingsWidget::setUpCapabilities()
{
    AppServices *services = AppServices::instance();
    const int capabilities = services ? services->capabilities() : 0;
    if (!(capabilities & capabilityGameMode)) {
        m_ui->enableFeralGamemodeCheck->setEnabled(false);
        m_ui->enableFeralGamemodeCheck->setToolTip(tr("Feral Interactive's GameMode could not be found on your system."));
    }
    if (!(capabilities & capabilityMangoHud)) {
        m_ui->enableMangoHud->setEnabled(false);
        m_ui->enableMangoHud->setToolTip(tr("MangoHud could not be found on your system."));
    }
}

// The one place that chooses between global and instance settings. It can return null: without
// AppServices in global mode, or when m_instance is null in instance mode. In that last case it
// does not fall back to the global settings, so instance values cannot end up there.
SettingsObject *MinecraftSettingsWidget::settings() const
{
    if (isGlobal()) {
        AppServices *services = AppServices::instance();
        return services ? services->globalSettings() : nullptr;
    }
    return m_instance ? m_instance->settingsObject() : nullptr;
}

// With no settings object the result is an invalid QVariant, which the callers' conversions turn
// into false, 0 or an empty string, so loading still runs through.
QVariant MinecraftSettingsWidget::value(const QString &key) const
{
    SettingsObject *object = settings();
    return object ? object->value(key) : QVariant();
}

// Copies stored values into the widgets, and the constructor calls it after the signals are
// connected. Setting a widget here can therefore run a handler: that is wanted for the warning and
// the path fields, and blocked for the handlers that write settings.
void MinecraftSettingsWidget::loadSettings()
{
    // A gate reads as on in global mode, where there is nothing to override.
    const auto gate = [this](const char *key) { return isGlobal() || value(QLatin1String(key)).toBool(); };
    // Two stored gates share one box, and either one turns it on. With OverrideWindow false and
    // OverrideMiscellaneous true the box is checked, and the next save writes true to both.
    m_ui->windowSizeGroupBox->setChecked(gate("OverrideWindow") || gate("OverrideMiscellaneous"));
    m_ui->maximizedCheckBox->setChecked(value(QStringLiteral("LaunchMaximized")).toBool());
    m_ui->windowWidthSpinBox->setValue(value(QStringLiteral("MinecraftWinWidth")).toInt());
    m_ui->windowHeightSpinBox->setValue(value(QStringLiteral("MinecraftWinHeight")).toInt());
    m_ui->closeAfterLaunchCheck->setChecked(value(QStringLiteral("CloseAfterLaunch")).toBool());
    m_ui->quitAfterGameStopCheck->setChecked(value(QStringLiteral("QuitAfterGameStop")).toBool());

    m_ui->gameTimeGroupBox->setChecked(gate("OverrideGameTime"));
    m_ui->showGameTime->setChecked(value(QStringLiteral("ShowGameTime")).toBool());
    m_ui->recordGameTime->setChecked(value(QStringLiteral("RecordGameTime")).toBool());
    m_ui->countGameTime->setChecked(value(QStringLiteral("CountGameTime")).toBool());
    // Both of these exist for the global page only. Testing isGlobal() first means an instance's
    // settings are never asked for the keys.
    m_ui->showGlobalGameTime->setChecked(isGlobal() && value(QStringLiteral("ShowGlobalGameTime")).toBool());
    m_ui->showGameTimeWithoutDays->setChecked(isGlobal() && value(QStringLiteral("ShowGameTimeWithoutDays")).toBool());

    m_ui->consoleSettingsBox->setChecked(gate("OverrideConsole"));
    m_ui->showConsoleCheck->setChecked(value(QStringLiteral("ShowConsole")).toBool());
    m_ui->autoCloseConsoleCheck->setChecked(value(QStringLiteral("AutoCloseConsole")).toBool());
    m_ui->showConsoleErrorCheck->setChecked(value(QStringLiteral("ShowConsoleOnError")).toBool());

    if (m_javaSettings)
        m_javaSettings->fillFromSettings();

    m_ui->customCommands->setCommands(!isGlobal(), gate("OverrideCommands"),
                                      value(QStringLiteral("PreLoadCommand")).toString(),
                                      value(QStringLiteral("PreLaunchCommand")).toString(),
                                      value(QStringLiteral("WrapperCommand")).toString(),
                                      value(QStringLiteral("PostExitCommand")).toString());
    // Env is one JSON text in the settings. It is parsed into a map here, and saveSettings turns
    // the map back into text.
    m_ui->environmentVariables->setVariables(!isGlobal(), gate("OverrideEnv"),
                                             Json::parseVariantMap(value(QStringLiteral("Env")).toString()));

    m_ui->legacySettingsGroupBox->setChecked(gate("OverrideLegacySettings"));
    m_ui->onlineFixes->setChecked(value(QStringLiteral("OnlineFixes")).toBool());

    m_ui->nativeWorkaroundsGroupBox->setChecked(gate("OverrideNativeWorkarounds"));
    const BuildInfo &build = BuildInfo::current();
    const std::tuple<QCheckBox *, QLineEdit *, const char *, const char *, QString> natives[] = {
        {m_ui->useNativeGLFWCheck, m_ui->lineEditGLFWPath, "UseNativeGLFW", "CustomGLFWPath", build.glfwLibraryName},
        {m_ui->useNativeOpenALCheck, m_ui->lineEditOpenALPath, "UseNativeOpenAL", "CustomOpenALPath",
         build.openalLibraryName},
        {m_ui->useNativeSDLCheck, m_ui->lineEditSDLPath, "UseNativeSDL", "CustomSDLPath", build.sdlLibraryName},
    };
    // Each row ties a check box and a path field to their two keys, and the library name only
    // fills the placeholder. The keys must match those in saveSettings, or a save would not keep
    // what was loaded.
    for (const auto &[check, edit, useKey, pathKey, library] : natives) {
        check->setChecked(value(QLatin1String(useKey)).toBool());
        // Spaces around a stored path are dropped for display, and a save with the gate on then
        // stores the shorter text.
        edit->setText(value(QLatin1String(pathKey)).toString().trimmed());
        edit->setPlaceholderText(tr("Path to %1 library file").arg(library));
    }

    m_ui->perfomanceGroupBox->setChecked(gate("OverridePerformance"));
    m_ui->enableFeralGamemodeCheck->setChecked(value(QStringLiteral("EnableFeralGamemode")).toBool());
    m_ui->enableMangoHud->setChecked(value(QStringLiteral("EnableMangoHud")).toBool());
    m_ui->useDiscreteGpuCheck->setChecked(value(QStringLiteral("UseDiscreteGpu")).toBool());
    m_ui->useZink->setChecked(value(QStringLiteral("UseZink")).toBool());

    if (!isGlobal()) {
        loadJoinTarget();
        m_ui->instanceAccountGroupBox->setChecked(value(QStringLiteral("UseAccountForInstance")).toBool());
        fillAccountSelector();
        loadLoaders();
        m_ui->latestMCVersionGroupBox->setChecked(value(QStringLiteral("UseLatestMinecraftVersion")).toBool());
        // Whatever is not exactly "release", including a missing value, selects the "any" button,
        // so one of the two is always chosen.
        const bool release = value(QStringLiteral("UseLatestMinecraftVersionType")).toString() == "release";
        m_ui->releaseRadioButton->setChecked(release);
        m_ui->anyRadioButton->setChecked(!release);
    }

    // Without this block, unchecking the box here would run dataPacksToggled, which resets
    // GlobalDataPacksPath before the last line has read it.
    const QSignalBlocker blockGroup(m_ui->globalDataPacksGroupBox);
    const QSignalBlocker blockEdit(m_ui->dataPacksPathEdit);
    m_ui->globalDataPacksGroupBox->setChecked(value(QStringLiteral("GlobalDataPacksEnabled")).toBool());
    m_ui->dataPacksPathEdit->setText(value(QStringLiteral("GlobalDataPacksPath")).toString().trimmed());
}

// Shows the stored join target. The two radio buttons decide which field can be edited, and the
// group box decides whether the target is used at all.
void MinecraftSettingsWidget::loadJoinTarget()
{
    // The box is switched on while the rows are set up, and its stored state is applied last. An
    // unchecked group box disables its children, so enabling a row after that would leave it
    // editable inside a box that is off.
    m_ui->serverJoinGroupBox->setChecked(true);
    const QString address = value(QStringLiteral("JoinServerOnLaunchAddress")).toString();
    const QString world = value(QStringLiteral("JoinWorldOnLaunch")).toString();
    // A stored address wins over a stored world. An empty address with the world "Base" selects
    // the world if the trait is there; with an address also set, the same world is ignored.
    const bool joinWorld = address.isEmpty() && !world.isEmpty() && m_quickPlaySingleplayer;
    m_ui->serverJoinAddress->setText(address);
    if (joinWorld)
        m_ui->worldsCb->setCurrentText(world);
    m_ui->serverJoinAddressButton->setChecked(!joinWorld);
    m_ui->worldJoinButton->setChecked(joinWorld);
    m_ui->serverJoinAddress->setEnabled(!joinWorld);
    m_ui->worldsCb->setEnabled(joinWorld);
    m_ui->serverJoinGroupBox->setChecked(value(QStringLiteral("JoinServerOnLaunch")).toBool());
}

// Rebuilds the list from scratch. Each item carries its row in the account list as data, which
// saveAccount uses to find the account again. With no account list the selector stays empty.
void MinecraftSettingsWidget::fillAccountSelector()
{
    QComboBox *selector = m_ui->instanceAccountSelector;
    selector->clear();
    AppServices *services = AppServices::instance();
    AccountList *accounts = services ? services->accounts() : nullptr;
    if (!accounts)
        return;
    const QString storedId = value(QStringLiteral("InstanceAccountId")).toString();
    const int current = accounts->indexOfProfileId(storedId);
    for (int row = 0; row < accounts->count(); ++row) {
        const MinecraftAccount::Ptr account = accounts->at(row);
        const QPixmap head = account->renderHeadIcon(64, 64);
        const QIcon icon = head.isNull() ? QIcon::fromTheme(QStringLiteral("noaccount")) : QIcon(head);
        const QString name = account->profileName().isEmpty() ? QObject::tr("No Minecraft profile")
                                                               : account->profileName();
        selector->addItem(icon, name, row);
    }
    // An id that matches no account (removed, or not signed in on this machine) shows no account
    // rather than the first one, so that applying keeps the stored id instead of rebinding the
    // instance to whichever account is listed first.
    if (current >= 0 || !storedId.isEmpty())
        selector->setCurrentIndex(current);
}

// Fills the loader boxes from the stored list if the override is on, otherwise from the loaders
// the instance's pack profile is compatible with.
void MinecraftSettingsWidget::loadLoaders()
{
    // The blockers last until the function returns, by either exit. Without them, checking the
    // group would run storeModDownloadLoaders and overwrite the stored list with the boxes' old
    // state before it is read below.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    blockers.push_back(std::make_unique<QSignalBlocker>(m_ui->loaderGroup));
    for (const MinecraftSettingsForm::LoaderBox &loader : std::as_const(m_ui->loaderBoxes))
        blockers.push_back(std::make_unique<QSignalBlocker>(loader.box));

    const bool overridden = value(QStringLiteral("OverrideModDownloadLoaders")).toBool();
    m_ui->loaderGroup->setChecked(overridden);
    if (overridden) {
        const QStringList chosen = Json::parseStringList(value(QStringLiteral("ModDownloadLoaders")).toString());
        for (const MinecraftSettingsForm::LoaderBox &loader : std::as_const(m_ui->loaderBoxes))
            loader.box->setChecked(chosen.contains(loader.loaderId));
        return;
    }
    auto *game = qobject_cast<MinecraftInstance *>(m_instance.data());
    // Without a Minecraft instance or a pack profile there is no value here, and the boxes are
    // then cleared.
    const auto compatible = game && game->packProfile() ? game->packProfile()->compatibleLoaderFlags() : std::nullopt;
    for (const MinecraftSettingsForm::LoaderBox &loader : std::as_const(m_ui->loaderBoxes))
        loader.box->setChecked(compatible && compatible->testFlag(ModPlatform::ModLoaderType(loader.loaderType)));
}

// Writes one group. With the gate on, or in global mode, the shown values are stored. With it off,
// each key is reset, so an instance with OverrideConsole off keeps no ShowConsole of its own. The
// gate key itself is written for instances only, as global settings have nothing to override.
void MinecraftSettingsWidget::saveGroup(const QString &gateKey, bool gate,
                                        const QList<QPair<QString, QVariant>> &values)
{
    SettingsObject *object = settings();
    if (!object)
        return;
    if (!isGlobal())
        object->setValue(gateKey, gate);
    for (const auto &[key, shown] : values) {
        if (gate || isGlobal())
            object->setValue(key, shown);
        else
            object->resetValue(key);
    }
}

// Writes the form back group by group, and does nothing without a settings object. Data pack and
// loader choices are absent here because their handlers have already stored them.
void MinecraftSettingsWidget::saveSettings()
{
    SettingsObject *object = settings();
    if (!object)
        return;
    // isGlobal() has to come first: a group box that is not checkable reports isChecked() as
    // false, which would make the global page look as if its gates were off.
    const auto gateOf = [this](const QGroupBox *group) { return isGlobal() || group->isChecked(); };
    saveGroup(QStringLiteral("OverrideConsole"), gateOf(m_ui->consoleSettingsBox),
              {{QStringLiteral("ShowConsole"), m_ui->showConsoleCheck->isChecked()},
               {QStringLiteral("AutoCloseConsole"), m_ui->autoCloseConsoleCheck->isChecked()},
               {QStringLiteral("ShowConsoleOnError"), m_ui->showConsoleErrorCheck->isChecked()}});

    // saveGroup handles one gate key, so the second gate of this box is written by hand. Both get
    // the same value, which matters because loadSettings treats either one as on.
    const bool window = gateOf(m_ui->windowSizeGroupBox);
    if (!isGlobal())
        object->setValue(QStringLiteral("OverrideWindow"), window);
    saveGroup(QStringLiteral("OverrideMiscellaneous"), window,
              {{QStringLiteral("LaunchMaximized"), m_ui->maximizedCheckBox->isChecked()},
               {QStringLiteral("MinecraftWinWidth"), m_ui->windowWidthSpinBox->value()},
               {QStringLiteral("MinecraftWinHeight"), m_ui->windowHeightSpinBox->value()},
               {QStringLiteral("CloseAfterLaunch"), m_ui->closeAfterLaunchCheck->isChecked()},
               {QStringLiteral("QuitAfterGameStop"), m_ui->quitAfterGameStopCheck->isChecked()}});

    const CustomCommands *commands = m_ui->customCommands;
    saveGroup(QStringLiteral("OverrideCommands"), isGlobal() || commands->isOverridden(),
              {{QStringLiteral("PreLoadCommand"), commands->preLoadCommand()},
               {QStringLiteral("PreLaunchCommand"), commands->preLaunchCommand()},
               {QStringLiteral("WrapperCommand"), commands->wrapperCommand()},
               {QStringLiteral("PostExitCommand"), commands->postExitCommand()}});

    const EnvironmentVariables *environment = m_ui->environmentVariables;
    saveGroup(QStringLiteral("OverrideEnv"), isGlobal() || environment->isOverridden(),
              {{QStringLiteral("Env"), Json::variantMapToText(environment->variables())}});

    saveGroup(QStringLiteral("OverrideNativeWorkarounds"), gateOf(m_ui->nativeWorkaroundsGroupBox),
              {{QStringLiteral("UseNativeGLFW"), m_ui->useNativeGLFWCheck->isChecked()},
               {QStringLiteral("CustomGLFWPath"), m_ui->lineEditGLFWPath->text()},
               {QStringLiteral("UseNativeOpenAL"), m_ui->useNativeOpenALCheck->isChecked()},
               {QStringLiteral("CustomOpenALPath"), m_ui->lineEditOpenALPath->text()},
               {QStringLiteral("UseNativeSDL"), m_ui->useNativeSDLCheck->isChecked()},
               {QStringLiteral("CustomSDLPath"), m_ui->lineEditSDLPath->text()}});

    saveGroup(QStringLiteral("OverridePerformance"), gateOf(m_ui->perfomanceGroupBox),
              {{QStringLiteral("EnableFeralGamemode"), m_ui->enableFeralGamemodeCheck->isChecked()},
               {QStringLiteral("EnableMangoHud"), m_ui->enableMangoHud->isChecked()},
               {QStringLiteral("UseDiscreteGpu"), m_ui->useDiscreteGpuCheck->isChecked()},
               {QStringLiteral("UseZink"), m_ui->useZink->isChecked()}});

    QList<QPair<QString, QVariant>> gameTime = {{QStringLiteral("ShowGameTime"), m_ui->showGameTime->isChecked()},
                                                {QStringLiteral("RecordGameTime"), m_ui->recordGameTime->isChecked()}};
    // The key list depends on the mode, so that an instance does not receive the two global
    // display options and the global settings do not receive CountGameTime.
    if (isGlobal()) {
        gameTime.append({QStringLiteral("ShowGlobalGameTime"), m_ui->showGlobalGameTime->isChecked()});
        gameTime.append({QStringLiteral("ShowGameTimeWithoutDays"), m_ui->showGameTimeWithoutDays->isChecked()});
    } else {
        gameTime.prepend({QStringLiteral("CountGameTime"), m_ui->countGameTime->isChecked()});
    }
    saveGroup(QStringLiteral("OverrideGameTime"), gateOf(m_ui->gameTimeGroupBox), gameTime);

    if (!isGlobal()) {
        saveJoinTarget();
        saveAccount();
        object->setValue(QStringLiteral("UseLatestMinecraftVersion"), m_ui->latestMCVersionGroupBox->isChecked());
        // The type is stored even when the box is off, so the choice is still there when it is
        // turned on again.
        object->setValue(QStringLiteral("UseLatestMinecraftVersionType"),
                         m_ui->releaseRadioButton->isChecked() ? QStringLiteral("release") : QStringLiteral("any"));
    }

    saveGroup(QStringLiteral("OverrideLegacySettings"), gateOf(m_ui->legacySettingsGroupBox),
              {{QStringLiteral("OnlineFixes"), m_ui->onlineFixes->isChecked()}});

    if (m_javaSettings)
        m_javaSettings->storeToSettings();
}

// Keeps at most one usable target. It relies on saveSettings having checked that the settings
// object exists.
void MinecraftSettingsWidget::saveJoinTarget()
{
    SettingsObject *object = settings();
    const bool join = m_ui->serverJoinGroupBox->isChecked();
    object->setValue(QStringLiteral("JoinServerOnLaunch"), join);
    const QString address = QStringLiteral("JoinServerOnLaunchAddress");
    const QString world = QStringLiteral("JoinWorldOnLaunch");
    // The address must be reset along with storing the world, because loadJoinTarget prefers an
    // address and would otherwise show the old server again.
    if (join && !m_ui->serverJoinAddressButton->isChecked() && m_quickPlaySingleplayer) {
        object->setValue(world, m_ui->worldsCb->currentText());
        object->resetValue(address);
        return;
    }
    if (join)
        object->setValue(address, m_ui->serverJoinAddress->text());
    else
        object->resetValue(address);
    // Without the quick-play trait the world target cannot be shown, so it cannot have been
    // changed here either: it stays for a game version that supports it again.
    if (m_quickPlaySingleplayer)
        object->resetValue(world);
}

// Stores the account bound to the instance, or resets the id when the box is off. Like
// saveJoinTarget, it relies on the null check in saveSettings.
void MinecraftSettingsWidget::saveAccount()
{
    SettingsObject *object = settings();
    const bool useAccount = m_ui->instanceAccountGroupBox->isChecked();
    object->setValue(QStringLiteral("UseAccountForInstance"), useAccount);
    if (!useAccount) {
        object->resetValue(QStringLiteral("InstanceAccountId"));
        return;
    }
    AppServices *services = AppServices::instance();
    AccountList *accounts = services ? services->accounts() : nullptr;
    // With nothing selected currentData() is invalid, and toInt() on it would give 0, which is the
    // first account. The test turns that case into -1 instead.
    const int row = m_ui->instanceAccountSelector->currentData().isValid()
                        ? m_ui->instanceAccountSelector->currentData().toInt()
                        : -1;
    // No account shown (an unknown stored id, or none listed): the stored id stays.
    if (!accounts || row < 0)
        return;
    if (const MinecraftAccount::Ptr account = accounts->at(row))
        object->setValue(QStringLiteral("InstanceAccountId"), account->profileId());
}

// Opens the global page that matches the tab in view: the Java tab leads to the Java settings, and
// the other tabs lead to the Minecraft settings.
void MinecraftSettingsWidget::openGlobalSettings()
{
    const bool java = m_ui->settingsTabs->currentWidget() == m_ui->javaPage;
    qDebug() << "Opening global settings from tab" << m_ui->settingsTabs->currentWidget()->objectName();
    SettingsPagesHost::current().showGlobalSettings(this, java ? QStringLiteral("java-settings")
                                                               : QStringLiteral("minecraft-settings"));
}

// The warning needs the box to be on. The global page then shows it regardless, an instance page
// only if the instance lacks the legacy launch trait.
void MinecraftSettingsWidget::maximizedToggled(bool on)
{
    m_ui->maximizedWarning->setVisible(on && (isGlobal() || (m_instance && !m_instance->legacyLaunchTrait())));
}

// Runs on the user's click and stores at once. Turning the option off also resets the path, so
// loading must not trigger it by accident.
void MinecraftSettingsWidget::dataPacksToggled(bool on)
{
    SettingsObject *object = settings();
    object->setValue(QStringLiteral("GlobalDataPacksEnabled"), on);
    if (!on)
        object->resetValue(QStringLiteral("GlobalDataPacksPath"));
}

// Runs when the field loses focus or Enter is pressed. For example, C:\packs\all is shown and
// stored as C:/packs/all. Calling setText does not emit editingFinished, so the handler does not
// call itself.
void MinecraftSettingsWidget::dataPacksPathEdited()
{
    QString path = m_ui->dataPacksPathEdit->text();
    // A path typed the Windows way is stored the way every platform reads.
    if (path.contains('\\')) {
        path.replace('\\', '/');
        m_ui->dataPacksPathEdit->setText(path);
    }
    settings()->setValue(QStringLiteral("GlobalDataPacksPath"), path);
}

void MinecraftSettingsWidget::selectDataPacksFolder()
{
    if (!m_instance)
        return;
    // An empty result means that no folder was chosen, and the stored path then stays as it is.
    QString path = m_prompts.chooseFolder(this, tr("Select Global Data Packs Folder"), m_instance->gameFolder());
    if (path.isEmpty())
        return;
    const QUrl root = QUrl::fromLocalFile(m_instance->instanceRoot());
    // A folder inside the instance is stored relative to the game folder, so it stays valid if the
    // whole instance moves. With root /i and game folder /i/mc, picking /i/mc/packs gives "packs"
    // and /i/shared gives "../shared", while /data/packs stays absolute.
    if (root.isParentOf(QUrl::fromLocalFile(path)))
        path = QDir(m_instance->gameFolder()).relativeFilePath(path);
    m_ui->dataPacksPathEdit->setText(path);
    // Setting the text from code does not emit editingFinished, so dataPacksPathEdited will not
    // store this path; it has to be done here.
    settings()->setValue(QStringLiteral("GlobalDataPacksPath"), path);
}

// Turning the override on stores the boxes as they stand, so the list starts from the compatible
// loaders that loadLoaders had checked. Turning it off resets the list.
void MinecraftSettingsWidget::loaderOverrideToggled(bool on)
{
    settings()->setValue(QStringLiteral("OverrideModDownloadLoaders"), on);
    if (on)
        storeModDownloadLoaders();
    else
        settings()->resetValue(QStringLiteral("ModDownloadLoaders"));
}

// Rewrites the whole list on each change instead of adding or removing one id. With the first and
// third boxes checked, the text holds those two ids in form order; with none checked, it holds an
// empty list.
void MinecraftSettingsWidget::storeModDownloadLoaders()
{
    QStringList chosen;
    for (const MinecraftSettingsForm::LoaderBox &loader : std::as_const(m_ui->loaderBoxes)) {
        if (loader.box->isChecked())
            chosen.append(loader.loaderId);
    }
    settings()->setValue(QStringLiteral("ModDownloadLoaders"), Json::stringListToText(chosen));
}

// Reads the value again and updates the box. Nothing here listens to this box's toggled signal, so
// the update does not write back to the setting and cannot loop.
void MinecraftSettingsWidget::latestVersionSettingChanged()
{
    m_ui->latestMCVersionGroupBox->setChecked(value(QStringLiteral("UseLatestMinecraftVersion")).toBool());
}
