/*
 * Drives one live Application through Qt Test. main() seeds a temporary data folder with the
 * instances alpha and beta, installs a silent prompt hook and a factory for fake launch
 * controllers, then starts the application and waits for its instance list. The tests share that
 * application with its settings, windows and launches, so they reset settings, close windows and
 * end launches as they go. Launch tests look at the newest fake controller to see what was asked
 * for. Qt runs the slots in the order they are declared, and some checks of windows and instances
 * depend on that.
 */
#include "app/Application.h"
#include "app/startup/Prompter.h"
#include "meta/Index.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "ui/InstanceWindow.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/ViewLogWindow.h"
#include "ui/instanceview/InstanceView.h"
#include "ui/shell/VeltraneShellWidget.h"
#include "ui/dialogs/PageDialog.h"
#include "ui/pages/BasePage.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/global/network/ProxyPage.h"
#include "ui/pages/global/SettingsPagesHost.h"
#include "ui/pages/instance/logs/LogFormatProxyModel.h"
#include "ui/pages/instance/logs/OtherLogsPage.h"
#include "app/translations/TranslationsModel.h"
#include "core/BuildInfo.h"
#include "core/logs/LogModel.h"
#include "java/JavaInstallList.h"
#include "minecraft/auth/AccountList.h"
#include "ui/icons/IconList.h"
#include "core/settings/SettingsObject.h"
#include "core/files/TSaveFile.h"
#include "java/tools/BaseProfilerFactory.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/common/WorkingFolderScope.h"

#include <QDialogButtonBox>
#include <QFileOpenEvent>
#include <QPushButton>
#include <QToolButton>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QRadioButton>
#include <QSpinBox>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>
#include <thread>

namespace {

// A launch that ends when the test says so.
class FakeController : public LaunchControllerInterface {
public:
    using LaunchControllerInterface::LaunchControllerInterface;

    void setParentWidget(QWidget *widget) override { parent = widget; }
    // The only way a fake launch ends by itself, since executeTask() never reports a result. A
    // test that launches has to call this or have the launch aborted, or the application goes on
    // counting it as running.
    void finish(bool success) { success ? emitSucceeded() : emitFailed(QStringLiteral("it broke")); }
    // Reports the abort before returning, so a caller such as kill() can be checked right after
    // its call without running the event loop.
    bool abort() override
    {
        emitAborted();
        return true;
    }

    // Only recorded, never used as a parent. The pointer turns null when the widget is deleted, so
    // comparing it after a window has gone is harmless.
    QPointer<QWidget> parent;
    bool started = false;
    // Filled by the factory in main(), oldest first, across all tests. The pointers are weak: a
    // controller the application has dropped leaves a null entry, but the entry stays. The size is
    // therefore a running count of launches, and tests compare it before and after a step.
    static inline QList<QPointer<FakeController>> made;

protected:
    // Marks that the task was really started, which is later than its creation; the task then
    // stays open until a test ends it.
    void executeTask() override { started = true; }
};

} // namespace

// Only one application object may exist in a process: main() makes it, in a temporary data
// folder, and every test here works on that one.
class ApplicationTest : public QObject {
    Q_OBJECT

public:
    ApplicationTest(Application &app, QString dataPath) : m_app(app), m_dataPath(std::move(dataPath)) {}

private:
    SettingsObject &settings() { return *m_app.globalSettings(); }
    BaseInstance *instance(const QString &id) { return m_app.instances()->findInstance(id); }
    // Null when nothing was launched yet, and also when the newest controller has already been
    // deleted; it does not search back for an older one.
    FakeController *lastController() { return FakeController::made.isEmpty() ? nullptr : FakeController::made.last().data(); }

    // Not owned: main() declares the application before this object, so it outlives the tests.
    Application &m_app;
    QString m_dataPath;

private slots:
    void entersTheDataFolderAndServesItself()
    {
        // Both sides are resolved to canonical paths because a temporary folder may be reached
        // through a link, and the working folder would then be spelled differently from the path
        // that was passed in.
        const QString canonical = QFileInfo(m_dataPath).canonicalFilePath();
        QCOMPARE(QFileInfo(m_app.dataFolderPath()).canonicalFilePath(), canonical);
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), canonical);
        QCOMPARE(AppServices::instance(), static_cast<AppServices *>(&m_app));
        QVERIFY(m_app.globalSettings());
        QVERIFY(m_app.playTimeSettings());
        QVERIFY(m_app.network());
        QVERIFY(m_app.metacache());
    }

    void userAgent_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("expected");
        const QString version = BuildInfo::current().versionText();
        QTest::newRow("no override") << QString() << BuildInfo::current().userAgent;
        // The marker is replaced wherever it stands, not just the first time: with a version text
        // of 1.2 the result is "Test/1.2 (based on 1.2)". QString::arg() fills both %1 places of
        // the expected text in the same way.
        QTest::newRow("version twice") << "Test/$LAUNCHER_VER (based on $LAUNCHER_VER)"
                                       << QStringLiteral("Test/%1 (based on %1)").arg(version);
        QTest::newRow("marker is case-sensitive") << "Test/$launcher_ver" << "Test/$launcher_ver";
    }

    void userAgent()
    {
        QFETCH(QString, override);
        QFETCH(QString, expected);
        settings().setValue("UserAgentOverride", override);
        QCOMPARE(m_app.userAgentString(), expected);
        // The same answer must come through the general service interface, which code that does
        // not know the Application class uses.
        QCOMPARE(AppServices::instance()->userAgent(), expected);
        settings().resetValue("UserAgentOverride");
    }

    void msaClientId_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("expected");
        // A blank setting counts as no override, so the id built into the program applies.
        QTest::newRow("blank override") << QString("") << BuildInfo::current().msaClientId;
        QTest::newRow("override") << "00000000-1111-2222-3333-444444444444"
                                  << "00000000-1111-2222-3333-444444444444";
    }

    void msaClientId()
    {
        QFETCH(QString, override);
        QFETCH(QString, expected);
        settings().setValue("MSAClientIDOverride", override);
        QCOMPARE(m_app.msaClientId(), expected);
        settings().resetValue("MSAClientIDOverride");
    }

    void serviceKeysFollowTheirSettings()
    {
        QCOMPARE(m_app.flameApiKey(), QString());
        QCOMPARE(m_app.modrinthApiToken(), QString());
        // A build may or may not carry its own client id. Deriving the expected flag from the
        // build information lets the test hold for both.
        const int msaFlag = BuildInfo::current().msaClientId.isEmpty() ? 0 : int(AppServices::SupportsMSA);
        QCOMPARE(m_app.capabilities(), msaFlag);

        settings().setValue("FlameKeyOverride", "flame-key");
        settings().setValue("ModrinthToken", "modrinth-token");
        m_app.refreshCapabilities();
        QCOMPARE(m_app.flameApiKey(), QStringLiteral("flame-key"));
        QCOMPARE(m_app.modrinthApiToken(), QStringLiteral("modrinth-token"));
        // The Modrinth token adds no capability: with both settings filled, only the Flame flag
        // joins the one worked out above.
        QCOMPARE(m_app.capabilities(), msaFlag | AppServices::SupportsFlame);

        settings().resetValue("FlameKeyOverride");
        settings().resetValue("ModrinthToken");
        m_app.refreshCapabilities();
        QCOMPARE(m_app.capabilities(), msaFlag);
    }

    // A key or client id typed into the services page counts at once, not after a restart.
    void capabilitiesFollowTheKeysAtOnce_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("flag");
        QTest::newRow("CurseForge key") << "FlameKeyOverride" << "flame-key" << int(AppServices::SupportsFlame);
        QTest::newRow("Microsoft client id")
            << "MSAClientIDOverride" << "00000000-1111-2222-3333-444444444444" << int(AppServices::SupportsMSA);
    }

    void capabilitiesFollowTheKeysAtOnce()
    {
        QFETCH(QString, setting);
        QFETCH(QString, value);
        QFETCH(int, flag);
        const int before = m_app.capabilities();
        settings().setValue(setting, value);
        // Read straight after the setting is written, with no refreshCapabilities() and no turn of
        // the event loop between. The flag is or-ed in rather than added, so the row also holds
        // when it was set before, as with a client id built into the program.
        QCOMPARE(m_app.capabilities(), before | flag);
        settings().resetValue(setting);
        QCOMPARE(m_app.capabilities(), before);
    }

    // A settings file that could not be saved, from whichever thread saved it, is told to the
    // user in a box that does not wait.
    void failedSaveIsShownWithoutWaiting()
    {
        QList<PromptRequest> shown;
        Prompter::setHook([&shown](const PromptRequest &request) {
            shown.append(request);
            return int(QMessageBox::NoButton);
        });
        // The hook above holds a reference to the local list, so it must not outlive this
        // function. The guard puts back a hook that answers without recording, and does so on
        // every way out, including a failed check, which returns early.
        const auto restore = qScopeGuard([] { Prompter::setHook([](const PromptRequest &) { return int(QMessageBox::NoButton); }); });
        // The report comes from a second thread on purpose. After the join the message may still
        // wait for the main thread, so the check that follows keeps running the event loop until
        // the prompt arrives.
        std::thread saver([this] { m_app.reportFailedSave(QStringLiteral("Cannot save /data/instance.cfg: the disk is full")); });
        saver.join();
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.constFirst().kind, PromptRequest::Kind::Warning);
        QCOMPARE(shown.constFirst().text, QStringLiteral("Cannot save /data/instance.cfg: the disk is full"));
        QVERIFY(!shown.constFirst().blocking);
    }

    void twoSaveFilesHoldOneTargetUntilTheLastGoes()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString target = dir.filePath("world");
        auto first = std::make_unique<TSaveFile>(target);
        auto second = std::make_unique<TSaveFile>(target);
        // Stands for a temporary file of the save: the registry is asked about the name only, and
        // no such file has to exist.
        const QString temporary = first->savePathPrefix() + "XyZ123";
        const SavePathRegistry &registry = m_app.savePaths();

        QVERIFY(registry.isSavePathBusy(temporary));
        // Whatever begins with the target's path and a dot counts as busy, even deeper paths: for
        // /tmp/x/world that covers /tmp/x/world.anything/else. The next check shows that
        // /tmp/x/world itself does not.
        QVERIFY(registry.isSavePathBusy(QFileInfo(target).absoluteFilePath() + ".anything/else"));
        QVERIFY(!registry.isSavePathBusy(QFileInfo(target).absoluteFilePath()));
        first.reset();
        // The holds are counted per target. With two savers on one path, the end of the first must
        // not free it while the second still works there; only the second release does.
        QVERIFY(registry.isSavePathBusy(temporary));
        second.reset();
        QVERIFY(!registry.isSavePathBusy(temporary));
    }

    void applyProxySettings_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("logLine"); // empty: the system's answer decides
        QTest::addColumn<bool>("systemConfiguration");
        QTest::newRow("SOCKS5") << "SOCKS5" << "Socks5 proxy: proxy.lan:3128" << false;
        QTest::newRow("HTTP") << "HTTP" << "HTTP proxy: proxy.lan:3128" << false;
        QTest::newRow("None") << "None" << "Using no proxy is an option!" << false;
        QTest::newRow("Default") << "Default" << QString() << true;
        // Type names are compared with their case. "http" is therefore not the HTTP type and is
        // treated like "Default", which takes the system's configuration, so the host and port
        // passed in are not what decides.
        QTest::newRow("lower-case http") << "http" << QString() << true;
    }

    void applyProxySettings()
    {
        QFETCH(QString, type);
        QFETCH(QString, logLine);
        QFETCH(bool, systemConfiguration);
        // A known start for each row. Setting an application proxy also switches off Qt's use of
        // the system configuration, so a row that expects it cannot pass on what the row before
        // left behind.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        {
            LogCapture capture;
            m_app.applyProxySettings(type, "proxy.lan", 3128, "proxy-user", "proxy-secret");
            const QNetworkProxy current = QNetworkProxy::applicationProxy();
            // What the system answers differs between machines, so the expected text is built from
            // the proxy now in force. A system proxy at host gw, port 8080, gives "gw:8080";
            // without one, the line is the same as for "None".
            if (logLine.isEmpty()) {
                logLine = current.type() == QNetworkProxy::NoProxy
                    ? QStringLiteral("Using no proxy is an option!")
                    : QStringLiteral("%1:%2").arg(current.hostName()).arg(current.port());
            }
            QCOMPARE(QNetworkProxyFactory::usesSystemConfiguration(), systemConfiguration);
            // The network manager keeps a proxy of its own, so changing the application-wide one
            // is not enough; the two have to agree.
            QCOMPARE(m_app.network()->proxy(), current);
            QVERIFY2(capture.messages().size() == 2, qPrintable(capture.messages().join('\n')));
            QCOMPARE(capture.messages().at(0), QStringLiteral("Detecting proxy settings..."));
            // Only the end of the line is compared, because for a system proxy the expected text
            // has just host and port and leaves out the words in front.
            QVERIFY2(capture.messages().at(1).endsWith(logLine), qPrintable(capture.messages().at(1)));
            // The user name and password passed in above must appear in none of the captured
            // lines.
            QVERIFY(!capture.messages().join('\n').contains("proxy-secret"));
            QVERIFY(!capture.messages().join('\n').contains("proxy-user"));
        }
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }

    // The proxy page puts its choice in force through the application at once.
    void proxyPageSwitchesApplicationProxy()
    {
        QCOMPARE(&SettingsPagesHost::current(), static_cast<SettingsPagesHost *>(&m_app));
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        {
            ProxyPage page;
            // The widgets are found by the object names given in the page's form. If one is
            // renamed there, findChild() returns null and the test crashes here instead of
            // reporting a failed check.
            page.findChild<QRadioButton *>("proxyHTTPBtn")->click();
            page.findChild<QLineEdit *>("proxyAddrEdit")->setText("127.0.0.1");
            page.findChild<QSpinBox *>("proxyPortEdit")->setValue(8080);
            QVERIFY(page.apply());
        }
        const QNetworkProxy current = QNetworkProxy::applicationProxy();
        QCOMPARE(current.type(), QNetworkProxy::HttpProxy);
        QCOMPARE(current.hostName(), "127.0.0.1");
        QCOMPARE(current.port(), quint16(8080));
        QCOMPARE(m_app.network()->proxy(), current);
        QCOMPARE(settings().value("ProxyType").toString(), "HTTP");
        settings().setValue("ProxyType", "None");
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }

    void findJarFileWithoutJarsFolderIsEmpty()
    {
        // Secures the premise: if there were a jars folder, an empty answer would say nothing
        // about the case in which it is absent.
        QVERIFY(!QFileInfo::exists(QDir(m_app.rootPath()).filePath("jars")));
        QCOMPARE(m_app.findJarFile("NewLaunch.jar"), QString());
    }

    void javaAndUpdaterLocations()
    {
        // A relative path, which resolves against the working folder, and that is the data folder
        // once the application has started.
        QCOMPARE(m_app.javaInstallDir(), QStringLiteral("java"));
        QCOMPARE(Application::updaterProgramName(), BuildInfo::current().executableName + "_updater");
        QVERIFY(!m_app.updaterPresent());
    }

    void lazyServicesAreMadeOnce()
    {
        JavaInstallList *javaList = m_app.javaInstallList();
        QVERIFY(javaList);
        // The first call may have to build the object; a second call must hand out the same one
        // and not a fresh copy.
        QCOMPARE(m_app.javaInstallList(), javaList);

        Meta::Index *index = m_app.metaIndex();
        QVERIFY(index);
        QCOMPARE(m_app.metaIndex(), index);
    }

    // Each service has one owner, its member: a Qt parent as well would leave a second owner
    // that deletes it, and hands it out to anyone looking through the application's children.
    void servicesAreOwnedOnlyByTheirMember()
    {
        const QList<const QObject *> services{m_app.globalSettings(), m_app.playTimeSettings(), m_app.network(),
                                              m_app.metacache(),      m_app.accounts(),         m_app.instances(),
                                              m_app.icons(),          m_app.translations(),     m_app.logModel(),
                                              m_app.javaInstallList(), m_app.metaIndex()};
        for (const QObject *service : services) {
            QVERIFY(service);
            QVERIFY2(!service->parent(), service->metaObject()->className());
        }
    }

    void metaCacheBasesLieInTheDataFolder_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("folder");
        QTest::newRow("first") << "asset_indexes" << "assets/indexes";
        QTest::newRow("nested") << "fmllibs" << "mods/minecraftforge/libs";
        // The base name and its folder need not resemble each other, so code has to ask for the
        // folder and not build it from the name.
        QTest::newRow("metadata") << "meta" << "meta";
        QTest::newRow("last") << "feed" << "cache/feed";
    }

    void metaCacheBasesLieInTheDataFolder()
    {
        QFETCH(QString, base);
        QFETCH(QString, folder);
        // The answer is the full path, not the part below the data folder: for a data folder
        // /tmp/x the base "feed" gives /tmp/x/cache/feed.
        QCOMPARE(m_app.metacache()->baseFolder(base), QDir(m_app.dataFolderPath()).filePath(folder));
    }

    void profilersRegisterTheirSettings()
    {
        QStringList names;
        for (const auto &[key, factory] : m_app.profilers())
            names.append(key + '=' + factory->name());
        // The order is compared too, and it is alphabetical by key. A new profiler has to be added
        // at the place where iteration yields it.
        QCOMPARE(names, QStringList({"generic=Generic", "jprofiler=JProfiler", "jvisualvm=VisualVM"}));
        // No test writes this setting, so the number is the default that came with its
        // registration. A setting that was never registered would not have one.
        QCOMPARE(settings().value("JProfilerPort").toInt(), 42042);
        QVERIFY(settings().findSetting("JVisualVMPath"));
    }

    void editJsonFile_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("started");
        QTest::newRow("editor program") << QStandardPaths::findExecutable("true") << true;
        QTest::newRow("missing editor") << "/nonexistent/editor" << false;
    }

    void editJsonFile()
    {
        QFETCH(QString, editor);
        QFETCH(bool, started);
        // findExecutable() returns an empty string when the program is not on the search path; the
        // first row would then test something else than starting an editor.
        QVERIFY(!editor.isEmpty());
        settings().setValue("JsonEditor", editor);
        // The bare file name has to be completed with the data folder: with /usr/bin/true and
        // /tmp/x the line reads Running "/usr/bin/true" with args "/tmp/x/patch.json". It is
        // expected for the missing editor as well, so it must be logged whether or not the start
        // succeeds.
        const QString expected = QStringLiteral("Running \"%1\" with args \"%2\"")
                                     .arg(editor, QDir(m_app.dataFolderPath()).filePath("patch.json"));
        {
            LogCapture capture;
            QCOMPARE(m_app.editJsonFile("patch.json"), started);
            QVERIFY2(capture.messages().contains(expected), qPrintable(capture.messages().join('\n')));
        }
        settings().resetValue("JsonEditor");
    }

    void startupReachesTheMainWindowThroughEveryMilestone()
    {
        QCOMPARE(m_app.status(), Application::Ready);
        QVERIFY(m_app.mainWindow());
        // Just the main window. This holds because no earlier test leaves a window open.
        QCOMPARE(m_app.openWindowCount(), 1);
        const QString log = QString::fromUtf8(TestFiles::read(QDir(m_dataPath).filePath("logs/VeltraneClient-0.log")));
        qsizetype at = 0;
        for (const char *milestone :
             {"<> Log initialized.", "<> Paths set.", "<> Settings loaded.", "<> Network done.",
              "<> Instance icons initialized.", "Loading Instances...", "<> Accounts loaded.", "<> Cache initialized.",
              "<> Translations loaded.", "<> Main window shown.", "<> Instances loaded."}) {
            // Each search begins where the last milestone was found, so the list is checked for
            // order and not only for presence. A milestone that is missing, or stands only before
            // the previous one, gives -1 and fails the comparison below. The strict comparison
            // also means that the first milestone cannot stand at the very start of the log.
            const qsizetype found = log.indexOf(QLatin1String(milestone), at);
            QVERIFY2(found > at, milestone);
            at = found;
        }
    }

    void opensTheMainWindowWithTheFoldersInstances()
    {
        MainWindow *window = m_app.mainWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        auto *shell = window->centralWidget()->findChild<VeltraneShellWidget *>();
        QVERIFY(shell);
        auto *grid = shell->findChild<InstanceView *>();
        QVERIFY(grid);
        QStringList ids;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            ids << grid->model()->index(row, 0).data(InstanceList::InstanceKeyRole).toString();
        // Sorted because the view's own order is not what is tested here.
        ids.sort();
        // Exactly the two instances that main() wrote. A later test adds a third to the same
        // folder, so this one has to stay ahead of it.
        QCOMPARE(ids, (QStringList{"alpha", "beta"}));
    }

    void launchesAreCountedUntilTheirControllersEnd()
    {
        QSignalSpy allowed(&m_app, &Application::updateAllowedChanged);
        QVERIFY(m_app.launch(instance("alpha"), LaunchMode::Offline, {}, {}, "Steve"));
        FakeController *alpha = lastController();
        QVERIFY(alpha);
        QCOMPARE(alpha->request().mode, LaunchMode::Offline);
        QCOMPARE(alpha->request().offlineName, QStringLiteral("Steve"));
        // No instance window is open yet, so the main window serves as the parent.
        QCOMPARE(alpha->parent, static_cast<QWidget *>(m_app.mainWindow()));
        QTRY_VERIFY(alpha->started); // queued: it starts after launch() returned
        QVERIFY(m_app.launch(instance("beta")));
        FakeController *beta = lastController();
        QTRY_VERIFY(beta->started);
        QCOMPARE(m_app.runningInstanceCount(), 2);
        // The signal marks changes between none and some, not each launch. Going from 0 to 1 sends
        // false and from 1 to 2 sends nothing; further down, 2 to 1 again sends nothing and 1 to 0
        // sends true.
        QCOMPARE(allowed.size(), 1);
        QCOMPARE(allowed.at(0).at(0).toBool(), false);

        // A launch under way is not replaced: its window shows the log instead.
        QVERIFY(m_app.launch(instance("alpha")));
        // The newest controller is still beta's, so the second launch of alpha made none.
        QCOMPARE(lastController(), beta);
        // The window is already open from the launch just before, so this call only fetches it.
        // The page it shows was chosen by that launch.
        InstanceWindow *window = m_app.openInstanceWindow(instance("alpha"));
        QCOMPARE(window->selectedPage()->id(), QStringLiteral("console"));
        QCOMPARE(alpha->parent, static_cast<QWidget *>(window));

        // Closing the instance window gives its controller the main window.
        window->close();
        QCOMPARE(alpha->parent, static_cast<QWidget *>(m_app.mainWindow()));
        QCOMPARE(m_app.openWindowCount(), 1);

        alpha->finish(true);
        QCOMPARE(m_app.runningInstanceCount(), 1);
        QCOMPARE(allowed.size(), 1);
        // A failed launch leaves the count just as a successful one does; otherwise updates would
        // stay blocked after the first failure.
        beta->finish(false);
        QCOMPARE(m_app.runningInstanceCount(), 0);
        QCOMPARE(allowed.size(), 2);
        QCOMPARE(allowed.at(1).at(0).toBool(), true);
        QCOMPARE(m_app.status(), Application::Ready); // a window is still open
    }

    void killAbortsTheRunningLaunch()
    {
        BaseInstance *alpha = instance("alpha");
        // Qt Test also fails the test when an announced message does not come, so this line checks
        // that the refusal is logged as well as keeping the output quiet.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Attempted to kill instance \"alpha\" , which isn't running."));
        QVERIFY(!m_app.kill(alpha));

        QVERIFY(m_app.launch(alpha));
        FakeController *controller = lastController();
        QTRY_VERIFY(controller->started);
        // The fake starts no game, so the running state is set by hand here and taken back by hand
        // below, where the kill cannot do it.
        alpha->setRunning(true);
        QVERIFY(m_app.launch(alpha)); // running: its log is shown
        QCOMPARE(lastController(), controller);
        QSignalSpy aborted(controller, &Task::aborted);
        QVERIFY(m_app.kill(alpha));
        QCOMPARE(aborted.size(), 1);
        alpha->setRunning(false);
        QCOMPARE(m_app.runningInstanceCount(), 0);
        // The launch of the running instance opened this window. It is fetched only to be closed,
        // since a later test expects an exact number of open windows.
        m_app.openInstanceWindow(alpha)->close();
    }

    // The window's Launch takes the program's one launch road, as the main window does.
    void instanceWindowLaunchesThroughTheApplication()
    {
        BaseInstance *beta = instance("beta");
        InstanceWindow *window = m_app.openInstanceWindow(beta);
        const qsizetype before = FakeController::made.size();
        QToolButton *launchButton = nullptr;
        for (QToolButton *button : window->findChildren<QToolButton *>()) {
            // The text is compared together with its shortcut mark, and in English: another
            // language or another shortcut letter would leave the pointer null and fail the check
            // after the loop.
            if (button->text() == QStringLiteral("&Launch"))
                launchButton = button;
        }
        QVERIFY(launchButton);
        launchButton->click();
        QCOMPARE(FakeController::made.size(), before + 1);
        FakeController *controller = lastController();
        QCOMPARE(controller->request().instance, beta);
        QCOMPARE(controller->request().mode, LaunchMode::Normal);
        // With the instance window open, it becomes the parent from the start and not the main
        // window.
        QCOMPARE(controller->parent, static_cast<QWidget *>(window));
        QTRY_VERIFY(controller->started);
        controller->finish(true);
        window->close();
    }

    void launcherLogWindowIsOpenedOnce()
    {
        // Counted relative to the present number, so this test does not depend on which windows
        // are open when it begins.
        const int windows = m_app.openWindowCount();
        ViewLogWindow *window = m_app.openLogWindow();
        QCOMPARE(m_app.openWindowCount(), windows + 1);
        // It shows what the launcher is logging now.
        auto *shown = window->page()->findChild<LogFormatProxyModel *>();
        QVERIFY(shown);
        // The proxy has to sit on the application's own log model; a copy would show only what was
        // logged before the window opened.
        QCOMPARE(shown->sourceModel(), static_cast<QAbstractItemModel *>(m_app.logModel()));
        // Showing the log again has to bring back a minimized window, not open a second one and
        // not leave the first one hidden.
        window->setWindowState(Qt::WindowMinimized);
        m_app.showLauncherLogWindow();
        QCOMPARE(m_app.logWindow(), window);
        QVERIFY(!(window->windowState() & Qt::WindowMinimized));
        QCOMPARE(m_app.openWindowCount(), windows + 1);
        window->close();
        QCOMPARE(m_app.openWindowCount(), windows);
        // Closing lowers the window count at once, but the pointer is cleared only later in the
        // event loop, so this check has to wait.
        QTRY_VERIFY(!m_app.logWindow());
    }

    void instanceWindowIsOpenedOnce()
    {
        InstanceWindow *first = m_app.openInstanceWindow(instance("beta"), "settings");
        // A request without a page returns the open window and leaves its page alone, as the next
        // check shows.
        QCOMPARE(m_app.openInstanceWindow(instance("beta")), first);
        QCOMPARE(first->selectedPage()->id(), QStringLiteral("settings"));
        QCOMPARE(m_app.openWindowCount(), 2);
        QVERIFY(!m_app.openInstanceWindow(nullptr));
        first->close();
        QCOMPARE(m_app.openWindowCount(), 1);
    }

    void messages_data()
    {
        QTest::addColumn<QByteArray>("message");
        // Holds only the beginning of the expected line; what follows it, such as the details of a
        // parse error, is not compared.
        QTest::addColumn<QString>("warning"); // empty: none
        QTest::addColumn<bool>("launches");
        QTest::newRow("not json") << QByteArray("{") << "Received invalid message: \"ApplicationMessage: Error parsing JSON at: " << false;
        QTest::newRow("unknown command") << QByteArray(R"({"args":{},"command":"dance"})") << "Received invalid message" << false;
        QTest::newRow("import without url") << QByteArray(R"({"args":{},"command":"import"})")
                                            << "Received \"import\" message without a zip path/URL." << false;
        QTest::newRow("launch without id") << QByteArray(R"({"args":{},"command":"launch"})")
                                           << "Launch command called without an instance ID..." << false;
        QTest::newRow("launch of nothing") << QByteArray(R"({"args":{"id":"gone"},"command":"launch"})")
                                           << "Launch command requires an valid instance ID.  \"gone\" resolves to nothing." << false;
        QTest::newRow("launch with unknown profile")
            << QByteArray(R"({"args":{"id":"alpha","profile":"Nobody"},"command":"launch"})")
            << "Launch command requires the specified profile to be valid.  \"Nobody\" does not resolve to any account." << false;
        // The values are all strings, also the "true" of the offline switch. The server is sent as
        // one text and has to be split at the colon, into mc.example.org and 25570.
        QTest::newRow("launch") << QByteArray(R"({"args":{"id":"alpha","server":"mc.example.org:25570","offline_enabled":"true","offline_name":"Alex"},"command":"launch"})")
                                << "" << true;
        QTest::newRow("activate") << QByteArray(R"({"args":{},"command":"activate"})") << "" << false;
    }

    void messages()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, warning);
        QFETCH(bool, launches);
        const int before = int(FakeController::made.size());
        // The text is escaped because it contains brackets, dots and quotes that would act as
        // pattern signs. It is anchored at the front only, so a longer message still matches. It
        // must be announced before the message is sent.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^" + QRegularExpression::escape(warning)));
        m_app.messageReceived(message);
        // Checked without waiting: a valid command makes its controller within the call, and a
        // refused one makes none. Only the start of the task comes later.
        QCOMPARE(int(FakeController::made.size()), before + (launches ? 1 : 0));
        if (!launches)
            return;
        FakeController *controller = lastController();
        QTRY_VERIFY(controller->started);
        QCOMPARE(controller->request().mode, LaunchMode::Offline);
        QCOMPARE(controller->request().offlineName, QStringLiteral("Alex"));
        QVERIFY(controller->request().target);
        QCOMPARE(controller->request().target->address, QStringLiteral("mc.example.org"));
        QCOMPARE(int(controller->request().target->port), 25570);
        controller->finish(true);
    }

    // A command from a second process that comes while the list still loads waits for it: the
    // instance it names may be one still to come.
    void commandsWaitForTheInstanceList()
    {
        // Written after the application has loaded its list, so gamma is unknown to it until the
        // reload below. The instance stays in the folder for the tests that follow.
        QVERIFY(TestFiles::write(QDir(m_dataPath).filePath("instances/gamma/instance.cfg"),
                                 "InstanceType=OneSix\nname=gamma\n"));
        const int before = int(FakeController::made.size());
        InstanceList *instances = m_app.instances();
        instances->loadInBackground();
        // If the load were already over, the command would run at once and the test would not show
        // any waiting.
        QVERIFY(instances->isLoading());
        m_app.messageReceived(R"({"args":{"id":"gamma"},"command":"launch"})");
        // Still no controller: the command is neither run nor refused as unknown. Once the event
        // loop lets the load finish, exactly one launch follows, so the command is not run twice
        // either.
        QCOMPARE(int(FakeController::made.size()), before);
        QTRY_COMPARE(int(FakeController::made.size()), before + 1);
        FakeController *controller = lastController();
        QCOMPARE(controller->request().instance->id(), QStringLiteral("gamma"));
        QTRY_VERIFY(controller->started);
        controller->finish(true);
    }

    void fileOpenedBySystemIsImported()
    {
        // A file that is not there is passed over after the window looked at it.
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Ignoring invalid path \".*pack.zip\""));
        QFileOpenEvent event(QUrl::fromLocalFile(dir.filePath("pack.zip")));
        // Delivered directly and not queued, so the handler has run when this call returns and the
        // announced message has to have come by then.
        QCoreApplication::sendEvent(&m_app, &event);
    }

    void settingsDialogOffersTheNinePages()
    {
        QSignalSpy aboutToOpen(&m_app, &Application::globalSettingsAboutToOpen);
        QSignalSpy applied(&m_app, &Application::globalSettingsApplied);
        QString shownPage;
        // The dialog call below blocks until the dialog is closed, so the checks inside it are set
        // up beforehand. The timer fires in the dialog's own event loop, notes the page and
        // presses OK, which lets the call return. The reference to the local string stays valid
        // because the function cannot leave before that.
        QTimer::singleShot(0, this, [&shownPage] {
            auto *dialog = qobject_cast<PageDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shownPage = dialog->container()->selectedPage()->id();
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        m_app.openGlobalSettingsDialog(m_app.mainWindow(), "java-settings");
        QCOMPARE(shownPage, QStringLiteral("java-settings"));
        QCOMPARE(aboutToOpen.size(), 1);
        QCOMPARE(applied.size(), 1);
    }
};

int main(int argc, char *argv[])
{
    // Declared first so that it is destroyed last, after the application that works inside it.
    QTemporaryDir dataDir;
    if (!dataDir.isValid())
        return 1;
    // The folders must be on disk before the application is built, because it starts to load its
    // instances during startup.
    for (const char *id : {"alpha", "beta"}) {
        if (!TestFiles::write(dataDir.filePath(QStringLiteral("instances/%1/instance.cfg").arg(id)),
                              QByteArray("InstanceType=OneSix\nname=") + id + "\n"))
            return 1;
    }
    // No box may wait for a person, and launches end when the tests say so.
    Prompter::setHook([](const PromptRequest &) { return int(QMessageBox::NoButton); });
    // A named variable, so that it lives through all tests; the application is declared after it
    // and is therefore destroyed before it.
    const TestGameType gameType;
    LaunchControllerInterface::setFactory([](const LaunchRequest &request) {
        auto controller = makeShared<FakeController>(request);
        // The list gets only a weak pointer. Once this function returns, the application's pointer
        // alone keeps the controller alive, and tests see null after it is released.
        FakeController::made.append(controller.get());
        return LaunchControllerInterface::Ptr(controller);
    });

    // The application enters its data folder; the process leaves it before it is removed.
    const WorkingFolderScope workingFolder;
    // Kept in a variable because the argument array below points into its bytes. Qt refers to the
    // argument count and array for as long as the application exists, so all of these have to
    // outlive it.
    QByteArray dataArgument = dataDir.path().toLocal8Bit();
    char programName[] = "application_test";
    char dirOption[] = "-d";
    char *appArgv[] = {programName, dirOption, dataArgument.data(), nullptr};
    // The closing null of the array is not counted.
    int appArgc = 3;
    Application app(appArgc, appArgv);
    if (app.status() != Application::Ready)
        return 1;
    // The window shows before the instances are in; the tests start once they are.
    if (app.instances()->isLoading() && !QSignalSpy(app.instances(), &InstanceList::instancesLoaded).wait(30000))
        return 1;
    ApplicationTest test(app, dataDir.path());
    // The arguments of the real command line go to Qt Test, for example to pick single tests; the
    // application sees only the ones made up above.
    return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
