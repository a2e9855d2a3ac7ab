#include "core/settings/Setting.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/auth/AuthSession.h"
#include "minecraft/instances/discovery/InstanceFactory.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/launch/LaunchTask.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/launch/LaunchFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QIODevice>

namespace {

// Writes "icon.png" as the application does: only into a folder that exists.
bool writeIcon(const QString &, int size, const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(size)) > 0;
}

// True when the lines appear in the texts in this order, each after the one before.
bool appearInOrder(const QStringList &texts, const QStringList &lines, QString *missing)
{
    qsizetype from = 0;
    for (const QString &line : lines) {
        const qsizetype at = texts.indexOf(line, from);
        if (at < 0) {
            *missing = line;
            return false;
        }
        from = at + 1;
    }
    return true;
}

QStringList textsOf(const QStringList &log)
{
    QStringList texts;
    for (const QString &line : log)
        texts << line.section(QLatin1Char('|'), 1);
    return texts;
}

} // namespace

// A game started end to end through the instance's launch task: metadata, libraries and assets
// from the loopback server, the machine's JDK, our launcher library and TestGame.
class GameLaunchTest : public QObject {
    Q_OBJECT

private slots:
    void launchesOnlineGame();
    void launchVariants_data();
    void launchVariants();
    void folderChangeWaitsForThePostExitCommand();
};

void GameLaunchTest::launchesOnlineGame()
{
    LaunchFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openTestGame(false);
    QVERIFY2(instance, qPrintable(env.error()));
    QVERIFY(QDir().mkpath(instance->gameFolder())); // as after an earlier launch
    env.meta().services().iconSaver = &writeIcon;
    // Play time counts whole seconds.
    env.global().setValue("Env", R"({"CUSTOM_VARIABLE": "custom", "TEST_GAME_SLEEP_MS": "1100"})");
    // The watch for the game's window copies the game's lines into the program's own log.
    env.global().setValue("CloseAfterLaunch", true);

    const MinecraftAccount::Ptr account = MinecraftAccount::makeOfflineAccount("Alex");
    account->accountData().gameToken.token = QStringLiteral("secret-token");
    const auto session = LaunchFixture::onlineSession(account);
    LaunchTask *task = instance->buildLaunchTask(session, nullptr);
    QVERIFY(task);
    LaunchRun run(task);
    bool claimedWhileRunning = false;
    run.onReady = [&](LaunchTask &launch) {
        claimedWhileRunning = account->isInUse();
        launch.proceed();
    };
    // What the program writes to its own log while the launch runs.
    QString programText;
    bool ended = false;
    {
        LogCapture programLog;
        run.start();
        ended = run.waitForEnd();
        programText = programLog.messages().join('\n');
    }
    QVERIFY(ended);
    const QStringList log = run.log();
    QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason() + '\n' + log.join('\n')));
    QCOMPARE(run.events(), TaskEndRecorder::endedWith("succeeded"));

    // The program's own log has the game's lines, without the token.
    QVERIFY2(programText.contains("Session ID is token:<ACCESS TOKEN>:<PROFILE ID>"), qPrintable(programText));
    QVERIFY(!programText.contains("secret-token"));

    // Everything the game needs came from the server.
    for (const QString &library : LaunchFixture::libraryFiles)
        QVERIFY2(QFileInfo::exists(env.dataPath("libraries/" + library)), qPrintable(library));
    for (const QByteArray &object : LaunchFixture::assetObjects)
        QCOMPARE(TestFiles::read(env.dataPath(LaunchFixture::assetObjectPath(object))), object);

    // The game's lines with their levels, in order, the secrets replaced.
    const QString root = QDir(instance->instanceRoot()).absolutePath();
    QString missing;
    QVERIFY2(appearInOrder(log,
                           {LaunchRun::entry(MessageLevel::Launcher, "Minecraft folder is:\n  " + instance->gameFolder() + "\n"),
                            LaunchRun::entry(MessageLevel::Unknown, "arg:--session"),
                            LaunchRun::entry(MessageLevel::Unknown, "arg:token:<ACCESS TOKEN>:<PROFILE ID>"),
                            LaunchRun::entry(MessageLevel::Unknown, "arg:--uuid"),
                            LaunchRun::entry(MessageLevel::Unknown, "arg:<PROFILE ID>"),
                            LaunchRun::entry(MessageLevel::Unknown, "arg:--accessToken"),
                            LaunchRun::entry(MessageLevel::Unknown, "arg:<ACCESS TOKEN>")},
                           &missing),
             qPrintable(missing + "\n" + log.join('\n')));
    const QStringList texts = textsOf(log);
    const qsizetype warning = texts.indexOf(QRegularExpression(R"(^\[[0-9:]+\] \[main/WARN\] \[TestGame\]: game warning$)"));
    QVERIFY2(warning >= 0, qPrintable(log.join('\n')));
    QVERIFY(log.at(warning).startsWith(LaunchRun::entry(MessageLevel::Warning, "")));
    QVERIFY(appearInOrder(log.mid(warning),
                          {LaunchRun::entry(MessageLevel::Error, "[12:00:00] [main/ERROR]: plain error"),
                           LaunchRun::entry(MessageLevel::Unknown, "Session ID is token:<ACCESS TOKEN>:<PROFILE ID>")},
                          &missing));
    QVERIFY2(!log.join('\n').contains("secret-token"), qPrintable(log.join('\n')));
    QVERIFY(!log.join('\n').contains(account->profileId()));

    // What the game saw: arguments, environment, natives, the modded jar.
    QCOMPARE(run.reported("arg").mid(0, 2), (QStringList{"--username", "Alex"}));
    QVERIFY(run.reported("arg").contains("test")); // the asset index
    QCOMPARE(run.reported("env"), (QStringList{"INST_NAME=inst", "INST_ID=inst", "NO_COLOR=1", "CUSTOM_VARIABLE=custom"}));
    QCOMPARE(run.reported("librarypath"), QStringList{root + "/natives"});
    QCOMPARE(run.reported("workdir"), QStringList{QDir(instance->gameFolder()).absolutePath()});
    QCOMPARE(run.reported("jarmod"), QStringList{"true"});
    QVERIFY(run.reported("classpath").value(0).contains(instance->gameFolder() + "/bin/minecraft.jar"));

    // What the launch leaves: the icon stays; natives, modded jar and the account's use go.
    QCOMPARE(TestFiles::read(instance->gameFolder() + "/icon.png"), QByteArray("128"));
    QVERIFY(!QFileInfo::exists(instance->nativesFolder()));
    QVERIFY(!QFileInfo::exists(instance->gameFolder() + "/bin/minecraft.jar"));
    QVERIFY(claimedWhileRunning);
    QVERIFY(!account->isInUse());
    QVERIFY(instance->playTimeTotal() >= 1);
    QVERIFY(instance->lastLaunchStamp() > 0);
    QVERIFY(!instance->isRunning());
    QVERIFY(!instance->isCrashed());
}

void GameLaunchTest::launchVariants_data()
{
    QTest::addColumn<bool>("removeLibrary");
    QTest::addColumn<QString>("env");
    QTest::addColumn<QStringList>("commands"); // wrapper, pre-launch, post-exit
    QTest::addColumn<bool>("quit");
    QTest::addColumn<bool>("abortWhenReady");
    QTest::addColumn<QString>("end");    // the launch's ending signal
    QTest::addColumn<QString>("reason"); // its failure reason
    QTest::addColumn<QStringList>("lines"); // in order; "$GAME" is the game folder
    QTest::addColumn<QStringList>("absent");
    const QStringList none{"", "", ""};
    // The profile id inside the session is replaced first, which leaves the session key unmatched.
    const QString offlineSessionLine = QStringLiteral("Session ID is token:0:<PROFILE ID>");
    const QString plain = R"({"CUSTOM_VARIABLE": "custom"})";

    QTest::newRow("offline") << false << plain << none << false << false << "succeeded" << ""
                             << QStringList{"arg:--username", "arg:Alex", offlineSessionLine} << QStringList();
    QTest::newRow("library missing offline")
        << true << plain << none << false << false << "failed" << "Required libraries are missing"
        << QStringList{"Missing libraries:"} << QStringList();
    QTest::newRow("game exits with 3") << false << R"({"TEST_GAME_EXIT": "3"})" << none << false << false << "failed"
                                       << "Game crashed." << QStringList{offlineSessionLine} << QStringList();
    // Nothing that follows a played game runs: neither the post-exit command nor the quit.
    QTest::newRow("abort before proceed")
        << false << plain << QStringList{"", "", "echo post-exit $INST_ID"} << true << true << "failed" << "Aborted"
        << QStringList{"Launch aborted by the launcher."} << QStringList{"post-exit inst"};
    QTest::newRow("wrapper command") << false << plain << QStringList{"env CUSTOM_VARIABLE=wrapped-$INST_ID", "", ""}
                                     << false << false << "succeeded" << ""
                                     << QStringList{"env:CUSTOM_VARIABLE=wrapped-inst"} << QStringList();
    QTest::newRow("pre-launch and post-exit commands")
        << false << plain << QStringList{"", "pwd", "echo post-exit $INST_ID"} << false << false << "succeeded" << ""
        << QStringList{"Running Pre-Launch command: pwd", "$GAME", offlineSessionLine,
                       "Running Post-Launch command: echo post-exit inst", "post-exit inst"} << QStringList();
    QTest::newRow("failing post-exit command")
        << false << plain << QStringList{"", "", "false"} << false << false << "failed"
        << "Post-Launch command failed with code 1.\n\n" << QStringList{offlineSessionLine} << QStringList();
    QTest::newRow("quit after the game") << false << plain << none << true << false << "succeeded" << ""
                                         << QStringList{offlineSessionLine} << QStringList();
}

void GameLaunchTest::launchVariants()
{
    QFETCH(bool, removeLibrary);
    QFETCH(QString, env);
    QFETCH(QStringList, commands);
    QFETCH(bool, quit);
    QFETCH(bool, abortWhenReady);
    QFETCH(QString, end);
    QFETCH(QString, reason);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, absent);
    LaunchFixture fixture;
    QVERIFY2(fixture.error().isEmpty(), qPrintable(fixture.error()));
    auto instance = fixture.openTestGame(true);
    QVERIFY2(instance, qPrintable(fixture.error()));
    if (removeLibrary)
        QVERIFY(QFile::remove(fixture.dataPath("libraries/" + LaunchFixture::libraryFiles.at(1))));
    fixture.global().setValue("Env", env);
    fixture.global().setValue("QuitAfterGameStop", quit);
    SettingsObject &settings = *instance->settingsObject();
    settings.setValue("OverrideCommands", true);
    settings.setValue("WrapperCommand", commands.at(0));
    settings.setValue("PreLaunchCommand", commands.at(1));
    settings.setValue("PostExitCommand", commands.at(2));

    LaunchTask *task = instance->buildLaunchTask(LaunchFixture::offlineSession("Alex"), nullptr);
    QVERIFY(task);
    LaunchRun run(task);
    if (abortWhenReady)
        run.onReady = [](LaunchTask &launch) { QVERIFY(launch.abort()); };
    run.start();
    QVERIFY(run.waitForEnd());
    const QStringList log = run.log();
    QCOMPARE(run.events(), TaskEndRecorder::endedWith(end));
    QCOMPARE(task->failReason(), reason);
    QString missing;
    lines.replaceInStrings("$GAME", instance->gameFolder());
    QVERIFY2(appearInOrder(textsOf(log), lines, &missing), qPrintable(missing + "\n" + log.join('\n')));
    for (const QString &line : absent)
        QVERIFY2(!textsOf(log).contains(line), qPrintable(line));
    if (removeLibrary || abortWhenReady)
        QVERIFY(run.reported("arg").isEmpty()); // the game never ran

    // However it ended: no game process, no mark, nothing left for the game.
    QCOMPARE(task->pid(), qint64(-1));
    QVERIFY(!instance->isRunning());
    QCOMPARE(instance->isCrashed(), end == "failed");
    QVERIFY(!QFileInfo::exists(instance->nativesFolder()));
    QVERIFY(!QFileInfo::exists(instance->gameFolder() + "/bin/minecraft.jar"));
    // The program quits only after a game that was played and has ended.
    QTRY_COMPARE(fixture.meta().services().quitRequests, quit && end == "succeeded" ? 1 : 0);
}

// The launch goes on after the game with its post-exit command: a change of the instance folders
// made meanwhile must wait for that command too, or it would take the instance, and its launch
// task with it, from under the running command.
void GameLaunchTest::folderChangeWaitsForThePostExitCommand()
{
    LaunchFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    QVERIFY2(env.openTestGame(true), qPrintable(env.error())); // writes the instance folder
    InstanceFactory::setGameCreator(
        [](SettingsObject *global, std::unique_ptr<SettingsObject> settings, const QString &rootDir) {
            return std::unique_ptr<BaseInstance>(std::make_unique<MinecraftInstance>(global, std::move(settings), rootDir));
        });
    const auto removeCreator = qScopeGuard([] { InstanceFactory::setGameCreator({}); });
    SettingsObject &global = env.global();
    global.findOrRegister(QStringLiteral("InstanceDir"), QStringLiteral("instances"));
    global.findOrRegister(QStringLiteral("AdditionalInstanceDirs"), QStringList());
    InstanceList list(&global, {QStringLiteral("instances")});
    connect(global.findSetting(QStringLiteral("InstanceDir")).get(), &Setting::SettingChanged, &list,
            &InstanceList::on_InstFolderChanged);
    list.reloadInstances();
    const QPointer<MinecraftInstance> instance = qobject_cast<MinecraftInstance *>(list.findInstance("inst"));
    QVERIFY(instance);
    instance->settingsObject()->setValue("OverrideCommands", true);
    instance->settingsObject()->setValue("PostExitCommand", "echo post-exit $INST_ID");

    LaunchTask *task = instance->buildLaunchTask(LaunchFixture::offlineSession("Alex"), nullptr);
    QVERIFY(task);
    LaunchRun run(task);
    const LaunchStep::Ptr postExit = task->steps().last();
    bool runningAtPostExit = false;
    connect(postExit.get(), &Task::started, this, [&] {
        runningAtPostExit = instance && instance->isRunning();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("change applies once every game has ended"));
        global.setValue(QStringLiteral("InstanceDir"), QStringLiteral("elsewhere"));
    });
    run.start();
    QVERIFY(run.waitForEnd());
    const QStringList texts = textsOf(run.log());
    QCOMPARE(run.events(), TaskEndRecorder::endedWith("succeeded"));
    QVERIFY2(texts.contains("post-exit inst"), qPrintable(texts.join('\n')));
    QVERIFY(runningAtPostExit);
    // Then the change applies, and the old object goes with the old folders.
    QTRY_VERIFY(instance.isNull());
    QCOMPARE(list.instanceRoots().size(), 1);
    QVERIFY(list.instanceRoots().first().endsWith("/elsewhere"));
    QCOMPARE(list.rowCount(), 0);
}

QTEST_GUILESS_MAIN(GameLaunchTest)
#include "GameLaunchTest.moc"
