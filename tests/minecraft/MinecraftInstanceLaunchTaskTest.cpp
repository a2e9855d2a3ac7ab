/*
 * Checks which steps buildLaunchTask puts together for a game and in what order, which server or
 * world the launch joins, that a second build replaces the first task, and that the icon is saved
 * on the way. Each test opens a test game through LaunchFixture, writes settings, builds a task
 * and inspects it without starting it. Settings are written before the build because the step list
 * follows from them. Steps are compared as text: describeSteps names them by class, and the
 * expected lists are joined from the shared fragments below.
 */
#include "minecraft/MinecraftInstance.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/auth/AuthSession.h"
#include "minecraft/launch/LaunchTask.h"
#include "minecraft/launch/steps/process/LaunchCommand.h"
#include "minecraft/launch/steps/server/LookupServerAddress.h"
#include "minecraft/launch/steps/checks/TaskStepWrapper.h"
#include "tests/minecraft/launch/LaunchFixture.h"

#include <QPointer>
#include <QTest>

namespace {

// Each step by its class; a wrapped task or a user command says which one it is.
QStringList describeSteps(const LaunchTask &task)
{
    QStringList steps;
    for (const LaunchStep::Ptr &step : task.steps()) {
        // The meta object gives the class of the actual step, even though the list holds base
        // class pointers.
        QString text = QString::fromLatin1(step->metaObject()->className());
        // A failed qobject_cast gives null, so a step of another class falls through and keeps its
        // plain name. A wrapped task reads like "TaskStepWrapper(FoldersTask)", which tells the
        // wrappers apart.
        if (const auto *wrapper = qobject_cast<const TaskStepWrapper *>(step.get()))
            text += QStringLiteral("(%1)").arg(QString::fromLatin1(wrapper->task()->metaObject()->className()));
        else if (const auto *command = qobject_cast<const LaunchCommand *>(step.get()))
            text += QStringLiteral("(%1)").arg(command->label());
        else if (const auto *lookup = qobject_cast<const LookupServerAddress *>(step.get()))
            text += QStringLiteral("(%1)").arg(lookup->lookupName());
        steps << text;
    }
    return steps;
}

QString describeTarget(const MinecraftTarget::Ptr &target)
{
    if (!target)
        return QStringLiteral("none");
    // The address is looked at first, so a target with both an address and a world counts as a
    // server.
    if (!target->address.isEmpty())
        return QStringLiteral("server %1:%2").arg(target->address).arg(target->port);
    return QStringLiteral("world ") + target->world;
}

// The fragments follow each other as front, javaChecks, then the offline or online library steps,
// then gameFiles. Commands and the quit step are put between or after them, so a new step belongs
// in the fragment where it runs.
const QStringList front{"TextPrint", "CreateGameFolders"};
const QStringList javaChecks{"TaskStepWrapper(MinecraftLoadAndCheck)", "AutoInstallJava", "CheckJava",
                             "VerifyJavaInstall"};
const QStringList gameFiles{"ModMinecraftJar", "ScanModFolders", "EnsureAvailableMemory", "PrintInstanceInfo",
                            "ExtractNatives", "ReconstructAssets", "LauncherPartLaunch"};
// An offline launch has the single step EnsureOfflineLibraries in the place of these five.
const QStringList onlineUpdates{"ClaimAccount", "TaskStepWrapper(FoldersTask)", "TaskStepWrapper(LibrariesTask)",
                                "TaskStepWrapper(LegacyFMLLibrariesTask)", "TaskStepWrapper(AssetUpdateTask)"};

} // namespace

class MinecraftInstanceLaunchTaskTest : public QObject {
    Q_OBJECT

private slots:
    void stepsInOrder_data();
    void stepsInOrder();
    void joinTarget_data();
    void joinTarget();
    void secondBuildReplacesFirst();
    void savesIconForGame();
};

void MinecraftInstanceLaunchTaskTest::stepsInOrder_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QStringList>("commands"); // pre-load, pre-launch, post-exit
    QTest::addColumn<bool>("quit");
    QTest::addColumn<QStringList>("steps");
    // An empty command adds no step at all, so these rows hold no LaunchCommand.
    const QStringList none{"", "", ""};
    QTest::newRow("offline") << true << none << false
                             << front + javaChecks + QStringList{"EnsureOfflineLibraries"} + gameFiles;
    QTest::newRow("online") << false << none << false << front + javaChecks + onlineUpdates + gameFiles;
    // This row shows every optional place at once: pre-load follows the game folders, pre-launch
    // follows the Java checks and precedes the library steps, and the post-exit command and the
    // quit step come after the game, in that order. The post-exit command carries the label
    // "Post-Launch".
    QTest::newRow("offline, every command, quit")
        << true << QStringList{"echo load", "echo launch", "echo exit"} << true
        << front + QStringList{"LaunchCommand(Pre-Load)"} + javaChecks
               + QStringList{"LaunchCommand(Pre-Launch)", "EnsureOfflineLibraries"} + gameFiles
               + QStringList{"LaunchCommand(Post-Launch)", "QuitAfterGameStop"};
    QTest::newRow("online, only a post-exit command")
        << false << QStringList{"", "", "echo exit"} << false
        << front + javaChecks + onlineUpdates + gameFiles + QStringList{"LaunchCommand(Post-Launch)"};
    QTest::newRow("online, only a pre-launch command")
        << false << QStringList{"", "echo launch", ""} << false
        << front + javaChecks + QStringList{"LaunchCommand(Pre-Launch)"} + onlineUpdates + gameFiles;
    // The quit step depends on its own setting alone and needs no command to be set.
    QTest::newRow("quit only") << true << none << true
                               << front + javaChecks + QStringList{"EnsureOfflineLibraries"} + gameFiles
                                      + QStringList{"QuitAfterGameStop"};
}

void MinecraftInstanceLaunchTaskTest::stepsInOrder()
{
    QFETCH(bool, offline);
    QFETCH(QStringList, commands);
    QFETCH(bool, quit);
    QFETCH(QStringList, steps);
    LaunchFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openTestGame(true);
    QVERIFY2(instance, qPrintable(env.error()));
    SettingsObject &settings = *instance->settingsObject();
    // The commands go into the settings of the instance, while the quit switch below is a global
    // one.
    settings.setValue("OverrideCommands", true);
    settings.setValue("PreLoadCommand", commands.at(0));
    settings.setValue("PreLaunchCommand", commands.at(1));
    settings.setValue("PostExitCommand", commands.at(2));
    env.global().setValue("QuitAfterGameStop", quit);

    const auto session = offline ? LaunchFixture::offlineSession("Alex")
                                 : LaunchFixture::onlineSession(MinecraftAccount::makeOfflineAccount("Alex"));
    // A known token replaces whatever the session came with, so the censor check below has a fixed
    // word to look for in offline rows too.
    session->accessToken = QStringLiteral("secret-token");
    LaunchTask *task = instance->buildLaunchTask(session, nullptr);
    QVERIFY(task);
    QCOMPARE(describeSteps(*task), steps);
    // The session's secrets are kept out of the log before the first step runs.
    QVERIFY(!task->censorPrivateInfo("token secret-token").contains("secret-token"));
    // Building must only prepare the launch; starting it is left to the caller.
    QCOMPARE(task->state(), LaunchTask::State::NotStarted);
}

void MinecraftInstanceLaunchTaskTest::joinTarget_data()
{
    QTest::addColumn<QString>("given"); // null: none; "world:" + name: a world
    QTest::addColumn<bool>("joinOnLaunch");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("world");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("lookup"); // empty: no lookup step

    // Without a port the default 25565 is filled in. Only a target on that port gets a lookup,
    // under the host name with "_minecraft._tcp." in front, and writing the default port out makes
    // no difference.
    QTest::newRow("host without port") << "example.org" << false << "" << ""
                                       << "server example.org:25565" << "_minecraft._tcp.example.org";
    QTest::newRow("default port written out") << "example.org:25565" << false << "" << ""
                                              << "server example.org:25565" << "_minecraft._tcp.example.org";
    // A port other than the default is taken as final, so no lookup step is added.
    QTest::newRow("other port") << "example.org:25566" << false << "" << "" << "server example.org:25566" << "";
    QTest::newRow("world") << "world:Survival" << false << "" << "" << "world Survival" << "";
    QTest::newRow("no target") << QString() << false << "" << "" << "none" << "";
    QTest::newRow("settings: address wins over world") << QString() << true << "play.example.org" << "Creative"
                                                       << "server play.example.org:25565"
                                                       << "_minecraft._tcp.play.example.org";
    QTest::newRow("settings: world") << QString() << true << "" << "Creative" << "world Creative" << "";
    QTest::newRow("settings: both empty") << QString() << true << "" << "" << "none" << "";
    // With the switch off, the filled-in address and world are both ignored.
    QTest::newRow("settings: off") << QString() << false << "play.example.org" << "Creative" << "none" << "";
    // A target passed by the caller wins over the settings: port 4000 stays and play.example.org
    // is not used.
    QTest::newRow("given target is kept") << "example.org:4000" << true << "play.example.org" << ""
                                          << "server example.org:4000" << "";
}

void MinecraftInstanceLaunchTaskTest::joinTarget()
{
    QFETCH(QString, given);
    QFETCH(bool, joinOnLaunch);
    QFETCH(QString, address);
    QFETCH(QString, world);
    QFETCH(QString, target);
    QFETCH(QString, lookup);
    LaunchFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openTestGame(true);
    QVERIFY2(instance, qPrintable(env.error()));
    SettingsObject &settings = *instance->settingsObject();
    settings.setValue("JoinServerOnLaunch", joinOnLaunch);
    settings.setValue("JoinServerOnLaunchAddress", address);
    settings.setValue("JoinWorldOnLaunch", world);
    MinecraftTarget::Ptr givenTarget;
    // The "world:" prefix is a notation of this table alone. mid(6) cuts off its six characters,
    // so "world:Survival" becomes "Survival", and the second argument has the rest read as a
    // world.
    if (given.startsWith("world:"))
        givenTarget = std::make_shared<MinecraftTarget>(MinecraftTarget::fromText(given.mid(6), true));
    else if (!given.isNull())
        givenTarget = std::make_shared<MinecraftTarget>(MinecraftTarget::fromText(given));

    const MinecraftTarget::Ptr chosen = instance->launchJoinTarget(givenTarget);
    QCOMPARE(describeTarget(chosen), target);
    if (givenTarget)
        QVERIFY(chosen == givenTarget); // the caller's object, which the lookup fills in

    // The build gets the caller's target, not the chosen one, so for rows that rely on settings it
    // has to arrive at the same choice by itself.
    LaunchTask *task = instance->buildLaunchTask(LaunchFixture::offlineSession("Alex"), givenTarget);
    QVERIFY(task);
    // The filter keeps every step whose text contains the name, so a second lookup step would fail
    // the comparison as well.
    const QStringList lookups = describeSteps(*task).filter("LookupServerAddress");
    QCOMPARE(lookups, lookup.isEmpty() ? QStringList() : QStringList{"LookupServerAddress(" + lookup + ")"});
    // Index 2 comes directly after TextPrint at 0 and CreateGameFolders at 1.
    if (!lookup.isEmpty())
        QCOMPARE(describeSteps(*task).indexOf(lookups.first()), 2); // right after the game folders are made
}

void MinecraftInstanceLaunchTaskTest::secondBuildReplacesFirst()
{
    LaunchFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openTestGame(true);
    QVERIFY2(instance, qPrintable(env.error()));
    // Keeps each announced task in order, so that a missing, repeated or swapped signal shows up
    // in the comparison.
    QList<LaunchTask *> changed;
    QObject::connect(instance.get(), &BaseInstance::launchTaskChanged, instance.get(),
                     [&changed](LaunchTask *task) { changed << task; });

    // A QPointer turns null when its object is deleted, which the wait below depends on; a raw
    // pointer would be left dangling.
    QPointer<LaunchTask> first = instance->buildLaunchTask(LaunchFixture::offlineSession("Alex"), nullptr);
    QVERIFY(first);
    QCOMPARE(changed, QList<LaunchTask *>{first.data()});
    // The instance counts as running as soon as the task is built, before anything is started.
    QVERIFY(instance->isRunning());

    LaunchTask *second = instance->buildLaunchTask(LaunchFixture::offlineSession("Alex"), nullptr);
    QVERIFY(second && second != first);
    // The first task must still exist here, as data() would otherwise give null and the lists
    // would differ. Its deletion therefore has to wait until after the build call.
    QCOMPARE(changed, (QList<LaunchTask *>{first.data(), second}));
    QCOMPARE(instance->launchTask(), second);
    // Runs the event loop until the deferred deletion of the first task has happened.
    QTRY_VERIFY(first.isNull());
    // The new launch holds the running mark; the old one going does not take it away.
    QVERIFY(instance->isRunning());
}

void MinecraftInstanceLaunchTaskTest::savesIconForGame()
{
    LaunchFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openTestGame(true);
    QVERIFY2(instance, qPrintable(env.error()));
    instance->assignIcon(QStringLiteral("flame"));
    QStringList saved;
    // The recorder takes the place of the real saver and writes to a local list, so it must not be
    // called once this test has ended.
    env.meta().services().iconSaver = [&saved](const QString &key, int size, const QString &path) {
        saved << QStringLiteral("%1 %2 %3").arg(key).arg(size).arg(path);
        return false; // as when the game folder does not exist yet: the build goes on
    };
    QVERIFY(instance->buildLaunchTask(LaunchFixture::offlineSession("Alex"), nullptr));
    // One single call is expected, with the assigned key, a size of 128 and a path inside the game
    // folder.
    QCOMPARE(saved, QStringList{"flame 128 " + instance->gameFolder() + "/icon.png"});
}

QTEST_GUILESS_MAIN(MinecraftInstanceLaunchTaskTest)
#include "MinecraftInstanceLaunchTaskTest.moc"
