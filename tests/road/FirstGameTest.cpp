#include "java/JavaCommon.h"
#include "minecraft/auth/MinecraftAccount.h"
#include "tests/common/TestFiles.h"
#include "tests/java/download/RuntimeFixtures.h"
#include "tests/minecraft/launch/LaunchFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

#include <sys/prctl.h>

namespace {

// A child that ends with the test, even when the test itself is killed at its time limit.
void roadTiedToTest(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// An X server of our own on a display number it picks itself, gone with this object.
class XvfbDisplay {
public:
    ~XvfbDisplay()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Empty on success, else why it did not start.
    QString start(const QString &screen = QStringLiteral("1400x1000"))
    {
        if (QStringLiteral(XVFB_PROGRAM).isEmpty())
            return QStringLiteral("Xvfb is missing; scripts/install-deps.sh installs it");
        // "-displayfd" makes the server take the first free display and write its number.
        roadTiedToTest(m_process);
        m_process.start(QStringLiteral(XVFB_PROGRAM), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                       QStringLiteral("-screen"), QStringLiteral("0"),
                                                       screen + QStringLiteral("x24"), QStringLiteral("-nolisten"),
                                                       QStringLiteral("tcp")});
        if (!m_process.waitForStarted(10000))
            return m_process.errorString();
        QByteArray out;
        while (!out.contains('\n') && m_process.waitForReadyRead(10000))
            out += m_process.readAllStandardOutput();
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok)
            return QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(m_process.readAllStandardError());
        m_display = QLatin1Char(':') + QString::number(number);
        return {};
    }

    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// The processes whose command line or working folder lies below the folder.
QList<qint64> processesUsing(const QString &folder)
{
    QList<qint64> found;
    const QByteArray needle = folder.toLocal8Bit();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString base = QStringLiteral("/proc/") + entry;
        const QByteArray commandLine = TestFiles::read(base + QStringLiteral("/cmdline"));
        const QString workingFolder = QFileInfo(base + QStringLiteral("/cwd")).symLinkTarget();
        if (commandLine.contains(needle) || workingFolder.startsWith(folder))
            found << pid;
    }
    return found;
}

struct RoadOutcome {
    bool ended = false;
    int exitCode = -1;
    QStringList report;
    QByteArray output;

    bool passed() const { return ended && exitCode == 0 && !report.isEmpty() && report.last() == "done"; }
    QString describe() const
    {
        return QStringLiteral("exit %1\nreport:\n%2\noutput:\n%3")
            .arg(exitCode)
            .arg(report.join('\n'), QString::fromLocal8Bit(output.right(6000)));
    }
};

} // namespace

// The built program itself under an X server of its own, steered through its windows by the
// road driver built into it for the tests, playing the test game from the loopback server.
class FirstGameTest : public QObject {
    Q_OBJECT

private:
    static constexpr const char *instanceName = "First World";

    // The data folder: the loopback server as the source of metadata, libraries and assets, the
    // machine's JDK, no instance yet and, unless a new user is meant, one offline account.
    static bool prepareDataFolder(LaunchFixture &fixture, const QString &data, const QVariantMap &settings,
                                  bool withAccount)
    {
        QVariantMap all{
            {"MetaURLOverride", fixture.serverUrl("/v1/")},
            {"ResourceURLOverride", fixture.serverUrl("/objects/")},
            {"JavaPath", LaunchFixture::javaProgram()},
            {"AutomaticJavaSwitch", false},
            {"AutomaticJavaDownload", false},
            {"MinMemAlloc", 64},
            {"MaxMemAlloc", 256},
            // The console opens with each launch, as a user may set it in the settings, so the
            // road sees the game's first lines.
            {"ShowConsole", true},
        };
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            all.insert(it.key(), it.value());
        QByteArray config;
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            config += it.key().toUtf8() + '=' + it.value().toString().toUtf8() + '\n';

        if (!TestFiles::write(data + "/VeltraneClient.cfg", config) || !QDir().mkpath(data + "/instances"))
            return false;
        if (!withAccount)
            return true;
        QJsonObject account = MinecraftAccount::makeOfflineAccount(QStringLiteral("RoadPlayer"))->saveToJson();
        account.insert("active", true);
        const QJsonObject accounts{{"formatVersion", 3}, {"accounts", QJsonArray{account}}};
        return TestFiles::write(data + "/accounts.json", QJsonDocument(accounts).toJson());
    }

    // Made aside and moved in whole, so the program's folder watch never sees half an instance.
    static bool addInstance(const QString &data)
    {
        const QString staging = data + "/instances/.staging";
        const QJsonObject game{{"uid", "net.minecraft"}, {"version", "1.20.1"}, {"important", true}};
        const QJsonObject pack{{"formatVersion", 1}, {"components", QJsonArray{game}}};
        return TestFiles::write(staging + "/instance.cfg",
                                QByteArray("InstanceType=OneSix\nname=") + instanceName + '\n') &&
               TestFiles::write(staging + "/zlr-pack.json", QJsonDocument(pack).toJson()) &&
               QDir().rename(staging, data + "/instances/first");
    }

    static QString script(const QString &name)
    {
        return QFINDTESTDATA("data/" + name + ".road");
    }

    RoadOutcome drive(const QString &data, const QString &scriptName, const QString &shots,
                      const QVariantMap &environment)
    {
        RoadOutcome outcome;
        XvfbDisplay display;
        const QString screen = environment.value(QStringLiteral("ROAD_SCREEN"), QStringLiteral("1400x1000")).toString();
        if (const QString error = display.start(screen); !error.isEmpty()) {
            outcome.output = error.toLocal8Bit();
            return outcome;
        }
        const QString reportPath = data + "/../road-report.txt";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display.display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_DATA_HOME", data + "/../home/data");
        env.insert("XDG_CONFIG_HOME", data + "/../home/config");
        env.insert("XDG_CACHE_HOME", data + "/../home/cache");
        env.insert("VELTRANE_ROAD_SCRIPT", script(scriptName));
        env.insert("VELTRANE_ROAD_REPORT", reportPath);
        env.insert("VELTRANE_ROAD_SHOTS", shots);
        env.remove("VELTRANECLIENT_DATA_DIR");
        env.remove("JAVA_HOME");
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            env.insert(it.key(), it.value().toString());

        QProcess program;
        roadTiedToTest(program);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        QSignalSpy finished(&program, &QProcess::finished);
        program.start(QStringLiteral(VELTRANE_PROGRAM), {QStringLiteral("-d"), data});
        outcome.ended = finished.wait(55000);
        if (!outcome.ended) {
            program.kill();
            program.waitForFinished();
        }
        outcome.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
        outcome.output = program.readAll();
        outcome.report = QString::fromUtf8(TestFiles::read(reportPath)).split('\n', Qt::SkipEmptyParts);
        return outcome;
    }

    // Nothing the run started is left: no game, no Java check. Whatever is left is ended here,
    // so one failed run does not hold the next one's files.
    static QList<qint64> leftOver(const QString &data)
    {
        QList<qint64> left;
        if (!QTest::qWaitFor([&] { return processesUsing(data).isEmpty(); }, 5000)) {
            left = processesUsing(data);
            for (const qint64 pid : left)
                ::kill(pid_t(pid), SIGKILL);
        }
        return left;
    }

    static QString shotsFolder(const QString &pass)
    {
        return QStringLiteral(ROAD_SHOTS_DIR "/") + QString(pass).replace(QRegularExpression("[^a-z0-9]+"), "-");
    }

private slots:
    void road_data()
    {
        QTest::addColumn<QString>("scriptName");
        // A new user has neither an account nor an instance: the script adds both, through the
        // windows; the other rows start with one of each.
        QTest::addColumn<bool>("newUser");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QVariantMap>("environment");
        // Empty grid, the instance appearing, Launch, the console with the game's lines, the
        // game's end and the play time; the second time with the dark theme and fonts half as
        // big again, everything else at its size.
        const QVariantMap played{{"TEST_GAME_SLEEP_MS", 1500}};
        QTest::newRow("first game") << "first-game" << true << QVariantMap() << played;
        QVariantMap bigFont = played;
        bigFont.insert("QT_FONT_DPI", 144);
        bigFont.insert("QT_ENABLE_HIGHDPI_SCALING", 0);
        QTest::newRow("first game, dark theme, big font")
            << "first-game" << true << QVariantMap{{"ApplicationTheme", "dark"}} << bigFont;
        // Each failure is told in the window, and the instance can be launched again.
        QTest::newRow("no java") << "no-java" << false << QVariantMap{{"JavaPath", "/nonexistent/bin/java"}}
                                 << QVariantMap{{"ROAD_JAVA_PATH", LaunchFixture::javaProgram()}};
        QTest::newRow("missing library offline")
            << "missing-library" << false << QVariantMap{{"EditInstanceOnDoubleClick", true}} << QVariantMap();
        QTest::newRow("game crash") << "game-crash" << false << QVariantMap() << QVariantMap{{"TEST_GAME_EXIT", 3}};
        // A 1366x768 laptop at 150 %: the window fits its screen, its controls in reach.
        QTest::newRow("small scaled screen")
            << "small-screen" << false << QVariantMap()
            << QVariantMap{{"ROAD_SCREEN", "1366x768"}, {"QT_SCALE_FACTOR", "1.5"}};
    }

    // The script passes, the program ends by itself with 0, and nothing it started is left.
    void road()
    {
        QFETCH(QString, scriptName);
        QFETCH(bool, newUser);
        QFETCH(QVariantMap, settings);
        QFETCH(QVariantMap, environment);
        LaunchFixture fixture;
        QVERIFY2(fixture.error().isEmpty(), qPrintable(fixture.error()));
        // The Java downloader the user may look into lists one runtime for this machine.
        QJsonObject runtime =
            RuntimeFixtures::runtimeEntry("jre-road-17", JavaCommon::javaRuntimePlatformName(), "archive",
                                          fixture.serverUrl("/java/jre-road-17.zip"), "aa", 17);
        runtime.insert("version", QJsonObject{{"major", 17}, {"minor", 0}, {"security", 9}});
        fixture.serveJavaRuntimes("java17", {runtime});
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString data = dir.filePath("data");
        QVERIFY(prepareDataFolder(fixture, data, settings, !newUser));
        if (!newUser)
            QVERIFY(addInstance(data));

        // Only this run's pictures: a changed road must not leave older ones beside them.
        const QString shots = shotsFolder(QTest::currentDataTag());
        QVERIFY(QDir(shots).removeRecursively());
        const RoadOutcome outcome = drive(data, scriptName, shots, environment);
        const QList<qint64> left = leftOver(data);
        QVERIFY2(outcome.passed(), qPrintable(outcome.describe()));
        QVERIFY2(left.isEmpty(), "processes were left running");
    }
};

QTEST_GUILESS_MAIN(FirstGameTest)
#include "FirstGameTest.moc"
