#include "app/peer/LocalPeer.h"
#include "app/updater/UpdateMarkers.h"
#include "core/BuildInfo.h"
#include "tests/common/TestFiles.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <QDir>
#include <QStandardPaths>
#include <QFileDevice>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QProcessEnvironment>

#include <unistd.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QByteArray lengthPrefix(quint32 length)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

} // namespace

// The program as a whole, started as a process: the real one and the test harness (the same
// main() with scripted answers to its boxes).
class StartupTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home; // per-user folders of every run, so no real data is looked at

    QProcessEnvironment environment(const QVariantMap &extra = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_DATA_HOME", m_home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        env.insert("HARNESS_PROMPTS", m_home.filePath("prompts"));
        // The data folders are the test's temporary folders, which the main window warns about
        // when they lie in the program's: its temporary folder is elsewhere. Its sockets stay
        // where the test looks for them.
        env.insert("TMPDIR", m_home.filePath("tmp"));
        env.insert("XDG_RUNTIME_DIR", QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
        env.remove("VELTRANECLIENT_DATA_DIR");
        // A null value takes the variable away.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
            if (it.value().isNull())
                env.remove(it.key());
            else
                env.insert(it.key(), it.value().toString());
        }
        return env;
    }

    Outcome run(const QString &program, const QStringList &arguments, const QVariantMap &extra = {})
    {
        QProcess process;
        process.setProcessEnvironment(environment(extra));
        process.start(program, arguments);
        Outcome outcome;
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            return outcome;
        }
        outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        outcome.out = process.readAllStandardOutput();
        outcome.err = process.readAllStandardError();
        return outcome;
    }

    static QString log(const QString &dataPath)
    {
        return QString::fromUtf8(TestFiles::read(dataPath + "/logs/VeltraneClient-0.log"));
    }

    QStringList prompts() const
    {
        return QString::fromUtf8(TestFiles::read(m_home.filePath("prompts"))).split('\n', Qt::SkipEmptyParts);
    }

    static QString socketOf(const QString &dataPath)
    {
        return LocalPeer::socketPathFor(
            LocalPeer::identifier(QFileInfo(dataPath).canonicalFilePath(), BuildInfo::current().versionText()));
    }

    // A first process on the data folder, running until killed.
    std::unique_ptr<QProcess> startFirst(const QString &dataPath)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(VELTRANE_PROGRAM, {"-d", dataPath});
        return process->waitForStarted() ? std::move(process) : nullptr;
    }

    static void stop(QProcess &process)
    {
        process.kill();
        process.waitForFinished();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(QDir().mkpath(m_home.filePath("tmp")));
    }
    void init() { QFile::remove(m_home.filePath("prompts")); }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        const QString helpLine = "Launch the specified instance (by instance ID)";
        const QString version = BuildInfo::current().versionText();
        QTest::newRow("help") << QStringList{"--help"} << true << 0 << helpLine;
        QTest::newRow("version") << QStringList{"--version"} << true << 0 << version;
        QTest::newRow("world without launch") << QStringList{"--world", "w"} << true << 1
                                              << "--server, --profile and --offline can only be used in combination with --launch!";
        QTest::newRow("unknown option") << QStringList{"--no-such-option"} << true << 1 << "Unknown option";
        QTest::newRow("missing value") << QStringList{"--launch"} << true << 1 << "Missing value after";
        // Asked on a machine without a display, or over a plain remote shell.
        QTest::newRow("help without a display") << QStringList{"--help"} << false << 0 << helpLine;
        QTest::newRow("short help without a display") << QStringList{"-h"} << false << 0 << "Usage: ";
        QTest::newRow("version without a display") << QStringList{"--version"} << false << 0 << version;
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, display);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QVariantMap noDisplay;
        if (!display)
            noDisplay = {{"QT_QPA_PLATFORM", QVariant()}, {"DISPLAY", QVariant()}, {"WAYLAND_DISPLAY", QVariant()}};
        const Outcome outcome = run(VELTRANE_PROGRAM, arguments, noDisplay);
        QCOMPARE(outcome.exitCode, exitCode);
        QVERIFY2((outcome.out + outcome.err).contains(output.toUtf8()), outcome.out + outcome.err);
    }

    void startsAndEndsWithItsLastWindow()
    {
        QTemporaryDir data;
        QVERIFY2(data.isValid(), qPrintable(data.errorString()));
        const Outcome outcome = run(HARNESS_PROGRAM, {"-d", data.path(), "--alive"}, {{"HARNESS_CLOSE_WINDOWS_MS", 0}});
        QCOMPARE(outcome.exitCode, 0);
        const QString text = log(data.path());
        qsizetype at = 0;
        for (const char *milestone :
             {"<> Log initialized.", "<> Paths set.", "<> Settings loaded.", "<> Network done.",
              "<> Instance icons initialized.", "Loading Instances...", "<> Accounts loaded.", "<> Cache initialized.",
              "<> Translations loaded.", "<> Main window shown."}) {
            const qsizetype found = text.indexOf(QLatin1String(milestone), at);
            QVERIFY2(found > at, milestone);
            at = found;
        }
        QCOMPARE(TestFiles::read(data.filePath("live.check")),
                 LocalPeer::identifier(QFileInfo(data.path()).canonicalFilePath(), BuildInfo::current().versionText())
                     .toUtf8());
        QVERIFY(prompts().isEmpty());
    }

    // The window is closed at once, while the instances are still being read: the program ends
    // cleanly and leaves the instance folders as they were.
    void quittingWhileTheListLoadsEndsCleanly()
    {
        QTemporaryDir data;
        QVERIFY2(data.isValid(), qPrintable(data.errorString()));
        for (int i = 0; i < 200; ++i)
            QVERIFY(TestFiles::write(data.filePath(QStringLiteral("instances/i%1/instance.cfg").arg(i)),
                                     QStringLiteral("InstanceType=OneSix\nname=I%1\nuuid=%2\n")
                                         .arg(i)
                                         .arg(i, 32, 16, QLatin1Char('0'))
                                         .toUtf8()));
        const Outcome outcome = run(HARNESS_PROGRAM, {"-d", data.path()}, {{"HARNESS_CLOSE_WINDOWS_MS", 0}});
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(log(data.path()).contains("<> Main window shown."), qPrintable(log(data.path())));
        QCOMPARE(QDir(data.filePath("instances")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 200);
    }

    void instanceFolderWithBangIsWarnedAboutOnce()
    {
        QTemporaryDir data;
        QVERIFY2(data.isValid(), qPrintable(data.errorString()));
        QVERIFY(TestFiles::write(data.filePath("VeltraneClient.cfg"), "InstanceDir=inst!ances\n"));
        const Outcome outcome = run(HARNESS_PROGRAM, {"-d", data.path()}, {{"HARNESS_CLOSE_WINDOWS_MS", 0}});
        QCOMPARE(outcome.exitCode, 0);
        const QString text = log(data.path());
        QCOMPARE(text.count("Your instance path contains '!' and this is known to cause java problems!"), 1);
        QVERIFY2(text.contains("<> Main window shown."), qPrintable(text));
    }

    // The warning about a data folder in a temporary folder waits for its answer; the user closes
    // the main window first: the program still ends with it.
    void closingTheWindowDuringAStartupWarningEnds()
    {
        const QString data = m_home.filePath("tmp/warned-data");
        QVERIFY(QDir().mkpath(data));
        const Outcome outcome = run(HARNESS_PROGRAM, {"-d", data},
                                    {{"HARNESS_CLOSE_WINDOWS_MS", 0}, {"HARNESS_BOXES_WAIT_FOR_MESSAGE", 1}});
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(prompts().join('\n').contains("temporary folder"), qPrintable(prompts().join('\n')));
    }

    void dataFolderThatCannotBeMadeIsFatal()
    {
        QTemporaryDir data;
        QVERIFY2(data.isValid(), qPrintable(data.errorString()));
        QVERIFY(TestFiles::write(data.filePath("file"), "not a folder"));
        const Outcome outcome = run(HARNESS_PROGRAM, {"-d", data.filePath("file/inside")});
        QCOMPARE(outcome.exitCode, 1);
        const QStringList shown = prompts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.at(0).startsWith("The launcher data folder could not be created.|The launcher data folder could "
                                        "not be created.\\n\\nMake sure you have the right permissions"),
                 qPrintable(shown.at(0)));
    }

    // A data folder the user may not write to leaves the lock file unopened; a folder in its
    // place does so even for a privileged user.
    void lockFileThatCannotBeOpenedIsADataFolderError_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("lock path is a folder") << false;
        QTest::newRow("read-only data folder") << true;
    }

    void lockFileThatCannotBeOpenedIsADataFolderError()
    {
        QFETCH(bool, readOnlyFolder);
        if (readOnlyFolder && ::geteuid() == 0)
            QSKIP("modes do not stop a privileged user");
        QTemporaryDir data;
        QVERIFY2(data.isValid(), qPrintable(data.errorString()));
        const QString lockPath = data.filePath("VeltraneClient.lock");
        if (readOnlyFolder)
            QVERIFY(QFile::setPermissions(data.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        else
            QVERIFY(QDir().mkdir(lockPath));
        const Outcome outcome = run(HARNESS_PROGRAM, {"-d", data.path()});
        QFile::setPermissions(data.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(!outcome.err.contains("Unable to redirect"), outcome.err);
        const QStringList shown = prompts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.at(0).startsWith("The launcher data folder could not be locked.|"), qPrintable(shown.at(0)));
        QVERIFY2(shown.at(0).contains("The lock file " + lockPath + " could not be opened: "), qPrintable(shown.at(0)));
    }

    void updateMarkers_data()
    {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<bool>("markersLeft");
        QTest::newRow("ignore both") << "Ignore,Ignore" << 0 << 2 << false;
        QTest::newRow("abort on the lock") << "Abort" << 1 << 1 << true;
    }

    void updateMarkers()
    {
        QFETCH(QString, answers);
        QFETCH(int, exitCode);
        QFETCH(int, boxes);
        QFETCH(bool, markersLeft);
        QTemporaryDir data;
        QVERIFY2(data.isValid(), qPrintable(data.errorString()));
        QVERIFY(TestFiles::write(data.filePath(UpdateMarkers::lockFileName()), "from=1.0.0\nto=1.1.0\n"));
        QVERIFY(TestFiles::write(data.filePath(UpdateMarkers::failFileName()), ""));
        const Outcome outcome = run(HARNESS_PROGRAM, {"-d", data.path()},
                                    {{"HARNESS_ANSWERS", answers}, {"HARNESS_CLOSE_WINDOWS_MS", 0}});
        QCOMPARE(outcome.exitCode, exitCode);
        QCOMPARE(prompts().size(), boxes);
        QCOMPARE(QFileInfo::exists(data.filePath(UpdateMarkers::lockFileName())), markersLeft);
        QCOMPARE(log(data.path()).contains("<> Main window shown."), !markersLeft);
    }

    void launchFromTheCommandLine_data()
    {
        QTest::addColumn<QString>("launches");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("logged");
        QTest::newRow("game ends well") << "succeed" << QStringList{} << 0 << "launching";
        QTest::newRow("launch fails") << "fail" << QStringList{} << 1 << "the test said so";
        QTest::newRow("unknown profile shows the main window")
            << "succeed" << QStringList{"--profile", "Nobody"} << 0 << "<> Main window shown.";
        // Without any account, the application's controller plays as the named offline player
        // and gets as far as the instance's launch, which finds no components here; the console
        // then opens on the failure and keeps the program until the harness closes it.
        QTest::newRow("offline player without accounts")
            << "instance" << QStringList{"--offline", "Steve"} << 0 << "Instance update failed because";
    }

    void launchFromTheCommandLine()
    {
        QFETCH(QString, launches);
        QFETCH(QStringList, extra);
        QFETCH(int, exitCode);
        QFETCH(QString, logged);
        QTemporaryDir data;
        QVERIFY2(data.isValid(), qPrintable(data.errorString()));
        QVERIFY(TestFiles::write(data.filePath("instances/inst/instance.cfg"), "InstanceType=OneSix\nname=Inst\n"));
        QVariantMap env{{"HARNESS_LAUNCHES", launches}};
        // The windows, when any opens, are closed a while after the launch has ended.
        env.insert("HARNESS_CLOSE_WINDOWS_MS", 200);
        const Outcome outcome = run(HARNESS_PROGRAM, QStringList{"-d", data.path(), "--launch", "inst"} + extra, env);
        QCOMPARE(outcome.exitCode, exitCode);
        QVERIFY2(log(data.path()).contains(logged), qPrintable(log(data.path())));
    }

    // A start-up box runs an event loop: a second process's command is acknowledged meanwhile,
    // and must be carried out once the start-up is done.
    void commandSentDuringAStartupBoxIsHandledOnceReady()
    {
        QTemporaryDir data;
        QVERIFY2(data.isValid(), qPrintable(data.errorString()));
        QVERIFY(TestFiles::write(data.filePath("instances/inst/instance.cfg"), "InstanceType=OneSix\nname=Inst\n"));
        // A lock left by an update makes the first process ask, in a box that stays open until
        // the second process's command has arrived.
        QVERIFY(TestFiles::write(data.filePath(UpdateMarkers::lockFileName()), "from=1.0.0\nto=1.1.0\n"));
        QProcess first;
        first.setProcessEnvironment(environment(
            {{"HARNESS_BOXES_WAIT_FOR_MESSAGE", 1}, {"HARNESS_ANSWERS", "Ignore"}, {"HARNESS_LAUNCHES", "succeed"}}));
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(HARNESS_PROGRAM, {"-d", data.path()});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!prompts().isEmpty(), 15000);
        QVERIFY2(prompts().at(0).startsWith("Update In Progress|"), qPrintable(prompts().at(0)));

        const Outcome second = run(VELTRANE_PROGRAM, {"-d", data.path(), "--launch", "inst"});
        QCOMPARE(second.exitCode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(log(data.path()).contains("Harness: launching inst"), 15000);
        QVERIFY(log(data.path()).contains("<> Main window shown."));
        stop(first);
    }

    // What a new user's first run writes: nothing that looks like a problem, and no line with
    // a made-up source location.
    void firstStartLogsNothingAlarming()
    {
        QTemporaryDir data;
        QVERIFY2(data.isValid(), qPrintable(data.errorString()));
        const Outcome outcome = run(HARNESS_PROGRAM, {"-d", data.path()}, {{"HARNESS_CLOSE_WINDOWS_MS", 0}});
        QCOMPARE(outcome.exitCode, 0);
        const QString text = log(data.path());
        QVERIFY2(text.contains("<> Main window shown."), qPrintable(text));
        static const QRegularExpression alarmingLevel(QStringLiteral("^ *\\d+\\.\\d+ (Warning|Critical|Fatal):"));
        QStringList alarming;
        for (const QString &line : text.split('\n')) {
            if (alarmingLevel.match(line).hasMatch() || line.contains("(unknown:0)"))
                alarming.append(line);
        }
        QVERIFY2(alarming.isEmpty(), qPrintable(alarming.join('\n')));
    }

    void secondProcessHandsOverItsCommand()
    {
        QTemporaryDir data;
        QVERIFY2(data.isValid(), qPrintable(data.errorString()));
        auto first = startFirst(data.path());
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(log(data.path()).contains("<> Main window shown."), 15000);

        // A pack that is not there: the first process looks for it and passes over it.
        const QString pack = data.filePath("missing/pack.zip");
        Outcome second = run(VELTRANE_PROGRAM, {"-d", data.path(), "-I", pack});
        QCOMPARE(second.exitCode, 0);
        QTRY_VERIFY(log(data.path()).contains("Ignoring invalid path \"" + pack + "\""));
        // The second process left no log of its own behind: the first one's is still current.
        QVERIFY(log(data.path()).contains("<> Main window shown."));
        stop(*first);
    }

    void rawClientsCannotDisturbTheFirstProcess()
    {
        QTemporaryDir data;
        QVERIFY2(data.isValid(), qPrintable(data.errorString()));
        auto first = startFirst(data.path());
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(log(data.path()).contains("<> Main window shown."), 15000);
        const QString socket = socketOf(data.path());

        // A whole message that is no JSON: acknowledged, then refused with a warning.
        {
            QLocalSocket client;
            client.connectToServer(socket);
            QVERIFY(client.waitForConnected(2000));
            client.write(lengthPrefix(4) + "{bad");
            QVERIFY(client.waitForReadyRead(3000));
            QCOMPARE(client.readAll(), QByteArray("ack"));
        }
        QTRY_VERIFY(log(data.path()).contains("Received invalid message:"));

        // An absurd length: the connection ends at once, unanswered.
        {
            QLocalSocket client;
            client.connectToServer(socket);
            QVERIFY(client.waitForConnected(2000));
            client.write(lengthPrefix(0xFFFFFFF0u));
            QVERIFY(client.waitForDisconnected(3000));
            QCOMPARE(client.readAll(), QByteArray());
        }
        QTRY_VERIFY(log(data.path()).contains("above the limit"));

        // A sender that gives up halfway.
        {
            QLocalSocket client;
            client.connectToServer(socket);
            QVERIFY(client.waitForConnected(2000));
            client.write(lengthPrefix(100) + "{\"command\"");
            client.waitForBytesWritten(1000);
        }
        QTRY_VERIFY(log(data.path()).contains("before the whole message arrived"));

        // The first process still serves a proper second process.
        QCOMPARE(run(VELTRANE_PROGRAM, {"-d", data.path()}).exitCode, 0);
        stop(*first);
    }

    // Killed, the owner holds nothing of the data folder any more. Killed in the first save of
    // its play times, between making that save's lock file and writing into it, it also leaves a
    // lock that names nobody: the next start, saving the same, must not wait for it before it
    // serves a third process.
    void crashedOwnerFreesTheDataFolder_data()
    {
        QTest::addColumn<bool>("killedInASave");
        QTest::newRow("killed while running") << false;
        QTest::newRow("killed in its first save of the play times") << true;
    }

    void crashedOwnerFreesTheDataFolder()
    {
        QFETCH(bool, killedInASave);
        QTemporaryDir data;
        QVERIFY2(data.isValid(), qPrintable(data.errorString()));
        auto crashing = startFirst(data.path());
        QVERIFY(crashing);
        QTRY_VERIFY_WITH_TIMEOUT(log(data.path()).contains("<> Main window shown."), 15000);
        stop(*crashing); // killed: no chance to release anything
        // The next milestone to wait for is the next process's own.
        QVERIFY(QFile::remove(data.filePath("logs/VeltraneClient-0.log")));
        if (killedInASave) {
            // What that save leaves, whether or not the kill above came before it.
            QFile::remove(data.filePath("playtime.cfg"));
            QVERIFY(TestFiles::write(data.filePath("playtime.cfg.saving"), ""));
            QVERIFY(TestFiles::write(data.filePath("playtime.cfg.saving.lock"), ""));
        }

        auto next = startFirst(data.path());
        QVERIFY(next);
        QTRY_VERIFY_WITH_TIMEOUT(log(data.path()).contains("<> Main window shown."), 15000);
        // The next start has come to the same save.
        if (killedInASave)
            QTRY_VERIFY_WITH_TIMEOUT(log(data.path()).contains("Saving INI settings to \"playtime.cfg\""),
                                     15000);
        const Outcome third = run(VELTRANE_PROGRAM, {"-d", data.path()});
        QVERIFY2(third.exitCode == 0, third.err);
        stop(*next);
    }

    void nobodyToHandOverToIsReported()
    {
        QTemporaryDir data;
        QVERIFY2(data.isValid(), qPrintable(data.errorString()));
        // The data folder's lock is held, but nobody listens for its commands.
        QFile lock(data.filePath("VeltraneClient.lock"));
        QVERIFY(lock.open(QIODevice::ReadWrite));
        LocalPeer holder(nullptr, "qzunrelated000", data.filePath("VeltraneClient.lock"));
        QVERIFY(!holder.isSecondary());
        const Outcome outcome = run(VELTRANE_PROGRAM, {"-d", data.path()});
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.err.contains("Unable to redirect command to already running instance"), outcome.err);
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "StartupTest.moc"
