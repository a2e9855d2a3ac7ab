/*
 * Launches a small Java program as the game, through the real launcher library and a real Java
 * process, and checks what that program reports about its arguments, class path and environment.
 * GameLaunch writes the instance and its settings, start() builds a task with a single
 * LauncherPartLaunch step, and the lines of the step are gathered in one log that reported() sorts
 * by kind. A test checks ready(), changes settings or the name, and only then calls start() and
 * waitForEnd(). The last test leaves GameLaunch out and feeds scripts straight to the library.
 */
#include "minecraft/launch/steps/process/LauncherPartLaunch.h"

#include "minecraft/MinecraftInstance.h"
#include "minecraft/launch/LaunchTask.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/launch/RecordingLaunchWindows.h"
#include "tests/minecraft/launch/TestSession.h"
#include "tests/minecraft/profile/ProfileFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QFileInfo>
#include <QJsonObject>

namespace {

// One instance whose game is TestGame, launched with the machine's JDK through our launcher
// library. The step's own log lines and the game's output are collected as they come.
class GameLaunch {
public:
    // Prepares everything on disk and in the settings but starts nothing. A failure is kept in
    // m_ready rather than checked here, since QVERIFY would only leave the constructor and the
    // test would run on.
    explicit GameLaunch(const QStringList &traits = {})
    {
        SettingsObject &global = m_env.global();
        // The window size and the Env value come back in the expected arguments and environment of
        // the tests. TEST_GAME_EXIT chooses the exit code of the game, and 0 makes a plain launch
        // succeed.
        const QList<std::pair<const char *, QVariant>> defaults{
            {"MinMemAlloc", 64},        {"PermGen", 128},          {"OnlineFixes", false},
            {"LaunchMaximized", false}, {"MinecraftWinWidth", 854}, {"MinecraftWinHeight", 480},
            {"Env", R"({"CUSTOM_VARIABLE": "custom", "TEST_GAME_EXIT": "0"})"},
            {"JavaVersion", "17.0.8"},  {"WrapperCommand", ""},    {"PreLaunchCommand", ""},
            {"PreLoadCommand", ""},     {"PostExitCommand", ""},
        };
        for (const auto &[id, value] : defaults)
            global.registerSettingKey(QLatin1String(id), value);
        global.setValue(QStringLiteral("JavaPath"), QStringLiteral(JAVA_PROGRAM));
        global.setValue(QStringLiteral("MaxMemAlloc"), 128);
        global.setValue(QStringLiteral("JvmArgs"), QString());
        // The step finds the launcher library through this map, so a test can take the library
        // away by clearing it before start().
        TestServices &services = m_env.meta().services();
        services.jarFiles.insert(QStringLiteral("NewLaunch.jar"), QStringLiteral(NEW_LAUNCH_JAR));
        services.jarFiles.insert(QStringLiteral("NewLaunchLegacy.jar"), QStringLiteral(NEW_LAUNCH_LEGACY_JAR));

        // The placeholders in the arguments are filled from the session, giving "Steve" and
        // "secret-token". The library is marked as local, so its jar is taken from the instance's
        // own libraries folder, where org.vivivovudovid:testgame:1.0 is expected as
        // testgame-1.0.jar.
        const QJsonObject patch{
            {QStringLiteral("formatVersion"), 1},
            {QStringLiteral("uid"), QStringLiteral("net.minecraft")},
            {QStringLiteral("version"), QStringLiteral("1.20.1")},
            {QStringLiteral("mainClass"), QStringLiteral("TestGame")},
            {QStringLiteral("minecraftArguments"), QStringLiteral("--username ${auth_player_name} --token ${auth_access_token}")},
            {QStringLiteral("+traits"), QJsonArray::fromStringList(traits)},
            {QStringLiteral("libraries"),
             QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("org.vivivovudovid:testgame:1.0")},
                                    {QStringLiteral("ZLR-hint"), QStringLiteral("local")}}}},
        };
        // The chain stops at the first part that fails. The libraries folder has to be made before
        // the copy, because QFile::copy creates no folders.
        m_ready = m_env.error().isEmpty()
                  && m_env.writeFile(QStringLiteral("instance.cfg"), "[General]\nname=inst\n")
                  && m_env.writeFile(QStringLiteral("patches/net.minecraft.json"), QJsonDocument(patch).toJson())
                  && m_env.writePack({ProfileFixture::component(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), true)})
                  && QDir().mkpath(m_env.instanceRoot() + QStringLiteral("/libraries"))
                  && QDir().mkpath(m_env.instanceRoot() + QStringLiteral("/minecraft"))
                  && QFile::copy(QStringLiteral(TEST_GAME_JAR), m_env.instanceRoot() + QStringLiteral("/libraries/testgame-1.0.jar"));
        // The instance is opened last, when its files are in place; otherwise the pointer stays
        // null and ready() is false.
        if (m_ready)
            m_instance = m_env.openLoaded();
    }

    // Must hold before instance() or start() is used, as both dereference the instance.
    bool ready() const { return m_ready && m_instance; }
    ProfileFixture &env() { return m_env; }
    MinecraftInstance &instance() { return *m_instance; }
    // Changes the global settings. Call it before start(); a command meant for the instance alone
    // goes through the instance's own settings together with OverrideCommands.
    void set(const char *id, const QVariant &value) { m_env.global().setValue(QLatin1String(id), value); }

    // Starts the launch; with proceed, the step is told to go on as soon as it is ready.
    void start(bool proceed = true)
    {
        m_task = LaunchTask::makeForInstance(m_instance.get());
        m_step = makeShared<LauncherPartLaunch>(m_task.get());
        m_step->assignSession(testOnlineSession());
        m_step->setWorkingDirectory(m_instance->gameFolder());
        m_task->addStepAtEnd(m_step);
        // The filter is given to the task, while the log below is taken directly from the signals
        // of the step. The tests can therefore still compare the session token in the game's
        // arguments.
        m_task->setCensorFilter(m_instance->censorMap(testOnlineSession()));
        // The step reports lines both in batches and singly, so both signals feed the same log.
        // They are connected before the task starts so that no early line is lost.
        QObject::connect(m_step.get(), &LaunchStep::logLines, m_step.get(),
                         [this](const QStringList &lines) { log += lines; });
        QObject::connect(m_step.get(), &LaunchStep::logLine, m_step.get(),
                         [this](const QString &line) { log += line; });
        if (proceed)
            QObject::connect(m_task.get(), &LaunchTask::readyForLaunch, m_task.get(), [this] { m_task->proceed(); });
        // Made before the task starts, so that a launch that fails at once is recorded too.
        m_recorder = std::make_unique<TaskEndRecorder>(m_task.get());
        m_task->start();
    }
    // Keeps the event loop running for up to 20 seconds and returns as soon as the end is
    // recorded; false means that time ran out. The recorder exists only after start().
    bool waitForEnd() { return QTest::qWaitFor([this] { return m_recorder->ended(); }, 20000); }

    LaunchTask &task() { return *m_task; }
    LauncherPartLaunch &step() { return *m_step; }
    const QStringList &events() const { return m_recorder->events; }
    // The game's report lines of one kind ("arg", "classpath", ...), values only.
    QStringList reported(const QString &kind) const
    {
        QStringList values;
        // The colon belongs to the prefix and only the prefix is cut off, so "arg:--username"
        // gives "--username", and a class path keeps the colons between its jars.
        const QString prefix = kind + QLatin1Char(':');
        for (const QString &line : log)
            if (line.startsWith(prefix))
                values << line.mid(prefix.size());
        return values;
    }

    // Holds the step's own messages and the game's output together, in the order in which they
    // arrived.
    QStringList log;

private:
    // Members are destroyed in reverse order: the recorder, step and task go before the instance
    // they were made for, and the fixture with the files goes last.
    ProfileFixture m_env;
    std::unique_ptr<MinecraftInstance> m_instance;
    LaunchTask::Ptr m_task;
    shared_qobject_ptr<LauncherPartLaunch> m_step;
    std::unique_ptr<TaskEndRecorder> m_recorder;
    bool m_ready = false;
};

} // namespace

class LauncherPartLaunchTest : public QObject {
    Q_OBJECT

private slots:
    void startsGameWithScriptArguments();
    void legacyLaunchPutsLegacyLibraryFirst();
    void nonZeroExitIsCrash();
    void programStepsAsideWhileTheGamePlays_data();
    void programStepsAsideWhileTheGamePlays();
    void runsThroughWrapper();
    void wrapperOfNoWordsIsNoWrapper_data();
    void wrapperOfNoWordsIsNoWrapper();
    void wrapperScriptReadsInstanceValuesAsData();
    void failsBeforeStarting_data();
    void failsBeforeStarting();
    void abortBeforeProceedEndsGame();
    void launcherLibraryRefusesBadScript_data();
    void launcherLibraryRefusesBadScript();
};

void LauncherPartLaunchTest::startsGameWithScriptArguments()
{
    GameLaunch launch;
    QVERIFY(launch.ready());
    launch.start();
    QVERIFY(launch.waitForEnd());
    QVERIFY2(launch.task().wasSuccessful(), qPrintable(launch.task().failReason() + launch.log.join('\n')));
    QCOMPARE(launch.events(), TaskEndRecorder::endedWith(QStringLiteral("succeeded")));

    // The profile names only the user and the token; the width and height are added from the
    // window settings.
    QCOMPARE(launch.reported(QStringLiteral("arg")),
             (QStringList{"--username", "Steve", "--token", "secret-token", "--width", "854", "--height", "480"}));
    const QString root = launch.env().instanceRoot();
    // The launcher library comes before the game's own jar, since its entry class is what Java
    // starts.
    QCOMPARE(launch.reported(QStringLiteral("classpath")),
             QStringList{QStringLiteral(NEW_LAUNCH_JAR) + ':' + root + "/libraries/testgame-1.0.jar"});
    QCOMPARE(launch.reported(QStringLiteral("librarypath")), QStringList{root + "/natives"});
    QCOMPARE(launch.reported(QStringLiteral("workdir")), QStringList{root + "/minecraft"});
    // The name and id of the instance reach the game as variables beside those of the Env setting.
    QCOMPARE(launch.reported(QStringLiteral("env")),
             (QStringList{"INST_NAME=inst", "INST_ID=inst", "NO_COLOR=1", "CUSTOM_VARIABLE=custom"}));
    // On a string list contains() matches a whole entry, so this multi-line entry must be exact.
    // The first argument is written out as the language option, and the rest is taken from the
    // instance with mid(1).
    QVERIFY(launch.log.contains(QStringLiteral("Java arguments:\n  -Duser.language=en ") + launch.instance().javaArguments().mid(1).join(' ') + '\n'));
    QVERIFY(!launch.instance().isRunning());
    // Once the game has ended there is no process left, which the task reports as -1.
    QCOMPARE(launch.task().pid(), qint64(-1));
}

void LauncherPartLaunchTest::legacyLaunchPutsLegacyLibraryFirst()
{
    // The trait goes into the profile patch, which is written in the constructor, so it has to be
    // given here and cannot be set later.
    GameLaunch launch({QStringLiteral("legacyLaunch")});
    QVERIFY(launch.ready());
    launch.start();
    QVERIFY(launch.waitForEnd());
    QVERIFY2(launch.task().wasSuccessful(), qPrintable(launch.task().failReason() + launch.log.join('\n')));
    // value(0) gives an empty string if the game reported no class path, so the comparison fails
    // with a readable message instead of reading past the end of the list.
    const QStringList classPath = launch.reported(QStringLiteral("classpath")).value(0).split(':');
    QCOMPARE(classPath.mid(0, 2), (QStringList{QStringLiteral(NEW_LAUNCH_LEGACY_JAR), QStringLiteral(NEW_LAUNCH_JAR)}));
    // Old games without an applet take the player and the session first.
    QCOMPARE(launch.reported(QStringLiteral("arg")).mid(0, 2),
             (QStringList{"Steve", "token:secret-token:0123456789abcdef0123456789abcdef"}));
}

void LauncherPartLaunchTest::nonZeroExitIsCrash()
{
    GameLaunch launch;
    QVERIFY(launch.ready());
    // Replaces the whole Env value, so CUSTOM_VARIABLE is not set in this run. The game then exits
    // with 3, which the launch has to report as a crash.
    launch.set("Env", QStringLiteral(R"({"TEST_GAME_EXIT": "3"})"));
    launch.start();
    QVERIFY(launch.waitForEnd());
    QCOMPARE(launch.events(), TaskEndRecorder::endedWith(QStringLiteral("failed")));
    QCOMPARE(launch.task().failReason(), QStringLiteral("Game crashed."));
    QVERIFY(!launch.instance().isRunning());
}

void LauncherPartLaunchTest::programStepsAsideWhileTheGamePlays_data()
{
    QTest::addColumn<bool>("closeAfterLaunch");
    QTest::addColumn<QStringList>("asked");
    // The journal is compared in order: one close, then one restore.
    QTest::newRow("close after launch") << true << QStringList{"close", "restore"};
    QTest::newRow("windows stay") << false << QStringList();
}

// The program's windows go once the game's window is up and come back when it has ended; the
// launch reaches them only through the installed hook.
void LauncherPartLaunchTest::programStepsAsideWhileTheGamePlays()
{
    QFETCH(bool, closeAfterLaunch);
    QFETCH(QStringList, asked);
    GameLaunch launch;
    QVERIFY(launch.ready());
    launch.set("CloseAfterLaunch", closeAfterLaunch);
    // Has to exist before the launch starts, so that its hook is in place when the game comes up.
    RecordingLaunchWindows windows;
    launch.start();
    QVERIFY(launch.waitForEnd());
    QVERIFY2(launch.task().wasSuccessful(), qPrintable(launch.task().failReason() + launch.log.join('\n')));
    // The game must get this far in both rows, so the empty journal of the second row cannot come
    // from a game that printed nothing.
    QVERIFY(launch.log.contains(QStringLiteral("Setting user: Steve")));
    QCOMPARE(windows.journal, asked);
}

void LauncherPartLaunchTest::runsThroughWrapper()
{
    GameLaunch launch;
    QVERIFY(launch.ready());
    // Without the override the instance would follow the global WrapperCommand, which is empty.
    launch.instance().settingsObject()->setValue(QStringLiteral("OverrideCommands"), true);
    // The blanks at both ends are there to be trimmed. The wrapper sets a variable that the Env
    // setting already holds, so the game shows which value won.
    launch.instance().settingsObject()->setValue(QStringLiteral("WrapperCommand"), QStringLiteral("  env CUSTOM_VARIABLE=wrapped-$INST_ID  "));
    launch.start();
    QVERIFY(launch.waitForEnd());
    QVERIFY2(launch.task().wasSuccessful(), qPrintable(launch.task().failReason() + launch.log.join('\n')));
    // The log shows the command trimmed but with $INST_ID as typed; the value the game reports,
    // wrapped-inst, shows that it was expanded for the run.
    QVERIFY(launch.log.contains(QStringLiteral("Wrapper command is:\nenv CUSTOM_VARIABLE=wrapped-$INST_ID\n\n")));
    QVERIFY(launch.reported(QStringLiteral("env")).contains(QStringLiteral("CUSTOM_VARIABLE=wrapped-inst")));
}

void LauncherPartLaunchTest::wrapperOfNoWordsIsNoWrapper_data()
{
    // Each of these settings is non-blank text that splits into no words, so a check for empty
    // text alone would take it for a wrapper.
    QTest::addColumn<QString>("wrapper");
    QTest::newRow("apostrophes") << "''";
    QTest::newRow("double quotes") << "\"\"";
    QTest::newRow("several empty quotes") << " '' \"\"  ";
}

void LauncherPartLaunchTest::wrapperOfNoWordsIsNoWrapper()
{
    QFETCH(QString, wrapper);
    GameLaunch launch;
    QVERIFY(launch.ready());
    launch.instance().settingsObject()->setValue(QStringLiteral("OverrideCommands"), true);
    launch.instance().settingsObject()->setValue(QStringLiteral("WrapperCommand"), wrapper);
    launch.start();
    QVERIFY(launch.waitForEnd());
    QVERIFY2(launch.task().wasSuccessful(), qPrintable(launch.task().failReason() + launch.log.join('\n')));
    QVERIFY(!launch.reported(QStringLiteral("arg")).isEmpty());
    // filter() looks for the text anywhere in a line, so not even an empty wrapper may be
    // announced, while the reported arguments show that the game was started directly.
    QVERIFY(launch.log.filter(QStringLiteral("Wrapper command")).isEmpty());
}

// The wrapper runs with the instance's values in its environment; a script in apostrophes reads
// a hostile name from there as data, and the name never becomes part of the script.
void LauncherPartLaunchTest::wrapperScriptReadsInstanceValuesAsData()
{
    GameLaunch launch;
    QVERIFY(launch.ready());
    // The name holds both a closing quote with a command after it and a command substitution.
    // Either one would create the file pwned if the name were read as part of the script.
    const QString name = QStringLiteral("Pack\"; touch pwned; \"$(touch pwned)");
    launch.instance().assignName(name);
    launch.instance().settingsObject()->setValue(QStringLiteral("OverrideCommands"), true);
    // The last word, wrapper, becomes $0, so "$@" is exactly the Java command that is appended
    // after it. exec replaces the shell with that command; without it the script would end after
    // printf and no game would run.
    launch.instance().settingsObject()->setValue(
        QStringLiteral("WrapperCommand"),
        QStringLiteral(R"(/bin/sh -c 'printf "%s|%s" "$INST_NAME" "$INST_ID" > wrapper-saw.txt; exec "$@"' wrapper)"));
    launch.start();
    QVERIFY(launch.waitForEnd());
    QVERIFY2(launch.task().wasSuccessful(), qPrintable(launch.task().failReason() + launch.log.join('\n')));
    const QString gameFolder = launch.instance().gameFolder();
    // The script writes by relative path and runs in the game folder. The id is still "inst",
    // because assignName() changes the name only.
    QCOMPARE(QString::fromUtf8(TestFiles::read(gameFolder + QStringLiteral("/wrapper-saw.txt"))), name + QStringLiteral("|inst"));
    QVERIFY(!QFileInfo::exists(gameFolder + QStringLiteral("/pwned")));
    QVERIFY(!launch.reported(QStringLiteral("arg")).isEmpty());
}

// Each row spoils one thing and leaves the rest fit to launch. The reason is a part of the
// expected text, so "line break" is enough for the last row.
void LauncherPartLaunchTest::failsBeforeStarting_data()
{
    QTest::addColumn<QString>("wrapper");
    QTest::addColumn<bool>("launcherJar");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no launcher library") << "" << false << "inst"
                                         << "Launcher library could not be found. Please check your installation.";
    QTest::newRow("wrapper not found") << "no-such-wrapper-program --flag" << true << "inst"
                                       << "The wrapper command \"no-such-wrapper-program\" couldn't be found.";
    // A name with a line break would add script lines of its own.
    QTest::newRow("line break in the instance name") << "" << true << "Pack\nmainClass evil.Main" << "line break";
}

void LauncherPartLaunchTest::failsBeforeStarting()
{
    QFETCH(QString, wrapper);
    QFETCH(bool, launcherJar);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    GameLaunch launch;
    QVERIFY(launch.ready());
    // The jars were entered by the constructor, so they can only be taken out after it and before
    // start().
    if (!launcherJar)
        launch.env().meta().services().jarFiles.clear();
    launch.instance().assignName(name);
    // Set in all rows; where the wrapper is empty it simply means no wrapper.
    launch.instance().settingsObject()->setValue(QStringLiteral("OverrideCommands"), true);
    launch.instance().settingsObject()->setValue(QStringLiteral("WrapperCommand"), wrapper);
    launch.start();
    QVERIFY(launch.waitForEnd());
    QCOMPARE(launch.events(), TaskEndRecorder::endedWith(QStringLiteral("failed")));
    QVERIFY2(launch.task().failReason().contains(reason), qPrintable(launch.task().failReason()));
    // No argument line means that the game's code did not run, whatever else was logged.
    QVERIFY(launch.reported(QStringLiteral("arg")).isEmpty());
    QVERIFY(!launch.instance().isRunning());
}

void LauncherPartLaunchTest::abortBeforeProceedEndsGame()
{
    GameLaunch launch;
    QVERIFY(launch.ready());
    // Nothing answers readyForLaunch here, so the library process is up and keeps waiting for the
    // word to go on.
    launch.start(false);
    // The wait only notices a signal that comes after it begins. That works because the process
    // reports ready through the event loop, after start() has returned.
    QSignalSpy ready(&launch.task(), &LaunchTask::readyForLaunch);
    QVERIFY(ready.wait(20000));
    // The process already exists before the launch proceeds, so the abort has something real to
    // end.
    QVERIFY(launch.task().pid() > 0);
    QVERIFY(launch.task().abort());
    QVERIFY(launch.waitForEnd());
    // The library exits cleanly, yet a launch given up is no successful one.
    QCOMPARE(launch.events(), TaskEndRecorder::endedWith(QStringLiteral("failed")));
    QCOMPARE(launch.task().failReason(), QStringLiteral("Aborted"));
    // The library gave up; the game never ran and the instance was never marked by the step.
    QVERIFY(launch.reported(QStringLiteral("arg")).isEmpty());
    // The line comes from the library itself, which shows that it was told to give up and did so.
    QVERIFY2(launch.log.contains(QStringLiteral("Launch aborted by the launcher.")), qPrintable(launch.log.join('\n')));
    QVERIFY(!launch.instance().isRunning());
    QCOMPARE(launch.task().pid(), qint64(-1));
}

void LauncherPartLaunchTest::launcherLibraryRefusesBadScript_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("error");
    // A script has one key and value to a line and ends with launch. The main class here is valid,
    // so the unknown key alone must be enough to refuse the whole script.
    QTest::newRow("unknown key") << QByteArray("mainClass TestGame\nclassPath /tmp/evil.jar\nlaunch\n")
                                 << "Unknown launch script key \"classPath\"";
    // The script is well formed up to launch, where the missing main class is noticed.
    QTest::newRow("no main class") << QByteArray("param --demo\nlaunch\n") << "names no main class";
}

void LauncherPartLaunchTest::launcherLibraryRefusesBadScript()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, error);
    // Speaks to the library directly, since the step writes its own scripts and offers no way to
    // send a broken one.
    QProcess java;
    // The two jar macros are string literals that the compiler joins with the colon into one class
    // path.
    java.start(QStringLiteral(JAVA_PROGRAM),
               {QStringLiteral("-cp"), QStringLiteral(NEW_LAUNCH_JAR ":" TEST_GAME_JAR), QLatin1String(LauncherPartLaunch::entryClass)});
    java.write(script);
    // Closes the input once the script has been written, so the library sees its end and cannot
    // wait for more.
    java.closeWriteChannel();
    QSignalSpy finished(&java, &QProcess::finished);
    QVERIFY(finished.wait(20000));
    QCOMPARE(java.exitCode(), 1);
    // Both streams are joined, so the test does not depend on which one carries the message.
    const QString output = QString::fromUtf8(java.readAllStandardOutput() + java.readAllStandardError());
    QVERIFY2(output.contains(error), qPrintable(output));
    // The game prints its arguments with this prefix, so its absence shows that a refused script
    // starts no game.
    QVERIFY(!output.contains(QLatin1String("arg:")));
}

// No display is needed even for the window test, which only records what the launch asks for.
QTEST_GUILESS_MAIN(LauncherPartLaunchTest)
#include "LauncherPartLaunchTest.moc"
