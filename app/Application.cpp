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
#include "minecraft/instances/InstanceFactory.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstancePrompter.h"
#include "minecraft/instances/tasks/ModpackHandOver.h"
#include "modplatform/ModpackPrompter.h"
#include "modplatform/PlatformPackHandOver.h"
#include "minecraft/auth/AccountList.h"
#include "minecraft/auth/AuthFlow.h"
#include "minecraft/launch/LaunchController.h"
#include "minecraft/mod/LocalResourceUtils.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/mod/ResourceFolderModel.h"
#include "net/HttpMetaCache.h"
#include "net/NetJob.h"
#include "platform/Console.h"
#include "platform/ElevatedProcess.h"
#include "ui/InstanceWindow.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/WidgetMainWindowDialogs.h"
#include "ui/PixmapCache.h"
#include "ui/widgets/DialogFocusReturn.h"
#include "ui/widgets/ToolTipFilter.h"
#include "ui/ViewLogWindow.h"
#include "ui/pages/instance/LogFormatProxyModel.h"
#include "ui/pages/instance/OtherLogsPage.h"
#include "ui/pages/instance/ServersPage.h"
#include "ui/pages/instance/WorldListPage.h"
#include "ui/WidgetLaunchDialogs.h"
#include "ui/dialogs/NetworkJobFailedDialog.h"
#include "ui/dialogs/PageDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/dialogs/WidgetInstancePrompter.h"
#include "ui/icons/IconList.h"
#include "ui/instanceview/AccessibleInstanceView.h"
#include "ui/pages/GenericPageProvider.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/global/APIPage.h"
#include "ui/pages/global/AccountListPage.h"
#include "ui/pages/global/AppearancePage.h"
#include "ui/pages/global/ExternalToolsPage.h"
#include "ui/pages/global/JavaPage.h"
#include "ui/pages/global/LanguagePage.h"
#include "ui/pages/global/LauncherPage.h"
#include "ui/pages/global/GlobalSettingsSignals.h"
#include "ui/pages/global/MinecraftPage.h"
#include "ui/pages/global/ProxyPage.h"
#include "ui/themes/CatPainter.h"
#include "ui/themes/ThemeRegistry.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLayout>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QProcess>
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

QString proxyKindPrefix(QNetworkProxy::ProxyType type)
{
    switch (type) {
    case QNetworkProxy::DefaultProxy:
        return QStringLiteral("Default proxy: ");
    case QNetworkProxy::Socks5Proxy:
        return QStringLiteral("Socks5 proxy: ");
    case QNetworkProxy::HttpProxy:
        return QStringLiteral("HTTP proxy: ");
    case QNetworkProxy::HttpCachingProxy:
        return QStringLiteral("HTTP caching: ");
    case QNetworkProxy::FtpCachingProxy:
        return QStringLiteral("FTP caching: ");
    default:
        return QStringLiteral("DERP proxy: ");
    }
}

// Whatever the process had set before: the start-up decides itself whether it writes colour.
bool &terminalOutput()
{
    static bool output = false;
    return output;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    terminalOutput() = Console::consoleIsShared();
    setIdentity();
    if (!parseCommandLine() || !enterDataFolder() || !handOverToRunningProcess() || !openLog())
        return;
    offerDataMigrations();

    StartupEnvironment environment;
    environment.updatesEnabled = updaterPresent();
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

    createSettings();
    createSettingsPages();
    createNetwork();
    createIcons();
    m_themes = std::make_unique<ThemeRegistry>();
    // The instance grid shows today's image of the chosen cat pack.
    CatPainter::setImageSource([this] { return m_themes->catPackImage(); });
    // Log lines take the applied theme's colours for their level.
    LogFormatProxyModel::setColorSource([this] { return m_themes->logColors(); });
    createInstanceList();
    createAccounts();
    createMetaCache();
    createTranslations();
    createProfilers();
    installLaunchController();

    // The log file is closed after the instances have written what they held back.
    connect(this, &QCoreApplication::aboutToQuit, this, [] { LogHandler::closeFile(); });
    refreshCapabilities();
    if (!handleUpdateMarkers())
        return;

    QAccessible::installFactory(instanceViewAccessibleFactory);
    installEventFilter(new DialogFocusReturn(this));
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP") == QLatin1String("gamescope"))
        installEventFilter(new ToolTipFilter(this));
    m_themes->applySavedThemes(true);
    runStartupAction();
    deliverHeldMessages();
}

// The log handler goes first, so nothing logged during teardown reaches a destroyed log. Then
// the services go in reverse declaration order; AppServices is removed after the last of them.
Application::~Application()
{
    LogHandler::remove();
    SettingsPagesHost::install(nullptr);
    CatPainter::setImageSource({});
    LogFormatProxyModel::setColorSource({});
    InstancePrompter::install(nullptr);
    ModpackPrompter::install(nullptr);
    ModpackHandOver::install(nullptr);
    NetJob::setRetryPrompt({});
    ResourceFolderModel::setToggleConfirmation({});
    ModFolderModel::setDependencyPrompt({});
    LaunchWindows::install(nullptr);
    ServersPage::setJoinLauncher({});
    WorldListPage::setJoinLauncher({});
    // The factory refers to this object.
    if (m_launchFactoryInstalled) {
        LaunchControllerInterface::setFactory({});
        LaunchController::setManagedClientCheck({});
    }
}

void Application::setIdentity()
{
    const BuildInfo &build = BuildInfo::current();
    setOrganizationName(build.applicationName);
    setOrganizationDomain(build.organisationDomain);
    setApplicationName(build.applicationName);
    setApplicationDisplayName(QStringLiteral("%1 %2").arg(build.displayName, build.versionText()));
    setApplicationVersion(build.versionText() + QLatin1Char('\n') + build.gitCommit);
    setDesktopFileName(build.desktopFileName);
    // The application decides itself when to quit: windows and running games both count.
    setQuitOnLastWindowClosed(false);
    setQuitLockEnabled(false);
}

bool Application::parseCommandLine()
{
    // Help, version and unknown options end the process inside the parser.
    auto options = CommandLineOptions::parse(arguments());
    if (!options) {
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
    if (const auto created = DataFolder::create(choice.path); !created) {
        reportFatalError(DataFolder::createFailedTitle(), created.error());
        return false;
    }
    const auto entered = DataFolder::enter(choice.path);
    if (!entered) {
        reportFatalError(DataFolder::enterFailedTitle(), entered.error());
        return false;
    }
    m_dataPath = *entered;
    m_dataFolderSource = choice.source;
    m_portableSetup = choice.portable;
    m_servicesHook.install(this);
    return true;
}

bool Application::handOverToRunningProcess()
{
    m_identifier = LocalPeer::identifier(QDir::currentPath(), BuildInfo::current().versionText());
    // One lock for the data folder, whatever the version: two programs never share its files.
    const QString lockFile = FS::joinPaths(m_dataPath, BuildInfo::current().applicationName + QStringLiteral(".lock"));
    m_peer = new LocalPeer(this, m_identifier, lockFile);
    // Unable to open the lock, the process cannot tell whether another one serves the folder;
    // handing over to nobody would only hide the reason.
    if (const QString error = m_peer->lockFileError(); !error.isEmpty()) {
        reportFatalError(DataFolder::lockFailedTitle(), DataFolder::lockFailedText(lockFile, error));
        return false;
    }
    connect(m_peer, &LocalPeer::messageReceived, this, &Application::messageReceived);
    if (!m_peer->isSecondary())
        return true;

    QList<ApplicationMessage> messages;
    if (m_options.launchInstanceId.isEmpty()) {
        messages.append({QStringLiteral("activate"), {}});
        for (const QUrl &url : std::as_const(m_options.importUrls))
            messages.append({QStringLiteral("import"), {{QStringLiteral("url"), url.toString()}}});
    } else {
        ApplicationMessage launch{QStringLiteral("launch"), {{QStringLiteral("id"), m_options.launchInstanceId}}};
        if (!m_options.joinServer.isEmpty())
            launch.args.insert(QStringLiteral("server"), m_options.joinServer);
        else if (!m_options.joinWorld.isEmpty())
            launch.args.insert(QStringLiteral("world"), m_options.joinWorld);
        if (!m_options.launchProfileName.isEmpty())
            launch.args.insert(QStringLiteral("profile"), m_options.launchProfileName);
        if (m_options.offlineRequested) {
            launch.args.insert(QStringLiteral("offline_enabled"), QStringLiteral("true"));
            launch.args.insert(QStringLiteral("offline_name"), m_options.offlinePlayerName);
        }
        messages.append(launch);
    }

    // Every message counts: a lost "import" is as much a failure as a lost last message.
    for (const ApplicationMessage &message : std::as_const(messages)) {
        if (const auto sent = m_peer->forwardMessage(message.toJson()); !sent) {
            std::fprintf(stderr, "Unable to redirect command to already running instance\n");
            std::fprintf(stderr, "The \"%s\" command was not delivered: %s\n", qPrintable(message.command),
                         qPrintable(sent.error()));
            m_status = Failed;
            return false;
        }
    }
    m_status = Succeeded;
    return false;
}

bool Application::openLog()
{
    LogFile::rotate(m_dataPath);
    auto file = LogFile::open(m_dataPath);
    if (!file) {
        reportFatalError(LogFile::openFailedTitle(), file.error());
        return false;
    }
    m_logFile = std::move(*file);
    m_logModel = std::make_unique<LogModel>();
    LogHandler::install({m_logFile.get(), m_logModel.get(), terminalOutput(), nullptr});

    const bool perUserDataFolder = m_options.dataDir.isEmpty() && !m_portableSetup &&
                                   qEnvironmentVariableIsEmpty(qPrintable(DataFolder::environmentVariable()));
    LoggingRules::load(m_dataPath, m_rootPath, perUserDataFolder);
    qInfo() << "<> Log initialized.";
    return true;
}

void Application::offerDataMigrations()
{
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Could not open" << CommandLineOptions::liveCheckFileName << "for writing:" << file.errorString();
        return;
    }
    const QByteArray content = m_identifier.toUtf8();
    if (file.write(content) != content.size()) {
        qWarning() << "Could not write into" << CommandLineOptions::liveCheckFileName << "error:" << file.errorString();
        file.remove();
    }
}

void Application::createSettingsPages()
{
    auto pages = std::make_unique<GenericPageProvider>(tr("Settings"));
    pages->addPage<LauncherPage>();
    pages->addPage<LanguagePage>();
    pages->addPage<AppearancePage>();
    pages->addPage<MinecraftPage>();
    pages->addPage<JavaPage>();
    pages->addPage<AccountListPage>();
    pages->addPage<APIPage>();
    pages->addPage<ExternalToolsPage>();
    pages->addPage<ProxyPage>();
    m_settingsPages = std::move(pages);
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
        connect(setting.get(), &Setting::SettingChanged, m_icons.get(),
                [icons = m_icons.get()](const Setting &, const QVariant &value) {
                    icons->directoryChanged(value.toString());
                });
    }
    qInfo() << "<> Instance icons initialized.";
}

void Application::createTranslations()
{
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
    QMetaObject::invokeMethod(this, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

void Application::createSettings()
{
    m_settings = std::make_unique<INISettingsObject>(GlobalSettings::fileNames());
    GlobalSettings::registerAll(*m_settings, m_logModel.get());
    m_playTime = std::make_unique<INISettingsObject>(GlobalSettings::playTimeFileName());
    GlobalSettings::registerPlayTime(*m_playTime);
}

void Application::createInstanceList()
{
    const QString instanceDir = m_settings->value(QStringLiteral("InstanceDir")).toString();
    QStringList roots{instanceDir};
    const QStringList additional = m_settings->value(QStringLiteral("AdditionalInstanceDirs")).toStringList();
    for (const QString &root : additional) {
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
    m_instances = std::make_unique<InstanceList>(m_settings.get(), roots);
    // Instance creation and the instance folder operations ask through message boxes.
    m_instancePrompter = std::make_unique<WidgetInstancePrompter>();
    InstancePrompter::install(m_instancePrompter.get());
    ModpackPrompter::install(m_instancePrompter.get());
    // Imported platform packs are built by their installers, which look up earlier versions here.
    m_packHandOver = std::make_unique<PlatformPackHandOver>(m_instances.get());
    ModpackHandOver::install(m_packHandOver.get());
    // A download job whose requests still fail after its own retries asks the user, without
    // blocking, whether to try them again.
    NetJob::setRetryPrompt([](const NetJobRetryQuestion &question, std::function<void(bool)> answer) {
        NetworkJobFailedDialog::ask(question, std::move(answer), QApplication::activeWindow());
    });
    ResourceFolderModel::setToggleConfirmation([](const QString &title, const QString &text) {
        std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(nullptr, title, text, QMessageBox::Warning,
                                                                      QMessageBox::Yes | QMessageBox::No,
                                                                      QMessageBox::No));
        return box->exec() == QMessageBox::Yes;
    });
    ModFolderModel::setDependencyPrompt([](const ModFolderModel::DependencyQuestion &question) {
        std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(
            nullptr, question.title, question.text, QMessageBox::Warning,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No));
        box->button(QMessageBox::Yes)->setText(question.toggleRequiredText);
        box->button(QMessageBox::No)->setText(question.onlySelectedText);
        box->setDetailedText(question.detailedText);
        switch (box->exec()) {
        case QMessageBox::Yes:
            return ModFolderModel::DependencyAnswer::ToggleRequired;
        case QMessageBox::No:
            return ModFolderModel::DependencyAnswer::OnlySelected;
        default:
            return ModFolderModel::DependencyAnswer::Cancel;
        }
    });
    for (const QString &id : {QStringLiteral("InstanceDir"), QStringLiteral("AdditionalInstanceDirs")}) {
        if (const auto setting = m_settings->findSetting(id))
            connect(setting.get(), &Setting::SettingChanged, m_instances.get(), &InstanceList::on_InstFolderChanged);
    }
    qInfo() << "Loading Instances...";
    m_instances->reloadInstances();
    qInfo() << "<> Instances loaded.";

    // Whatever an instance still holds back is written before the program ends.
    connect(this, &QCoreApplication::aboutToQuit, this, [this] {
        for (int row = 0; row < m_instances->rowCount(); ++row)
            m_instances->instanceAt(row)->saveNow();
    });
}

void Application::createNetwork()
{
    m_network = std::make_unique<QNetworkAccessManager>();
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
    m_accounts->setStoragePath(FS::joinPaths(m_dataPath, QStringLiteral("accounts.json")));
    m_accounts->readAccountsFile();
    m_accounts->fillQueue();
    qInfo() << "<> Accounts loaded.";
}

void Application::createMetaCache()
{
    m_metacache = std::make_unique<HttpMetaCache>(QStringLiteral("metacache"));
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
    for (const auto &[name, factory] : m_profilers)
        factory->registerSettings(*m_settings);
}

void Application::installLaunchController()
{
    m_launchWindows = std::make_unique<DesktopLaunchWindows>([this] { openMainWindow(); });
    LaunchWindows::install(m_launchWindows.get());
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
        QPointer<BaseInstance> instance = request.instance;
        auto dialogs = std::make_unique<WidgetLaunchDialogs>([this, instance](const QString &page) {
            if (instance)
                openInstanceWindow(instance, page);
        });
        return LaunchControllerInterface::Ptr(new LaunchController(request, std::move(dialogs)));
    });
}

SettingsObject *Application::globalSettings()
{
    return m_settings.get();
}

QNetworkAccessManager *Application::network()
{
    return m_network.get();
}

HttpMetaCache *Application::metacache()
{
    return m_metacache.get();
}

SavePathRegistry &Application::savePaths()
{
    return m_savePaths;
}

int Application::capabilities() const
{
    return m_capabilities;
}

void Application::refreshCapabilities()
{
    m_capabilities = 0;
    if (!msaClientId().isEmpty())
        m_capabilities |= SupportsMSA;
    if (!flameApiKey().isEmpty())
        m_capabilities |= SupportsFlame;
}

QString Application::userAgent() const
{
    return userAgentString();
}

QString Application::userAgentString() const
{
    QString agent = m_settings->value(QStringLiteral("UserAgentOverride")).toString();
    if (agent.isEmpty())
        return BuildInfo::current().userAgent;
    const QString version = BuildInfo::current().versionText();
    return agent.replace(QStringLiteral("$LAUNCHER_VER"), version, Qt::CaseSensitive);
}

QString Application::msaClientId() const
{
    const QString clientId = m_settings->value(QStringLiteral("MSAClientIDOverride")).toString();
    return clientId.isEmpty() ? BuildInfo::current().msaClientId : clientId;
}

QString Application::flameApiKey() const
{
    const QString key = m_settings->value(QStringLiteral("FlameKeyOverride")).toString();
    return key.isEmpty() ? BuildInfo::current().flameApiKey : key;
}

QString Application::modrinthApiToken() const
{
    return m_settings->value(QStringLiteral("ModrinthToken")).toString();
}

SettingsObject *Application::playTimeSettings()
{
    return m_playTime.get();
}

AccountList *Application::accounts()
{
    return m_accounts.get();
}

InstanceList *Application::instances()
{
    return m_instances.get();
}

bool Application::saveIconImage(const QString &iconKey, int size, const QString &path) const
{
    if (!m_icons)
        return false;
    const QIcon icon = m_icons->iconFor(iconKey);
    return !icon.isNull() && icon.pixmap(size, size, QIcon::Normal, QIcon::Off).save(path, "PNG");
}

QIcon Application::instanceIcon(const QString &iconKey) const
{
    return m_icons ? m_icons->iconFor(iconKey) : QIcon();
}

IconList *Application::icons()
{
    return m_icons.get();
}

ThemeRegistry *Application::themeRegistry()
{
    return m_themes.get();
}

TranslationsModel *Application::translations()
{
    return m_translations.get();
}

ExternalUpdater *Application::updater() const
{
    return m_updater.get();
}

const Application::ProfilerFactories &Application::profilers() const
{
    return m_profilers;
}

LogModel *Application::logModel()
{
    return m_logModel.get();
}

Meta::Index *Application::metaIndex()
{
    if (!m_metaIndex)
        m_metaIndex = std::make_unique<Meta::Index>();
    return m_metaIndex.get();
}

JavaInstallList *Application::javaInstallList()
{
    if (!m_javaList)
        m_javaList = std::make_unique<JavaInstallList>();
    return m_javaList.get();
}

QString Application::findJarFile(const QString &name) const
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString folders[] = {
        FS::joinPaths(m_rootPath, QStringLiteral("jars")),
        FS::joinPaths(programFolder, QStringLiteral("jars")),
        FS::joinPaths(programFolder, QStringLiteral("../jars")),
    };
    for (const QString &folder : folders) {
        const QString path = FS::joinPaths(folder, name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString Application::javaInstallDir() const
{
    return m_settings->value(QStringLiteral("JavaDir")).toString();
}

bool Application::updaterPresent() const
{
    if (!BuildInfo::current().updaterEnabled)
        return false;
    return QFileInfo(FS::joinPaths(m_rootPath, updaterProgramName())).isFile();
}

QString Application::updaterProgramName()
{
    return ElevatedProcess::programFileName(BuildInfo::current().executableName + QStringLiteral("_updater"));
}

void Application::applyProxySettings(const QString &type, const QString &address, quint16 port,
                                     const QString &user, const QString &password)
{
    if (type == QLatin1String("SOCKS5") || type == QLatin1String("HTTP")) {
        const auto kind = type == QLatin1String("SOCKS5") ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy;
        QNetworkProxy::setApplicationProxy(QNetworkProxy(kind, address, port, user, password));
    } else if (type == QLatin1String("None")) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    } else {
        // Any other type, such as the settings page's default choice, follows the system.
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    }

    qDebug() << "Detecting proxy settings...";
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    if (m_network)
        m_network->setProxy(proxy);

    // Host and port only: the user name and password stay out of the log.
    if (proxy.type() == QNetworkProxy::NoProxy)
        qDebug() << "Using no proxy is an option!";
    else
        qDebug().noquote() << proxyKindPrefix(proxy.type())
                                  + QStringLiteral("%1:%2").arg(proxy.hostName()).arg(proxy.port());
}

std::optional<LanguageSelectionWidget::Translations> Application::languageTranslations()
{
    TranslationsModel *model = m_translations.get();
    if (!model)
        return std::nullopt;
    LanguageSelectionWidget::Translations translations;
    translations.model = model;
    translations.applyLanguage = [model](const QString &key) { return model->applyLanguage(key); };
    translations.refreshLanguage = [model](const QString &key) { model->refreshLanguage(key); };
    translations.currentLanguageIndex = [model] { return model->currentLanguageIndex(); };
    translations.selectedLanguage = [model] { return model->selectedLanguage(); };
    return translations;
}

std::optional<SettingsPagesHost::UpdaterPreferences> Application::updaterPreferences() const
{
    if (!m_updater)
        return std::nullopt;
    return UpdaterPreferences{m_updater->automaticallyChecksForUpdates(), m_updater->updateCheckInterval()};
}

void Application::setUpdaterAutoCheck(bool check)
{
    if (m_updater)
        m_updater->setAutomaticallyChecksForUpdates(check);
}

void Application::setUpdaterCheckInterval(double seconds)
{
    if (m_updater)
        m_updater->setUpdateCheckInterval(seconds);
}

bool Application::editJsonFile(const QString &path) const
{
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    const QString editor = m_settings->value(QStringLiteral("JsonEditor")).toString();
    if (editor.isEmpty())
        return DesktopShell::openLocalPath(QFileInfo(absolutePath));

    const QStringList arguments = {absolutePath};
    qDebug() << "Running" << editor << "with args" << arguments.join(QLatin1Char(' '));
    // The path is handed over as one argument, never through a shell.
    return QProcess::startDetached(editor, arguments, QString());
}

QIcon Application::launcherIcon() const
{
    return QIcon(QStringLiteral(":/") + BuildInfo::current().iconFileName);
}

void Application::runStartupAction()
{
    m_status = Ready;

    if (!m_options.launchInstanceId.isEmpty()) {
        if (BaseInstance *instance = m_instances->findInstance(m_options.launchInstanceId)) {
            qDebug() << "<> Instance" << m_options.launchInstanceId << "launching";
            const MinecraftTarget::Ptr target =
                MinecraftTarget::fromServerOrWorld(m_options.joinServer, m_options.joinWorld);
            if (target && target->world.isEmpty())
                qDebug() << "   Launching with server" << m_options.joinServer;
            else if (target)
                qDebug() << "   Launching with world" << m_options.joinWorld;
            MinecraftAccount::Ptr account;
            bool launchable = true;
            if (!m_options.launchProfileName.isEmpty()) {
                account = m_accounts->accountNamed(m_options.launchProfileName);
                if (account) {
                    qDebug() << "   Launching with account" << m_options.launchProfileName;
                } else {
                    qWarning() << "The profile" << m_options.launchProfileName
                               << "does not resolve to any account; the instance is not launched.";
                    launchable = false;
                }
            }
            // Without a launch or a window nothing would ever end the process: the main window
            // shows instead.
            bool launched = false;
            if (launchable) {
                launched = launch(instance, m_options.offlineRequested ? LaunchMode::Offline : LaunchMode::Normal,
                                  target, account, m_options.offlinePlayerName);
                if (!launched)
                    qWarning() << "The instance" << m_options.launchInstanceId << "cannot be launched.";
            }
            if (launched && !m_options.alsoShowWindow)
                return;
        } else {
            qWarning() << "There is no instance" << m_options.launchInstanceId << "to launch.";
        }
    }

    if (!m_options.showInstanceId.isEmpty()) {
        if (BaseInstance *instance = m_instances->findInstance(m_options.showInstanceId)) {
            qInfo().noquote() << "<> Showing window of instance " + m_options.showInstanceId;
            openInstanceWindow(instance);
            return;
        }
    }

    if (!m_mainWindow) {
        openMainWindow();
        qInfo() << "<> Main window shown.";
    }

    if (updaterPresent()) {
        qInfo() << "Initializing updater";
        m_updater = std::make_unique<TarvoExternalUpdater>(m_mainWindow, m_rootPath, m_dataPath, [this] {
            m_updateRunning = true;
            QCoreApplication::exit(0);
        });
        // The updater may be busy or gone for a while, beside the running games that already
        // switch the update action.
        if (m_mainWindow)
            connect(m_updater.get(), &ExternalUpdater::canCheckForUpdatesChanged, m_mainWindow,
                    &MainWindow::setUpdateActionEnabled);
        qInfo() << "<> Updater started.";
    }

    const QString instanceDir = m_settings->value(QStringLiteral("InstanceDir")).toString();
    FS::removePath(instanceDir.isEmpty() ? QStringLiteral(".tmp")
                                         : QDir::cleanPath(instanceDir) + QDir::separator() + QStringLiteral(".tmp"));

    if (!m_options.importUrls.isEmpty()) {
        // Links may carry codes and tokens in their path and query: scheme and host only.
        QStringList sources;
        for (const QUrl &url : std::as_const(m_options.importUrls))
            sources.append(url.scheme() + QStringLiteral("://") + url.host());
        qInfo() << "<> Importing from url:" << sources;
        m_mainWindow->openUrlOrFile(m_options.importUrls);
    }
}

void Application::deliverHeldMessages()
{
    const QList<QByteArray> held = std::exchange(m_heldMessages, {});
    for (const QByteArray &message : held)
        messageReceived(message);
}

bool Application::launch(BaseInstance *instance, LaunchMode mode, MinecraftTarget::Ptr target,
                         MinecraftAccount::Ptr account, const QString &offlineName)
{
    if (m_updateRunning) {
        qDebug() << "Cannot launch instances while an update is running. Please try again when updates are completed.";
        return false;
    }
    if (!instance)
        return false;
    const QString id = instance->id();

    const InstanceRecord &record = m_instanceRecords[id];
    const QPointer<InstanceWindow> window = record.window;
    const bool launchUnderWay = bool(record.controller);

    // A controller still signing in has not marked the instance running yet: a second one
    // would replace it before it ends, and its end would never be counted.
    if (instance->canStartLaunch() && !launchUnderWay) {
        // Pages may ask the user (a nested event loop).
        if (window && !window->container()->applyPages())
            return false;

        LaunchRequest request;
        request.instance = instance;
        request.mode = mode;
        const QString profiler = instance->settingsObject()->value(QStringLiteral("Profiler")).toString();
        if (const auto it = m_profilers.find(profiler); it != m_profilers.end())
            request.profiler = it->second;
        request.target = std::move(target);
        request.account = std::move(account);
        request.offlineName = offlineName;

        LaunchControllerInterface::Ptr controller = LaunchControllerInterface::create(request);
        controller->setParentWidget(window ? static_cast<QWidget *>(window) : m_mainWindow.data());
        connect(controller.get(), &Task::finished, this,
                [this, id, controller = controller.get()] { controllerFinished(id, controller); });
        m_instanceRecords[id].controller = controller;
        if (++m_runningInstances == 1)
            emit updateAllowedChanged(false);
        QMetaObject::invokeMethod(controller.get(), &Task::start, Qt::QueuedConnection);
        return true;
    }
    if (instance->isRunning() || launchUnderWay) {
        openInstanceWindow(instance, QStringLiteral("console"));
        return true;
    }
    if (instance->canEdit()) {
        openInstanceWindow(instance);
        return true;
    }
    return false;
}

bool Application::kill(BaseInstance *instance)
{
    if (!instance || !instance->isRunning()) {
        qWarning() << "Attempted to kill instance" << (instance ? instance->id() : QString()) << ", which isn't running.";
        return false;
    }
    const LaunchControllerInterface::Ptr controller = m_instanceRecords[instance->id()].controller;
    return controller ? controller->abort() : true;
}

void Application::controllerFinished(const QString &instanceId, LaunchControllerInterface *controller)
{
    const bool succeeded = controller->wasSuccessful();
    InstanceRecord &record = m_instanceRecords[instanceId];
    const QPointer<InstanceWindow> window = record.window;
    // Released with deleteLater(): the controller is still read below.
    if (record.controller.get() == controller)
        record.controller.reset();
    if (succeeded && window && controller->instance() &&
        controller->instance()->settingsObject()->value(QStringLiteral("AutoCloseConsole")).toBool())
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);

    if (m_runningInstances > 0) {
        if (--m_runningInstances == 0)
            emit updateAllowedChanged(true);
    } else {
        qCritical() << "Something went really wrong and we now have less than 0 running instances... WTF";
    }
    if (m_runningInstances == 0 && m_openWindows == 0) {
        m_status = succeeded ? Succeeded : Failed;
        QCoreApplication::exit(succeeded ? 0 : 1);
    }
}

void Application::countOpenedWindow(QWidget *window)
{
    ++m_openWindows;
    // A lambda, not sender(): the window is known here.
    if (auto *main = qobject_cast<MainWindow *>(window))
        connect(main, &MainWindow::isClosing, this, [this, window] { on_windowClose(window); });
    else if (auto *instanceWindow = qobject_cast<InstanceWindow *>(window))
        connect(instanceWindow, &InstanceWindow::isClosing, this, [this, window] { on_windowClose(window); });
    else if (auto *log = qobject_cast<ViewLogWindow *>(window))
        connect(log, &ViewLogWindow::isClosing, this, [this, window] { on_windowClose(window); });
}

MainWindow *Application::openMainWindow()
{
    if (m_mainWindow) {
        m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
        return m_mainWindow;
    }
    if (!m_mainWindowDialogs)
        m_mainWindowDialogs = std::make_unique<WidgetMainWindowDialogs>(
            NewInstanceServices{m_settings.get(), m_instances.get(), m_icons.get(), QString()});
    MainWindowServices services;
    services.settings = m_settings.get();
    services.instances = m_instances.get();
    services.icons = m_icons.get();
    services.accounts = m_accounts.get();
    services.network = m_network.get();
    services.metacache = m_metacache.get();
    services.host = this;
    services.dialogs = m_mainWindowDialogs.get();
    services.newsFeedUrl = BuildInfo::current().newsFeedUrl;
    services.classifyFile = &LocalResourceUtils::classifyFile;
    services.themes = m_themes.get();
    services.playTime = m_playTime.get();
    services.launch = [this](BaseInstance *target, LaunchMode mode, const MinecraftAccount::Ptr &account) {
        launch(target, mode, {}, account);
    };
    m_mainWindow = new MainWindow(services);
    const QByteArray state =
        QByteArray::fromBase64(m_settings->value(QStringLiteral("MainWindowState")).toString().toLatin1());
    const QByteArray geometry =
        QByteArray::fromBase64(m_settings->value(QStringLiteral("MainWindowGeometry")).toString().toLatin1());
    // A state or geometry that cannot be restored leaves the window as it was made.
    if (!state.isEmpty() && !m_mainWindow->restoreState(state))
        qWarning() << "Cannot restore the main window's tool bars from \"MainWindowState\"";
    if (!geometry.isEmpty() && !m_mainWindow->restoreGeometry(geometry))
        qWarning() << "Cannot restore the main window's size and place from \"MainWindowGeometry\"";
    // The layout's size limits are set while the window is not made yet, so it is made with
    // them: set on a made window they are a change to pass on, which not every platform can.
    if (QLayout *layout = m_mainWindow->layout())
        layout->activate();
    m_mainWindow->show();
    connect(this, &Application::updateAllowedChanged, m_mainWindow, &MainWindow::setUpdateActionEnabled);
    connect(this, &Application::globalSettingsApplied, m_mainWindow, &MainWindow::globalSettingsClosed);
    connect(this, &Application::currentCatChanged, m_mainWindow, &MainWindow::onCatChanged);
    countOpenedWindow(m_mainWindow);
    // Its warnings wait for an answer: asked from the running event loop, once the window counts
    // as open, so a user who closes the window first still ends the program.
    QMetaObject::invokeMethod(m_mainWindow, &MainWindow::checkInstallLocation, Qt::QueuedConnection);
    return m_mainWindow;
}

InstanceWindow *Application::openInstanceWindow(BaseInstance *instance, const QString &pageId)
{
    if (!instance)
        return nullptr;
    InstanceRecord &record = m_instanceRecords[instance->id()];
    const bool created = !record.window;
    if (created) {
        InstanceWindowServices services;
        services.icons = m_icons.get();
        services.instances = m_instances.get();
        services.launch = [this](BaseInstance *target, LaunchMode mode, const MinecraftAccount::Ptr &account) {
            launch(target, mode, {}, account);
        };
        services.kill = [this](BaseInstance *target) { return kill(target); };
        record.window = new InstanceWindow(instance, std::move(services));
        connect(this, &Application::globalSettingsApplied, record.window, &InstanceWindow::updateButtons);
    }
    const QPointer<InstanceWindow> window = record.window;
    const LaunchControllerInterface::Ptr controller = record.controller;
    if (created) {
        countOpenedWindow(window);
        window->show();
    } else {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
        window->activateWindow();
    }
    if (!pageId.isEmpty())
        window->selectPage(pageId);
    if (controller)
        controller->setParentWidget(window);
    return window;
}

MainWindow *Application::mainWindow() const
{
    return m_mainWindow;
}

ViewLogWindow *Application::logWindow() const
{
    return m_logWindow;
}

void Application::showInstanceWindow(BaseInstance *instance, const QString &pageId)
{
    openInstanceWindow(instance, pageId);
}

void Application::showLauncherLogWindow()
{
    if (m_logWindow)
        m_logWindow->setWindowState(m_logWindow->windowState() & ~Qt::WindowMinimized);
    openLogWindow();
}

void Application::showGlobalSettings(QWidget *parent, const QString &pageId)
{
    openGlobalSettingsDialog(parent, pageId);
}

bool Application::startUpdateCheck()
{
    if (!m_updater)
        return false;
    m_updater->setBetaAllowed(false);
    m_updater->checkForUpdates();
    return true;
}

void Application::showNotice(QWidget *parent, const QString &text, const QString &informativeText)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::Notice;
    request.text = text;
    request.informativeText = informativeText;
    request.defaultButton = QMessageBox::Ok;
    request.parent = parent;
    Prompter::ask(request);
}

ViewLogWindow *Application::openLogWindow()
{
    if (m_logWindow) {
        m_logWindow->raise();
        m_logWindow->activateWindow();
        return m_logWindow;
    }
    m_logWindow = new ViewLogWindow(m_mainWindow);
    m_logWindow->page()->setCurrentLog(logModel());
    m_logWindow->show();
    countOpenedWindow(m_logWindow);
    return m_logWindow;
}

void Application::on_windowClose(QWidget *window)
{
    --m_openWindows;
    if (auto *instanceWindow = qobject_cast<InstanceWindow *>(window)) {
        LaunchControllerInterface::Ptr controller;
        for (auto &[id, record] : m_instanceRecords) {
            if (record.window == instanceWindow) {
                record.window.clear();
                controller = record.controller;
            }
        }
        if (controller)
            controller->setParentWidget(m_mainWindow);
    }
    if (window == m_mainWindow)
        m_mainWindow.clear();
    if (window == m_logWindow)
        m_logWindow.clear();
    if (m_runningInstances == 0 && m_openWindows == 0)
        QCoreApplication::exit(0);
}

void Application::closeCurrentWindow()
{
    if (QWidget *window = activeWindow())
        window->close();
}

void Application::openGlobalSettingsDialog(QWidget *parent, const QString &pageId)
{
    if (!m_settingsPages)
        return;
    emit globalSettingsAboutToOpen();
    m_settings->suspendSave();
    {
        PageDialog dialog(m_settingsPages.get(), pageId, parent);
        connect(&dialog, &PageDialog::applied, this, &Application::globalSettingsApplied);
        dialog.exec();
    }
    m_settings->resumeSave();
}

bool Application::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        const QUrl url = static_cast<QFileOpenEvent *>(event)->url();
        openMainWindow()->openUrlOrFile({url});
    }
    return QApplication::event(event);
}

void Application::messageReceived(const QByteArray &message)
{
    // A start-up box runs an event loop of its own, so a second process may get its command
    // acknowledged before this one is ready for it: the command waits for the start-up's end.
    if (m_status != Ready) {
        qDebug() << "Received a message while still initializing. It is handled once ready.";
        m_heldMessages.append(message);
        return;
    }
    ApplicationMessage received;
    if (const auto read = received.fromJson(message); !read) {
        qWarning() << "Received invalid message:" << read.error();
        return;
    }

    if (received.command == QLatin1String("activate")) {
        openMainWindow();
    } else if (received.command == QLatin1String("import")) {
        const QString url = received.args.value(QStringLiteral("url"));
        if (url.isEmpty()) {
            qWarning() << "Received" << received.command << "message without a zip path/URL.";
            return;
        }
        const QUrl target = QFileInfo::exists(url) ? QUrl::fromLocalFile(QFileInfo(url).absoluteFilePath())
                                                   : QUrl::fromUserInput(url, QString());
        openMainWindow()->openUrlOrFile({target});
    } else if (received.command == QLatin1String("launch")) {
        handleLaunchMessage(received.args);
    } else {
        qWarning() << "Received invalid message" << message;
    }
}

void Application::handleLaunchMessage(const QHash<QString, QString> &args)
{
    const QString id = args.value(QStringLiteral("id"));
    if (id.isEmpty()) {
        qWarning() << "Launch command called without an instance ID...";
        return;
    }
    BaseInstance *instance = m_instances->findInstance(id);
    if (!instance) {
        qWarning() << "Launch command requires an valid instance ID. " << id << "resolves to nothing.";
        return;
    }
    const MinecraftTarget::Ptr target = MinecraftTarget::fromServerOrWorld(
        args.value(QStringLiteral("server")), args.value(QStringLiteral("world")));

    MinecraftAccount::Ptr account;
    if (const QString profile = args.value(QStringLiteral("profile")); !profile.isEmpty()) {
        account = m_accounts->accountNamed(profile);
        if (!account) {
            qWarning() << "Launch command requires the specified profile to be valid. " << profile
                       << "does not resolve to any account.";
            return;
        }
    }
    const bool offline = args.value(QStringLiteral("offline_enabled")) == QLatin1String("true");
    launch(instance, offline ? LaunchMode::Offline : LaunchMode::Normal, target, account,
           args.value(QStringLiteral("offline_name")));
}
