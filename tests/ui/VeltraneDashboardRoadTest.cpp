/*
 * Presses Play once on a dashboard over an empty data folder and follows it through to a finished
 * offline game launch. The fixture's loopback server supplies the game, and the test adds two
 * client jars and a manifest that names them by address and hash. The dashboard makes an instance,
 * selects it through the host and asks the host to launch it, which starts a real launch
 * controller. The settings, working folder and static switches must be in place before the
 * dashboard is built. The test then waits on the controller and checks the instance, its files and
 * the game's log.
 */
#include "ui/dashboard/VeltraneDashboard.h"

#include "client/ClientDownload.h"
#include "client/ClientManager.h"
#include "core/logs/LogModel.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/launch/LaunchController.h"
#include "tests/common/TestFiles.h"
#include "tests/client/ClientFixture.h"
#include "tests/client/SilentLaunchDialogs.h"
#include "tests/common/WorkingFolderScope.h"
#include "tests/minecraft/launch/LaunchFixture.h"
#include "tests/ui/MainWindowFakes.h"
#include "ui/dashboard/VeltraneDashboardHost.h"
#include "ui/icons/IconList.h"
#include "ui/shell/VeltraneShellWidget.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

namespace {

// The window around the dashboard: its launch goes through the real launch controller, offline
// as Alex.
class RoadHost : public VeltraneDashboardHost {
public:
    BaseInstance *selectedInstance() const override { return selected; }
    void selectInstance(const QString &id) override { selected = list->findInstance(id); }
    // Blocks until the task has finished. The spy is attached before start(), so a task that
    // finishes inside start() is already counted and wait() is skipped; waiting for a signal that
    // has passed would run into the 20 second timeout.
    void runTaskWithDialog(Task *task) override
    {
        QSignalSpy finished(task, &Task::finished);
        task->start();
        if (finished.isEmpty())
            QVERIFY(finished.wait(20000));
    }
    void launchInstance(BaseInstance *instance) override
    {
        LaunchRequest request;
        request.instance = instance;
        request.mode = LaunchMode::Offline;
        request.account = MinecraftAccount::makeOfflineAccount(QStringLiteral("Alex"));
        // The controller is kept in a member because the launch outlives this call: the test polls
        // it later for its end and result. The dialogs get launchBoxes, which the test expects to
        // stay empty.
        controller.reset(new LaunchController(request, std::make_unique<SilentLaunchDialogs>(launchBoxes)));
        controller->start();
    }
    QWidget *dialogParent() override { return nullptr; }

    InstanceList *list = nullptr;
    QPointer<BaseInstance> selected;
    shared_qobject_ptr<LaunchController> controller;
    QStringList launchBoxes;
};

} // namespace

class VeltraneDashboardRoadTest : public QObject {
    Q_OBJECT

private slots:
    void playOnAnEmptyDataFolderStartsTheGame();
};

void VeltraneDashboardRoadTest::playOnAnEmptyDataFolderStartsTheGame()
{
    GameInstanceType gameType;
    LaunchFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // The new instance fetches its game files when it is made; the offline launch then finds them.
    env.global().findOrRegister("DownloadGameFilesDuringInstanceCreation", true);
    // Setting the value as well as registering it keeps it true even where the key is already
    // registered with another default.
    env.global().setValue("DownloadGameFilesDuringInstanceCreation", true);
    env.global().findOrRegister("VeltraneManifestUrl", QString());
    // The data folder is the working folder: its "client" folder holds the manifest.
    WorkingFolderScope scope(env.dataFolder());
    QVERIFY(scope.entered());
    QTemporaryDir userConfig;
    QVERIFY(userConfig.isValid());
    // Affects only QSettings objects made after this call, so it has to come before the code under
    // test creates one.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userConfig.path());
    ClientDownload::allowLoopbackHttp(true);
    LaunchController::setManagedClientCheck(&ClientManager::ensureManaged);
    // Both switches are static and outlive the test. The guard also runs when a failed QVERIFY
    // returns early.
    const auto restore = qScopeGuard([] {
        ClientDownload::allowLoopbackHttp(false);
        LaunchController::setManagedClientCheck({});
    });

    // Our client: two jars of our own on the loopback server, in the game the fixture serves.
    const QByteArray clientJar = ClientFixture::jar("veltrane client");
    const QByteArray modulesJar = ClientFixture::jar("veltrane modules");
    env.server().on("/client/client.jar", TestHttpReply::ok(clientJar));
    env.server().on("/client/modules.jar", TestHttpReply::ok(modulesJar));
    // Each entry ties a path in the game folder to the address it is served at and the SHA-256 of
    // the very bytes served there.
    const QJsonArray files{
        ClientFixture::file("mods/veltrane-client.jar", env.serverUrl("/client/client.jar"), ClientFixture::sha256(clientJar)),
        ClientFixture::file("mods/veltrane-modules.jar", env.serverUrl("/client/modules.jar"),
                            ClientFixture::sha256(modulesJar))};
    QJsonObject channel{{"id", "stable"}, {"name", "Veltrane Stable"}, {"version", "1.0"}, {"minecraft", "1.20.1"},
                        {"files", files}};
    QVERIFY(TestFiles::write(env.dataPath("client/manifest.json"),
                             QJsonDocument(QJsonObject{{"channels", QJsonArray{channel}}}).toJson()));

    InstanceList list(&env.global(), {QStringLiteral("instances")});
    list.reloadInstances();
    // Starting from no instance, the single row found at the end must come from Play.
    QCOMPARE(list.rowCount(), 0);
    QVERIFY(QDir().mkpath(env.dataPath("icons")));
    IconList icons({}, env.dataPath("icons"));
    VeltraneShellWidget shell;
    RoadHost host;
    host.list = &list;
    ScriptedDialogs dialogs;
    // The services hold plain pointers to these locals. The dashboard is declared last, so it is
    // destroyed before the objects it uses.
    VeltraneDashboardServices services{&host, &shell, &dialogs, &list, &icons, &env.global()};
    VeltraneDashboard dashboard(services);

    dashboard.playSelectedInstance();
    // The controller stays null until the dashboard calls launchInstance(), so it is tested first;
    // the macro keeps the event loop running meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(host.controller && host.controller->isFinished(), 60000);

    // Checked before the rest, so that a failed launch reports its own reason instead of a missing
    // file or log line.
    QVERIFY2(host.controller->wasSuccessful(), qPrintable(host.controller->failReason()));
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join('\n')));
    QVERIFY2(host.launchBoxes.isEmpty(), qPrintable(host.launchBoxes.join('\n')));
    QCOMPARE(list.rowCount(), 1);
    BaseInstance *instance = host.selected;
    QVERIFY(instance);
    QCOMPARE(instance->instanceName(), QStringLiteral("Veltrane Client"));
    QCOMPARE(instance->settingsObject()->value("VeltraneManaged").toBool(), true);
    QCOMPARE(TestFiles::read(instance->gameFolder() + "/mods/veltrane-client.jar"), clientJar);
    QCOMPARE(TestFiles::read(instance->gameFolder() + "/mods/veltrane-modules.jar"), modulesJar);
    QCOMPARE(ClientManager::readState(instance).value("version").toString(), QStringLiteral("1.0"));
    // Our game ran in the instance's game folder, as Alex.
    QStringList log;
    // The lines are read after the launch has ended, from column 0 of the log model of the
    // instance's launch task.
    const auto model = instance->launchTask()->ensureLogModel();
    for (int row = 0; row < model->rowCount(); ++row)
        log << model->index(row, 0).data().toString();
    QVERIFY2(log.contains("Setting user: Alex"), qPrintable(log.join('\n')));
    // absolutePath() gives an absolute folder even if gameFolder() is relative to the working
    // folder.
    QVERIFY2(log.contains("workdir:" + QDir(instance->gameFolder()).absolutePath()), qPrintable(log.join('\n')));
}

QTEST_MAIN(VeltraneDashboardRoadTest)
#include "VeltraneDashboardRoadTest.moc"
