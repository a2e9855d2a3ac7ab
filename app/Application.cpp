/*
 * Runs the whole start-up inside the constructor, builds the long-lived services and takes the
 * installed hooks down again in the destructor. The early steps return false to stop the run; they
 * leave the reason in m_status, and no service has been built by then. After the log is open the
 * settings are made first, because the network, icons, instance list and profilers all work on
 * that object. Several steps also hand lambdas or raw pointers to static functions of other
 * classes, which ties those classes to this object's lifetime. Messages from second processes and
 * the end of the background instance load arrive later, through signals connected here.
 */
#include "app/Application.h"

#include "app/peer/ApplicationMessage.h"
#include "app/startup/DataFolder.h"
#include "app/migration/DataMigration.h"
#include "app/GlobalSettings.h"
#include "app/peer/LocalPeer.h"
#include "app/logging/LogFile.h"
#include "app/logging/LogHandler.h"
#include "app/logging/LoggingRules.h"
#include "app/startup/Prompter.h"
#include "app/startup/StartupLog.h"
#include "app/updater/TarvoExternalUpdater.h"
#include "app/translations/TranslationsModel.h"
#include "app/updater/UpdateMarkers.h"
#include "client/ClientManager.h"
#include "core/BuildInfo.h"
#include "ui/DesktopLaunchWindows.h"
#include "ui/DesktopShell.h"
#include "core/files/FileSystem.h"
#include "core/settings/INISettingsObject.h"
#include "core/settings/Setting.h"
#include "core/logs/LogModel.h"
#include "java/JavaInstallList.h"
#include "java/tools/GenericProfilerFactory.h"
#include "java/tools/JProfilerFactory.h"
#include "java/tools/JVisualVMFactory.h"
#include "meta/Index.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/discovery/InstanceFactory.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstancePrompter.h"
#include "minecraft/instances/tasks/ModpackHandOver.h"
#include "modplatform/modpacks/ModpackPrompter.h"
#include "modplatform/modpacks/PlatformPackHandOver.h"
#include "modplatform/flame/FlameAPI.h"
#include "minecraft/auth/AccountList.h"
#include "minecraft/auth/AuthFlow.h"
#include "minecraft/launch/LaunchController.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "net/cache/HttpMetaCache.h"
#include "net/NetJob.h"
#include "platform/Console.h"
#include "ui/dialogs/WidgetMainWindowDialogs.h"
#include "ui/PixmapCache.h"
#include "ui/widgets/DialogFocusReturn.h"
#include "ui/widgets/ToolTipFilter.h"
#include "ui/pages/instance/logs/LogFormatProxyModel.h"
#include "ui/pages/instance/ServersPage.h"
#include "ui/pages/instance/WorldListPage.h"
#include "ui/WidgetLaunchDialogs.h"
#include "ui/WindowSettings.h"
#include "ui/dialogs/NetworkJobFailedDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/dialogs/modpacks/WidgetInstancePrompter.h"
#include "ui/icons/IconList.h"
#include "ui/instanceview/AccessibleInstanceView.h"
#include "ui/pages/GenericPageProvider.h"
#include "ui/pages/global/GlobalSettingsPages.h"
#include "ui/pages/global/GlobalSettingsSignals.h"
#include "ui/themes/cats/CatPainter.h"
#include "ui/themes/ThemeRegistry.h"
#include <QAbstractButton>
#include <QAccessible>
#include <QDebug>
#include <QDir>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>
#include <cstdio>
#include <utility>

namespace {

// The download cache's base folders, relative to the data folder.
const std::pair<const char *, const char *> metaCacheBases[] = {
    {"asset_indexes", "assets/indexes"},
    {"libraries", "libraries"},
    {"fmllibs", "mods/minecraftforge/libs"},
    {"general", "cache"},
    {"ATLauncherPacks", "cache/ATLauncherPacks"},
    {"FTBPacks", "cache/FTBPacks"},
    {"TechnicPacks", "cache/TechnicPacks"},
    {"FlamePacks", "cache/FlamePacks"},
    {"FlameMods", "cache/FlameMods"},
    {"ModrinthPacks", "cache/ModrinthPacks"},
    {"ModrinthModpacks", "cache/ModrinthModpacks"},
    {"translations", "translations"},
    {"meta", "meta"},
    {"java", "cache/java"},
    {"feed", "cache/feed"},
};

// The built-in instance icons, in the order the icon list searches them.
const QStringList builtinIconFolders = {
    QStringLiteral(":/icons/zephlor/32x32/instances/"),
    QStringLiteral(":/icons/zephlor/50x50/instances/"),
    QStringLiteral(":/icons/zephlor/128x128/instances/"),
    QStringLiteral(":/icons/zephlor/scalable/instances/"),
};

// Whatever the process had set before: the start-up decides itself whether it writes colour.
bool &terminalOutput()
{
    // False until the constructor stores the console check here. openLog() reads it back when it
    // sets up the log handler.
    static bool output = false;
    return output;
}

} // namespace

// QApplication keeps the reference to argc, so the caller's variable has to outlive this object.
Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // Must be stored before openLog(), which passes the value on to the log handler.
    terminalOutput() = Console::consoleIsShared();
    setIdentity();
    // The chain runs left to right and stops at the first false. The order is needed: the data
    // folder depends on the parsed options, the lock lies in the data folder, and a process that
    // does not hold the lock must not get as far as rotating the log of the one that does.
    if (!parseCommandLine() || !enterDataFolder() || !handOverToRunningProcess() || !openLog())
        return;
    // Before createSettings(), so that whatever a migration leaves in the data folder is there
    // when the settings and instances are read.
    offerDataMigrations();

    StartupEnvironment environment;
    environment.updatesEnabled = updaterPresent();
    // Saved by enterDataFolder() before it changed the working folder, so the two values can
    // differ.
    environment.workingFolderBefore = m_workingFolderAtStart;
    environment.workingFolderAfter = QDir::currentPath();
    environment.dataFolderSource = m_dataFolderSource;
    environment.binaryPath = QCoreApplication::applicationDirPath();
    environment.rootPath = m_rootPath;
    environment.launchInstanceId = m_options.launchInstanceId;
    environment.joinServer = m_options.joinServer;
    environment.joinWorld = m_options.joinWorld;
    StartupLog::writeEnvironment(environment);
    writeLiveCheckFile();

    // Comes before the other services: the proxy, the icon folder and the instance folders are
    // read from this object, and the profilers register their own settings in it.
    createSettings();
    createSettingsPages();
    createNetwork();
    createIcons();
    m_themes = std::make_unique<ThemeRegistry>();
    // The instance grid shows today's image of the chosen cat pack.
    CatPainter::setImageSource([this] { return m_themes->catPackImage(); });
    // Log lines take the applied theme's colours for their level.
    LogFormatProxyModel::setColorSource([this] { return m_themes->logColors(); });
    // This connects its saving handler to aboutToQuit before the handler below that closes the
    // log. Qt calls slots in the order of their connection, so instances are saved while the log
    // file is still open. Moving this call below that connection would turn the order around.
    createInstanceList();
    createAccounts();
    createMetaCache();
    createTranslations();
    createProfilers();
    installLaunchController();

    // The log file is closed after the instances have written what they held back.
    connect(this, &QCoreApplication::aboutToQuit, this, [] { LogHandler::closeFile(); });
    // The first computation of the flags. Later ones are triggered from createSettings() when an
    // override setting changes.
    refreshCapabilities();
    if (!handleUpdateMarkers())
        return;

    QAccessible::installFactory(instanceViewAccessibleFactory);
    // A filter on the application object sees the events of all widgets before they do. Qt asks
    // the filter installed last first, so under gamescope the tooltip filter runs ahead of this
    // one.
    installEventFilter(new DialogFocusReturn(this));
    WindowSettings::keepWindowsOnScreen(this);
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP") == QLatin1String("gamescope"))
        installEventFilter(new ToolTipFilter(this));
    m_themes->applySavedThemes(true);
    runStartupAction();
    // Messages can come in from the moment handOverToRunningProcess() connects the peer, long
    // before the services exist. The same call is made when the background load of the instances
    // ends.
    deliverHeldMessages();
}

// The log handler goes first, so nothing logged during teardown reaches a destroyed log. Then
// the services go in reverse declaration order; AppServices is removed after the last of them.
Application::~Application()
{
    LogHandler::remove();
    // Members are destroyed after this body, so the hooks are cleared while what they point to
    // still exists. A new hook that captures this or points to a member needs its counterpart
    // here. The body also runs after an early return of the constructor, when none of these hooks
    // has been set yet.
    SettingsPagesHost::install(nullptr);
    CatPainter::setImageSource({});
    LogFormatProxyModel::setColorSource({});
    InstancePrompter::install(nullptr);
    ModpackPrompter::install(nullptr);
    ModpackHandOver::install(nullptr);
    NetJob::setRetryPrompt({});
    ResourceFolderModel::setToggleConfirmation({});
    ResourceFolderModel::setFlameProjectLookup({});
    ModFolderModel::setDependencyPrompt({});
    LaunchWindows::install(nullptr);
    ServersPage::setJoinLauncher({});
    WorldListPage::setJoinLauncher({});
    // The factory refers to this object.
    if (m_launchFactoryInstalled) {
        // Cleared only when installLaunchController() set them; a factory that was there before is
        // left in place.
        LaunchControllerInterface::setFactory({});
        LaunchController::setManagedClientCheck({});
    }
}

void Application::setIdentity()
{
    const BuildInfo &build = BuildInfo::current();
    // Organisation and application get the same name, so Qt's per-user data path ends in that name
    // twice. offerDataMigrations() relies on these two levels.
    setOrganizationName(build.applicationName);
    setOrganizationDomain(build.organisationDomain);
    setApplicationName(build.applicationName);
    setApplicationDisplayName(QStringLiteral("%1 %2").arg(build.displayName, build.versionText()));
    // Two lines, the version text and then the commit; whoever shows applicationVersion() gets
    // both.
    setApplicationVersion(build.versionText() + QLatin1Char('\n') + build.gitCommit);
    setDesktopFileName(build.desktopFileName);
    // The application decides itself when to quit: windows and running games both count.
    setQuitOnLastWindowClosed(false);
    // Otherwise Qt would also quit when the last QEventLoopLocker is released.
    setQuitLockEnabled(false);
}

bool Application::parseCommandLine()
{
    // Help, version and unknown options end the process inside the parser.
    auto options = CommandLineOptions::parse(arguments());
    if (!options) {
        // The log is opened only after the data folder is known, so this error can go to stderr
        // alone.
        std::fprintf(stderr, "%s\n", qPrintable(options.error()));
        m_status = Failed;
        return false;
    }
    m_options = std::move(*options);
    return true;
}

bool Application::enterDataFolder()
{
    m_workingFolderAtStart = QDir::currentPath();
    m_rootPath = QCoreApplication::applicationDirPath();
    const DataFolder::Choice choice =
        DataFolder::choose(m_options.dataDir, QProcessEnvironment::systemEnvironment(), m_rootPath);
    // Created before it is entered, so a first run without the folder works. Either failure ends
    // the start-up with the status Failed.
    if (const auto created = DataFolder::create(choice.path); !created) {
        reportFatalError(DataFolder::createFailedTitle(), created.error());
        return false;
    }
    const auto entered = DataFolder::enter(choice.path);
    if (!entered) {
        reportFatalError(DataFolder::enterFailedTitle(), entered.error());
        return false;
    }
    // The path returned by enter(), not choice.path, is what the later steps join their file names
    // to.
    m_dataPath = *entered;
    m_dataFolderSource = choice.source;
    m_portableSetup = choice.portable;
    // Installed only after both failure exits above. When one of them was taken, the hook's
    // m_installed stays false and its destructor leaves AppServices alone.
    m_servicesHook.install(this);
    return true;
}

bool Application::handOverToRunningProcess()
{
    // The working folder is the data folder by now. Two versions started on one folder pass
    // different version texts here, yet compete for the same lock file below.
    m_identifier = LocalPeer::identifier(QDir::currentPath(), BuildInfo::current().versionText());
    // One lock for the data folder, whatever the version: two programs never share its files.
    const QString lockFile = FS::joinPaths(m_dataPath, BuildInfo::current().applicationName + QStringLiteral(".lock"));
    // As a child object it is deleted by the QObject base, which happens after the services held
    // as members are gone.
    m_peer = new LocalPeer(this, m_identifier, lockFile);
    // Unable to open the lock, the process cannot tell whether another one serves the folder;
    // handing over to nobody would only hide the reason.
    if (const QString error = m_peer->lockFileError(); !error.isEmpty()) {
        reportFatalError(DataFolder::lockFailedTitle(), DataFolder::lockFailedText(lockFile, error));
        return false;
    }
    connect(m_peer, &LocalPeer::messageReceived, this, &Application::messageReceived);
    // The primary process goes on with its start-up; the rest of the method is for a second
    // process, which only passes on its command.
    if (!m_peer->isSecondary())
        return true;

    QList<ApplicationMessage> messages;
    // Without an instance to launch, "activate" goes first and one "import" follows for each URL:
    // two URLs make three messages. With an instance id a single "launch" message is sent and the
    // import URLs are not looked at.
    if (m_options.launchInstanceId.isEmpty()) {
        messages.append({QStringLiteral("activate"), {}});
        for (const QUrl &url : std::as_const(m_options.importUrls))
            messages.append({QStringLiteral("import"), {{QStringLiteral("url"), url.toString()}}});
    } else {
        ApplicationMessage launch{QStringLiteral("launch"), {{QStringLiteral("id"), m_options.launchInstanceId}}};
        // The server wins: when both a server and a world are given, only "server" is sent.
        if (!m_options.joinServer.isEmpty())
            launch.args.insert(QStringLiteral("server"), m_options.joinServer);
        else if (!m_options.joinWorld.isEmpty())
            launch.args.insert(QStringLiteral("world"), m_options.joinWorld);
        if (!m_options.launchProfileName.isEmpty())
            launch.args.insert(QStringLiteral("profile"), m_options.launchProfileName);
        // The arguments are text, so the flag travels as "true". The name goes along even when it
        // is empty; without the offline request neither key is present.
        if (m_options.offlineRequested) {
            launch.args.insert(QStringLiteral("offline_enabled"), QStringLiteral("true"));
            launch.args.insert(QStringLiteral("offline_name"), m_options.offlinePlayerName);
        }
        messages.append(launch);
    }

    // Every message counts: a lost "import" is as much a failure as a lost last message.
    for (const ApplicationMessage &message : std::as_const(messages)) {
        // The first failure ends the loop. Messages sent before it have already been delivered and
        // are not taken back.
        if (const auto sent = m_peer->forwardMessage(message.toJson()); !sent) {
            std::fprintf(stderr, "Unable to redirect command to already running instance\n");
            std::fprintf(stderr, "The \"%s\" command was not delivered: %s\n", qPrintable(message.command),
                         qPrintable(sent.error()));
            m_status = Failed;
            return false;
        }
    }
    // False although all went well: the running process has the command, so this one must not
    // start services. Succeeded is what turns the early end into exit code 0.
    m_status = Succeeded;
    return false;
}

bool Application::openLog()
{
    // Rotation comes first, while this process has no log file open yet.
    LogFile::rotate(m_dataPath);
    auto file = LogFile::open(m_dataPath);
    if (!file) {
        reportFatalError(LogFile::openFailedTitle(), file.error());
        return false;
    }
    m_logFile = std::move(*file);
    m_logModel = std::make_unique<LogModel>();
    // The handler gets raw pointers, so file and model must exist before this call and stay until
    // LogHandler::remove(). Both are declared last in the class and are therefore the first
    // members to be destroyed, which is why the destructor starts with that removal.
    LogHandler::install({m_logFile.get(), m_logModel.get(), terminalOutput(), nullptr});

    // True only when nothing chose another place: no folder on the command line, no portable setup
    // and no environment variable. A variable set to empty text counts as not set.
    const bool perUserDataFolder = m_options.dataDir.isEmpty() && !m_portableSetup &&
                                   qEnvironmentVariableIsEmpty(qPrintable(DataFolder::environmentVariable()));
    LoggingRules::load(m_dataPath, m_rootPath, perUserDataFolder);
    qInfo() << "<> Log initialized.";
    return true;
}

void Application::offerDataMigrations()
{
    // The path ends in organisation and application name, so "../.." climbs back to the folder
    // shared by all programs. On Linux ~/.local/share/Name/Name/../../Dorvak is
    // ~/.local/share/Dorvak.
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // When this offer returns true the second one is skipped.
    if (DataMigration::offer(m_dataPath, FS::joinPaths(appData, QStringLiteral("../../Dorvak")),
                             QStringLiteral("Dorvak"), QStringLiteral("dorvak.cfg")))
        return;
    DataMigration::offer(m_dataPath, FS::joinPaths(appData, QStringLiteral("../../zephlor")), QStringLiteral("Zephlor"),
                         QStringLiteral("zephlor.cfg"));
}

void Application::writeLiveCheckFile()
{
    if (!m_options.writeLiveCheckFile)
        return;
    QFile file(FS::joinPaths(m_dataPath, CommandLineOptions::liveCheckFileName));
    // A failure here is only logged; the start-up goes on without the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Could not open" << CommandLineOptions::liveCheckFileName << "for writing:" << file.errorString();
        return;
    }
    const QByteArray content = m_identifier.toUtf8();
    // write() returns -1 on an error and may return less than asked. Both count as failure, and
    // the file is removed so that no partial identifier stays behind.
    if (file.write(content) != content.size()) {
        qWarning() << "Could not write into" << CommandLineOptions::liveCheckFileName << "error:" << file.errorString();
        file.remove();
    }
}

void Application::createSettingsPages()
{
    auto pages = std::make_unique<GenericPageProvider>(tr("Settings"));
    GlobalSettingsPages::addTo(*pages, GlobalSettingsPages::Accounts::Included);
    m_settingsPages = std::move(pages);
    // From here on the settings pages reach the application through this interface; the destructor
    // withdraws it before m_settingsPages is destroyed.
    SettingsPagesHost::install(this);
    // The instance settings pages of every window follow the dialog through these.
    connect(this, &Application::globalSettingsAboutToOpen, &GlobalSettingsSignals::instance(),
            &GlobalSettingsSignals::aboutToOpen);
    connect(this, &Application::globalSettingsApplied, &GlobalSettingsSignals::instance(),
            &GlobalSettingsSignals::applied);
    PixmapCache::setInstance(new PixmapCache(this));
    qInfo() << "<> Settings loaded.";
}

void Application::createIcons()
{
    const QString iconsFolder = m_settings->value(QStringLiteral("IconsDir")).toString();
    m_icons = std::make_unique<IconList>(builtinIconFolders, iconsFolder);
    if (const auto setting = m_settings->findSetting(QStringLiteral("IconsDir"))) {
        // The icon list is also the context object, so Qt drops the connection when the list is
        // destroyed and the captured raw pointer is not used afterwards.
        connect(setting.get(), &Setting::SettingChanged, m_icons.get(),
                [icons = m_icons.get()](const Setting &, const QVariant &value) {
                    icons->directoryChanged(value.toString());
                });
    }
    qInfo() << "<> Instance icons initialized.";
}

void Application::createTranslations()
{
    // A relative path, resolved against the working folder. As that is the data folder, it names
    // the same place as the "translations" base that createMetaCache() registers.
    m_translations = std::make_unique<TranslationsModel>(QStringLiteral("translations"));
    m_translations->downloadIndex();
    qInfo() << "Your language is" << m_translations->selectedLanguage();
    qInfo() << "<> Translations loaded.";
}

bool Application::handleUpdateMarkers()
{
    if (UpdateMarkers::check(m_dataPath))
        return true;
    // The status stays Starting: main() runs the event loop, which ends at once with 1.
    quitLater(1);
    return false;
}

void Application::reportFatalError(const QString &title, const QString &text)
{
    // The callers fail before settings and services exist, so nothing here may use them. The
    // status is set first and holds whatever the prompt returns.
    m_status = Failed;
    PromptRequest request;
    request.kind = PromptRequest::Kind::Critical;
    request.title = title;
    request.text = text;
    request.buttons = QMessageBox::Ok;
    request.defaultButton = QMessageBox::NoButton;
    Prompter::ask(request);
}

void Application::quitLater(int exitCode)
{
    // QCoreApplication::exit() has no effect while no event loop runs, and start-up happens before
    // exec(). As a queued call it waits in the event queue until the loop takes it up; the code is
    // copied into the lambda, since this method has returned by then.
    QMetaObject::invokeMethod(this, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

void Application::createSettings()
{
    m_settings = std::make_unique<INISettingsObject>(GlobalSettings::fileNames());
    GlobalSettings::registerAll(*m_settings, m_logModel.get());
    // A key or client id typed into the services page counts from the next request on: the
    // pages and the request headers read the capabilities when they need them.
    const auto followKeys = [this](const Setting &setting) {
        const QString id = setting.id();
        if (id == QLatin1String("FlameKeyOverride") || id == QLatin1String("MSAClientIDOverride"))
            refreshCapabilities();
    };
    // A reset is announced by a signal of its own, so both are connected; otherwise going back to
    // the built-in key would leave the old flags in place.
    connect(m_settings.get(), &SettingsObject::SettingChanged, this, followKeys);
    connect(m_settings.get(), &SettingsObject::settingReset, this, followKeys);
    m_playTime = std::make_unique<INISettingsObject>(GlobalSettings::playTimeFileName());
    GlobalSettings::registerPlayTime(*m_playTime);
}

void Application::createInstanceList()
{
    const QString instanceDir = m_settings->value(QStringLiteral("InstanceDir")).toString();
    QStringList roots{instanceDir};
    const QStringList additional = m_settings->value(QStringLiteral("AdditionalInstanceDirs")).toStringList();
    for (const QString &root : additional) {
        // The main folder stays first; empty entries and repeats are dropped. "instances" with the
        // additional list "", "packs", "instances", "packs" gives "instances", "packs". The
        // comparison is by text, not by resolved path.
        if (!root.isEmpty() && !roots.contains(root))
            roots.append(root);
    }
    qDebug() << "Instance path              :" << instanceDir;
    if (FS::pathHasBang(QDir(instanceDir)))
        qWarning() << "Your instance path contains '!' and this is known to cause java problems!";

    // Game folders open as game instances; the list asks the factory for each one it loads.
    InstanceFactory::setGameCreator(
        [](SettingsObject *globalSettings, std::unique_ptr<SettingsObject> settings, const QString &rootDir) {
            return std::unique_ptr<BaseInstance>(
                std::make_unique<MinecraftInstance>(globalSettings, std::move(settings), rootDir));
        });
    // The list keeps to the settings and the pack hand-over below to the list, through raw
    // pointers. The members are declared settings, list, hand-over, so they are destroyed the
    // other way round; keep that order in the header.
    m_instances = std::make_unique<InstanceList>(m_settings.get(), roots);
    // Instance creation and the instance folder operations ask through message boxes.
    m_instancePrompter = std::make_unique<WidgetInstancePrompter>();
    // One object serves both prompter interfaces, so both have to be uninstalled before it is
    // destroyed.
    InstancePrompter::install(m_instancePrompter.get());
    ModpackPrompter::install(m_instancePrompter.get());
    // Imported platform packs are built by their installers, which look up earlier versions here.
    m_packHandOver = std::make_unique<PlatformPackHandOver>(m_instances.get());
    ModpackHandOver::install(m_packHandOver.get());
    // A download job whose requests still fail after its own retries asks the user, without
    // blocking, whether to try them again.
    NetJob::setRetryPrompt([](const NetJobRetryQuestion &question, std::function<void(bool)> answer) {
        // The active window is looked up when the question comes up, not when the hook is set; it
        // is null when no window of the program is active.
        return NetworkJobFailedDialog::ask(question, std::move(answer), QApplication::activeWindow());
    });
    ResourceFolderModel::setToggleConfirmation([](const QString &title, const QString &text) {
        // The box has no parent, so the unique_ptr is its only owner. "No" is the default button,
        // and exec() blocks until the user has answered.
        std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(nullptr, title, text, QMessageBox::Warning,
                                                                      QMessageBox::Yes | QMessageBox::No,
                                                                      QMessageBox::No));
        return box->exec() == QMessageBox::Yes;
    });
    ResourceFolderModel::setFlameProjectLookup([](const QString &projectId) {
        const ResourceAPI::ProjectInfo info = FlameAPI().projectInfoTask(projectId);
        return ResourceFolderModel::ProjectRequest{info.job, info.pack};
    });
    ModFolderModel::setDependencyPrompt([](const ModFolderModel::DependencyQuestion &question) {
        std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(
            nullptr, question.title, question.text, QMessageBox::Warning,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No));
        // The standard buttons keep their roles and only get new texts, so the switch below can
        // still tell the answers apart by Yes and No.
        box->button(QMessageBox::Yes)->setText(question.toggleRequiredText);
        box->button(QMessageBox::No)->setText(question.onlySelectedText);
        box->setDetailedText(question.detailedText);
        switch (box->exec()) {
        case QMessageBox::Yes:
            return ModFolderModel::DependencyAnswer::ToggleRequired;
        case QMessageBox::No:
            return ModFolderModel::DependencyAnswer::OnlySelected;
        // Takes the Cancel button and a box closed without an answer, so neither changes a mod.
        default:
            return ModFolderModel::DependencyAnswer::Cancel;
        }
    });
    for (const QString &id : {QStringLiteral("InstanceDir"), QStringLiteral("AdditionalInstanceDirs")}) {
        // Both settings lead to the same slot, as either one changes the set of instance folders.
        if (const auto setting = m_settings->findSetting(id))
            connect(setting.get(), &Setting::SettingChanged, m_instances.get(), &InstanceList::on_InstFolderChanged);
    }
    qInfo() << "Loading Instances...";
    // Connected before the load is started below, so its end cannot be missed.
    connect(m_instances.get(), &InstanceList::instancesLoaded, this, [this] {
        qInfo() << "<> Instances loaded.";
        deliverHeldMessages();
    });
    // An instance asked for on the command line is looked up before anything shows; otherwise
    // the main window shows at once and the list fills in while the start-up goes on.
    if (m_options.launchInstanceId.isEmpty() && m_options.showInstanceId.isEmpty()) {
        m_instances->loadInBackground();
    } else {
        m_instances->reloadInstances();
        qInfo() << "<> Instances loaded.";
    }

    // Whatever an instance still holds back is written before the program ends.
    connect(this, &QCoreApplication::aboutToQuit, this, [this] {
        for (int row = 0; row < m_instances->rowCount(); ++row)
            m_instances->instanceAt(row)->saveNow();
    });
}

void Application::createNetwork()
{
    // Has to exist before applyProxySettings(), which also gives the proxy to this manager. It is
    // declared ahead of the other services and so is destroyed after them.
    m_network = std::make_unique<QNetworkAccessManager>();
    // A stored port that does not read as a number arrives as 0.
    applyProxySettings(m_settings->value(QStringLiteral("ProxyType")).toString(),
                       m_settings->value(QStringLiteral("ProxyAddr")).toString(),
                       quint16(m_settings->value(QStringLiteral("ProxyPort")).toUInt()),
                       m_settings->value(QStringLiteral("ProxyUser")).toString(),
                       m_settings->value(QStringLiteral("ProxyPass")).toString());
    qInfo() << "<> Network done.";
}

void Application::createAccounts()
{
    qInfo() << "Loading accounts...";
    // A browser sign-in opens the Microsoft page in the user's own browser.
    AuthFlow::setBrowserOpener([](const QUrl &url) { DesktopShell::openWebUrl(url); });
    m_accounts = std::make_unique<AccountList>();
    // The path must be set before the file is read, and fillQueue() follows the reading because
    // the list has no stored accounts before that.
    m_accounts->setStoragePath(FS::joinPaths(m_dataPath, QStringLiteral("accounts.json")));
    m_accounts->readAccountsFile();
    m_accounts->fillQueue();
    qInfo() << "<> Accounts loaded.";
}

void Application::createMetaCache()
{
    m_metacache = std::make_unique<HttpMetaCache>(QStringLiteral("metacache"));
    // Turns each table entry into an absolute folder: with the data folder /data, "FlameMods"
    // becomes /data/cache/FlameMods. All bases are registered before loadFile() reads the index.
    for (const auto &[base, folder] : metaCacheBases)
        m_metacache->registerBase(QString::fromLatin1(base),
                                  FS::joinPaths(m_dataPath, QString::fromLatin1(folder)));
    m_metacache->loadFile();
    qInfo() << "<> Cache initialized.";
}

void Application::createProfilers()
{
    m_profilers[QStringLiteral("jprofiler")] = std::make_shared<JProfilerFactory>();
    m_profilers[QStringLiteral("jvisualvm")] = std::make_shared<JVisualVMFactory>();
    m_profilers[QStringLiteral("generic")] = std::make_shared<GenericProfilerFactory>();
    // Needs the settings object from createSettings(). A factory added to the map above has its
    // settings registered here without further code.
    for (const auto &[name, factory] : m_profilers)
        factory->registerSettings(*m_settings);
}

void Application::installLaunchController()
{
    m_launchWindows = std::make_unique<DesktopLaunchWindows>([this] { openMainWindow(); });
    LaunchWindows::install(m_launchWindows.get());
    // The null account and the empty offline name are the defaults of launch(). Both join
    // launchers are set before the factory check below, so they work with a foreign factory too.
    ServersPage::setJoinLauncher([this](BaseInstance *instance, const MinecraftTarget::Ptr &target) {
        launch(instance, LaunchMode::Normal, target, nullptr, QString());
    });
    WorldListPage::setJoinLauncher([this](BaseInstance *instance, const MinecraftTarget::Ptr &target) {
        launch(instance, LaunchMode::Normal, target, nullptr, QString());
    });
    // A test harness may have put controllers of its own in place.
    if (LaunchControllerInterface::hasFactory())
        return;
    m_launchFactoryInstalled = true;
    // Every launch of a managed instance brings its client files in step first.
    LaunchController::setManagedClientCheck([](BaseInstance *instance) { return ClientManager::ensureManaged(instance); });
    LaunchControllerInterface::setFactory([this](const LaunchRequest &request) {
        // The page callback can run long after the request was made. The QPointer turns null when
        // the instance is deleted in the meantime, and then no window is opened.
        QPointer<BaseInstance> instance = request.instance;
        auto dialogs = std::make_unique<WidgetLaunchDialogs>([this, instance](const QString &page) {
            if (instance)
                openInstanceWindow(instance, page);
        });
        // The controller takes ownership of the dialogs, so each launch has a set of its own.
        return LaunchControllerInterface::Ptr(new LaunchController(request, std::move(dialogs)));
    });
}
