#include "app/Application.h"
#include "app/TranslationsModel.h"
#include "core/BuildInfo.h"
#include "core/logs/LogModel.h"
#include "java/JavaInstallList.h"
#include "meta/Index.h"
#include "minecraft/auth/AccountList.h"
#include "minecraft/instances/InstanceList.h"
#include "ui/icons/IconList.h"
#include "core/settings/SettingsObject.h"
#include "core/files/TSaveFile.h"
#include "java/tools/BaseProfilerFactory.h"
#include "net/HttpMetaCache.h"
#include "tests/common/WorkingFolderScope.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// Collects the log lines of its lifetime.
class LogCapture {
public:
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static const QStringList &lines() { return s_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        s_lines.append(message);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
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

    Application &m_app;
    QString m_dataPath;

private slots:
    void entersTheDataFolderAndServesItself()
    {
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
        QCOMPARE(AppServices::instance()->userAgent(), expected);
        settings().resetValue("UserAgentOverride");
    }

    void msaClientId_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("expected");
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
        const int msaFlag = BuildInfo::current().msaClientId.isEmpty() ? 0 : int(AppServices::SupportsMSA);
        QCOMPARE(m_app.capabilities(), msaFlag);

        settings().setValue("FlameKeyOverride", "flame-key");
        settings().setValue("ModrinthToken", "modrinth-token");
        m_app.refreshCapabilities();
        QCOMPARE(m_app.flameApiKey(), QStringLiteral("flame-key"));
        QCOMPARE(m_app.modrinthApiToken(), QStringLiteral("modrinth-token"));
        QCOMPARE(m_app.capabilities(), msaFlag | AppServices::SupportsFlame);

        settings().resetValue("FlameKeyOverride");
        settings().resetValue("ModrinthToken");
        m_app.refreshCapabilities();
        QCOMPARE(m_app.capabilities(), msaFlag);
    }

    void twoSaveFilesHoldOneTargetUntilTheLastGoes()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString target = dir.filePath("world");
        auto first = std::make_unique<TSaveFile>(target);
        auto second = std::make_unique<TSaveFile>(target);
        const QString temporary = first->savePathPrefix() + "XyZ123";
        const SavePathRegistry &registry = m_app.savePaths();

        QVERIFY(registry.isSavePathBusy(temporary));
        QVERIFY(registry.isSavePathBusy(QFileInfo(target).absoluteFilePath() + ".anything/else"));
        QVERIFY(!registry.isSavePathBusy(QFileInfo(target).absoluteFilePath()));
        first.reset();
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
        QTest::newRow("lower-case http") << "http" << QString() << true;
    }

    void applyProxySettings()
    {
        QFETCH(QString, type);
        QFETCH(QString, logLine);
        QFETCH(bool, systemConfiguration);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        {
            LogCapture capture;
            m_app.applyProxySettings(type, "proxy.lan", 3128, "proxy-user", "proxy-secret");
            const QNetworkProxy current = QNetworkProxy::applicationProxy();
            if (logLine.isEmpty()) {
                logLine = current.type() == QNetworkProxy::NoProxy
                    ? QStringLiteral("Using no proxy is an option!")
                    : QStringLiteral("%1:%2").arg(current.hostName()).arg(current.port());
            }
            QCOMPARE(QNetworkProxyFactory::usesSystemConfiguration(), systemConfiguration);
            QCOMPARE(m_app.network()->proxy(), current);
            QVERIFY2(capture.lines().size() == 2, qPrintable(capture.lines().join('\n')));
            QCOMPARE(capture.lines().at(0), QStringLiteral("Detecting proxy settings..."));
            QVERIFY2(capture.lines().at(1).endsWith(logLine), qPrintable(capture.lines().at(1)));
            QVERIFY(!capture.lines().join('\n').contains("proxy-secret"));
            QVERIFY(!capture.lines().join('\n').contains("proxy-user"));
        }
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }

    void findJarFileWithoutJarsFolderIsEmpty()
    {
        QVERIFY(!QFileInfo::exists(QDir(m_app.rootPath()).filePath("jars")));
        QCOMPARE(m_app.findJarFile("NewLaunch.jar"), QString());
    }

    void javaAndUpdaterLocations()
    {
        QCOMPARE(m_app.javaInstallDir(), QStringLiteral("java"));
        QCOMPARE(Application::updaterProgramName(), BuildInfo::current().executableName + "_updater");
        QVERIFY(!m_app.updaterPresent());
    }

    void lazyServicesAreMadeOnce()
    {
        JavaInstallList *javaList = m_app.javaInstallList();
        QVERIFY(javaList);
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
        QTest::newRow("metadata") << "meta" << "meta";
        QTest::newRow("last") << "feed" << "cache/feed";
    }

    void metaCacheBasesLieInTheDataFolder()
    {
        QFETCH(QString, base);
        QFETCH(QString, folder);
        QCOMPARE(m_app.metacache()->baseFolder(base), QDir(m_app.dataFolderPath()).filePath(folder));
    }

    void profilersRegisterTheirSettings()
    {
        QStringList names;
        for (const auto &[key, factory] : m_app.profilers())
            names.append(key + '=' + factory->name());
        QCOMPARE(names, QStringList({"generic=Generic", "jprofiler=JProfiler", "jvisualvm=VisualVM"}));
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
        QVERIFY(!editor.isEmpty());
        settings().setValue("JsonEditor", editor);
        const QString expected = QStringLiteral("Running \"%1\" with args \"%2\"")
                                     .arg(editor, QDir(m_app.dataFolderPath()).filePath("patch.json"));
        {
            LogCapture capture;
            QCOMPARE(m_app.editJsonFile("patch.json"), started);
            QVERIFY2(capture.lines().contains(expected), qPrintable(capture.lines().join('\n')));
        }
        settings().resetValue("JsonEditor");
    }
};

int main(int argc, char *argv[])
{
    QTemporaryDir dataDir;
    if (!dataDir.isValid())
        return 1;
    // The application enters its data folder; the process leaves it before it is removed.
    const WorkingFolderScope workingFolder;
    Application app(argc, argv, dataDir.path());
    ApplicationTest test(app, dataDir.path());
    return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
