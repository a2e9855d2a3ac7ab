/*
 * Runs the road program on a private X server and gathers what came of it. A test first has
 * prepareDataFolder write the settings and account, then calls drive, which starts the display,
 * passes the script and report paths through environment variables and fills a RoadOutcome;
 * leftOver then looks for processes still on the data folder. The report file carries the driver's
 * progress back: it is polled for marks during the run and read whole at its end.
 */
#include "tests/road/RoadRun.h"

#include "minecraft/auth/MinecraftAccount.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/launch/LaunchFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>

#include <sys/prctl.h>

namespace {

// An X server of our own on a display number it picks itself, gone with this object.
class XvfbDisplay {
public:
    ~XvfbDisplay()
    {
        // A server that never started or has already ended needs no signal. Otherwise it gets five
        // seconds to end by itself before it is killed.
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Empty on success, else why it did not start.
    QString start(const QString &screen)
    {
        if (QStringLiteral(XVFB_PROGRAM).isEmpty())
            return QStringLiteral("Xvfb is missing; scripts/install-deps.sh installs it");
        // "-displayfd" makes the server take the first free display and write its number.
        roadTiedToTest(m_process);
        // The "1" after "-displayfd" is the descriptor of standard output, so the display number
        // arrives there. The "x24" adds the colour depth: "1400x1000" becomes "1400x1000x24".
        m_process.start(QStringLiteral(XVFB_PROGRAM), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                       QStringLiteral("-screen"), QStringLiteral("0"),
                                                       screen + QStringLiteral("x24"), QStringLiteral("-nolisten"),
                                                       QStringLiteral("tcp")});
        if (!m_process.waitForStarted(10000))
            return m_process.errorString();
        QByteArray out;
        // The number may come in pieces, so reading goes on until its newline. A server that ends
        // or stays silent for ten seconds stops the loop too; with nothing read, toInt fails and
        // the server's error output becomes the reason.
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
        // /proc also holds folders that are no processes, such as "sys"; their names do not parse
        // as numbers.
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString base = QStringLiteral("/proc/") + entry;
        const QByteArray commandLine = TestFiles::read(base + QStringLiteral("/cmdline"));
        // The link's target is empty when the process has ended meanwhile or its folder may not be
        // read, so it then does not match by its working folder.
        const QString workingFolder = QFileInfo(base + QStringLiteral("/cwd")).symLinkTarget();
        if (commandLine.contains(needle) || workingFolder.startsWith(folder))
            found << pid;
    }
    return found;
}

} // namespace

// The last eight lines are taken: of 12 lines mid starts at 4, of 3 lines at 0. The report and the
// output go into one arg call, which fills both places at once, so a "%4" inside a report line is
// not mistaken for a place to fill.
QString RoadOutcome::describe() const
{
    // A test's failure message is cut after about a thousand characters, so the steps that
    // matter, the last ones with the failure itself, come first; the whole report and the
    // program's output are in the run's screenshot folder.
    return QStringLiteral("exit %1\nlast steps of %2:\n%3\noutput:\n%4")
        .arg(exitCode)
        .arg(report.size())
        .arg(report.mid(qMax(0, report.size() - 8)).join('\n'), QString::fromLocal8Bit(output.right(6000)));
}

void roadTiedToTest(QProcess &process)
{
    // Runs in the child between fork and exec, so it has to be set before the process is started.
    // The kernel then sends SIGKILL to the child when its parent dies, with no destructor needed.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

bool RoadRun::prepareDataFolder(LaunchFixture &fixture, const QString &data, const QVariantMap &settings,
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
    // Insert replaces a value already there, so the caller's settings win: a given "MaxMemAlloc"
    // of 512 takes the place of 256.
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

RoadOutcome RoadRun::drive(const QString &data, const QString &scriptPath, const QString &shots,
                           const QVariantMap &environment, const std::function<void(const QString &word)> &onMark,
                           int timeoutMs)
{
    RoadOutcome outcome;
    XvfbDisplay display;
    const QString screen = environment.value(QStringLiteral("ROAD_SCREEN"), QStringLiteral("1400x1000")).toString();
    // On this early return the outcome keeps ended as false and its exit code of -1, so passed()
    // is false and the output tells why.
    if (const QString error = display.start(screen); !error.isEmpty()) {
        outcome.output = error.toLocal8Bit();
        return outcome;
    }
    // The report and the home folders lie beside the data folder, not in it, so the program does
    // not find them among its own data.
    const QString reportPath = data + "/../road-report.txt";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_DATA_HOME", data + "/../home/data");
    env.insert("XDG_CONFIG_HOME", data + "/../home/config");
    env.insert("XDG_CACHE_HOME", data + "/../home/cache");
    env.insert("VELTRANE_ROAD_SCRIPT", scriptPath);
    env.insert("VELTRANE_ROAD_REPORT", reportPath);
    env.insert("VELTRANE_ROAD_SHOTS", shots);
    env.remove("VELTRANECLIENT_DATA_DIR");
    env.remove("JAVA_HOME");
    // Applied last, so a caller can override any value set above, or bring back one of the two
    // removed.
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value().toString());

    QProcess program;
    roadTiedToTest(program);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    // Made before the start so the signal cannot be missed. Its wait runs an event loop, which the
    // marks timer needs to fire while the program runs.
    QSignalSpy finished(&program, &QProcess::finished);
    // The driver writes each step it passed at once: the marks are read from its report.
    QTimer marks;
    int marksSeen = 0;
    // The whole report is read again on each tick, and marksSeen tells which marks were already
    // handed over: with three in the report and two seen, only the third goes to onMark. The
    // prefix "ok mark " is eight characters long, so mid(8) leaves the word.
    QObject::connect(&marks, &QTimer::timeout, [&] {
        const QByteArrayList lines = TestFiles::read(reportPath).split('\n');
        int seen = 0;
        for (const QByteArray &line : lines) {
            if (!line.startsWith("ok mark "))
                continue;
            if (++seen > marksSeen && onMark)
                onMark(QString::fromUtf8(line.mid(8)));
        }
        marksSeen = seen;
    });
    marks.start(50);
    program.start(QStringLiteral(VELTRANE_PROGRAM), {QStringLiteral("-d"), data});
    outcome.ended = finished.wait(timeoutMs);
    marks.stop();
    if (!outcome.ended) {
        program.kill();
        program.waitForFinished();
    }
    // A crash or a kill, the one at the time limit included, gives -2, which keeps it apart from
    // the -1 of a run whose display never started.
    outcome.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
    outcome.output = program.readAll();
    // Kept whole beside the screenshots: the failure message shows only the last steps.
    const QByteArray report = TestFiles::read(reportPath);
    if (QDir().mkpath(shots)) {
        TestFiles::write(shots + QStringLiteral("/program-output.txt"), outcome.output);
        TestFiles::write(shots + QStringLiteral("/road-report.txt"), report);
    }
    // Without skipping empty parts the newline after "done" would leave an empty last entry, and
    // passed() compares the last entry with "done".
    outcome.report = QString::fromUtf8(report).split('\n', Qt::SkipEmptyParts);
    return outcome;
}

QList<qint64> RoadRun::leftOver(const QString &data)
{
    QList<qint64> left;
    // Processes get up to five seconds to end by themselves. The list is then taken afresh, so
    // those that ended in the meantime are neither killed nor returned.
    if (!QTest::qWaitFor([&] { return processesUsing(data).isEmpty(); }, 5000)) {
        left = processesUsing(data);
        for (const qint64 pid : left)
            ::kill(pid_t(pid), SIGKILL);
    }
    return left;
}

QString RoadRun::shotsFolder(const QString &root, const QString &pass)
{
    // Each run of other characters becomes one dash, capitals included: "dark, small" gives
    // "dark-small". The copy is needed because replace changes the string in place.
    return root + QLatin1Char('/') + QString(pass).replace(QRegularExpression("[^a-z0-9]+"), "-");
}
