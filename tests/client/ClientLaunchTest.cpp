/*
 * Launches a managed instance through LaunchController with ClientManager::ensureManaged installed
 * as its check, while the loopback server either serves the client file or answers 404.
 * PlayableInstance swaps the real launch task for one step that ends at once, and its flag shows
 * whether the launch got as far as building a task. The check is set through a static function, so
 * it has to be in place before the controller starts and is cleared when the test function is
 * left.
 */
#include "client/ClientManager.h"

#include "core/settings/INISettingsObject.h"
#include "minecraft/launch/LaunchController.h"
#include "minecraft/launch/LaunchStep.h"
#include "minecraft/launch/LaunchTask.h"
#include "tests/client/ClientFixture.h"
#include "tests/client/SilentLaunchDialogs.h"
#include "tests/common/TaskEndRecorder.h"

#include <QScopeGuard>
#include <QTest>

namespace {

const QString clientLaunchClientJar = QStringLiteral("mods/veltrane-client.jar");

// The game: a step that ends at once.
class GameStep : public LaunchStep {
public:
    using LaunchStep::LaunchStep;

protected:
    void executeTask() override { emitSucceeded(); }
};

// A game instance whose launch task is that step alone.
class PlayableInstance : public MinecraftInstance {
public:
    using MinecraftInstance::MinecraftInstance;

    // The local shared pointer is gone on return, so the raw pointer handed back stays usable only
    // because setLaunchTask has given the task to the instance.
    LaunchTask *buildLaunchTask(std::shared_ptr<AuthSession>, std::shared_ptr<MinecraftTarget>) override
    {
        auto task = LaunchTask::makeForInstance(this);
        task->addStepAtEnd(makeShared<GameStep>(task.get()));
        setLaunchTask(task);
        built = true;
        return task.get();
    }

    bool built = false;
};

} // namespace

class ClientLaunchTest : public QObject {
    Q_OBJECT

private slots:
    void managedInstanceLaunchesAfterSync_data();
    void managedInstanceLaunchesAfterSync();
};

void ClientLaunchTest::managedInstanceLaunchesAfterSync_data()
{
    QTest::addColumn<int>("status"); // of the client file
    QTest::addColumn<bool>("launched");

    QTest::newRow("file fetched") << 200 << true;
    QTest::newRow("file missing on the server") << 404 << false;
}

void ClientLaunchTest::managedInstanceLaunchesAfterSync()
{
    QFETCH(int, status);
    QFETCH(bool, launched);

    ClientFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    const QByteArray jar = ClientFixture::jar("client");
    // The 404 reply carries the right jar too, so that row fails on the status and not on a digest
    // mismatch.
    env.server().on("/client.jar", TestHttpReply::withStatus(status, jar));
    env.serveManifest(ClientFixture::manifest({ClientFixture::channel(
        {ClientFixture::file(clientLaunchClientJar, env.server().url("/client.jar").toString(), ClientFixture::sha256(jar))})}));
    QVERIFY(TestFiles::write(env.profile().instanceRoot() + "/instance.cfg", "[General]\nname=inst\n"));
    // Built by hand, because openInstance() would give a plain MinecraftInstance with its real
    // launch task.
    PlayableInstance instance(&env.global(),
                              std::make_unique<INISettingsObject>(env.profile().instanceRoot() + "/instance.cfg"),
                              env.profile().instanceRoot());
    instance.settingsObject()->setValue("VeltraneManaged", true);

    LaunchController::setManagedClientCheck(&ClientManager::ensureManaged);
    // A failing QVERIFY or QCOMPARE returns from the function early; the guard clears the check on
    // that path as well.
    const auto uninstall = qScopeGuard([] { LaunchController::setManagedClientCheck({}); });
    LaunchRequest request;
    request.instance = &instance;
    request.mode = LaunchMode::Offline;
    request.account = MinecraftAccount::makeOfflineAccount(QStringLiteral("Alex"));
    QStringList shown;
    shared_qobject_ptr<LaunchController> controller(
        new LaunchController(request, std::make_unique<SilentLaunchDialogs>(shown)));
    // Attached before start(), so that an end reported from inside start() is recorded too.
    TaskEndRecorder ends(controller.get());
    controller->start();
    QTRY_VERIFY_WITH_TIMEOUT(ends.ended(), 10000);

    QCOMPARE(ends.events, TaskEndRecorder::endedWith(launched ? "succeeded" : "failed"));
    QCOMPARE(instance.built, launched);
    QCOMPARE(TestFiles::read(env.gamePath(clientLaunchClientJar)), launched ? jar : QByteArray());
    if (!launched) {
        QVERIFY2(controller->failReason().startsWith("Download failed: " + env.server().url("/client.jar").toString()),
                 qPrintable(controller->failReason()));
        // Exactly one dialog is expected, recorded as title and text joined by a bar, and its text
        // is the controller's own fail reason.
        QCOMPARE(shown, QStringList{"Veltrane Client update failed|" + controller->failReason()});
    }
}

QTEST_GUILESS_MAIN(ClientLaunchTest)
#include "ClientLaunchTest.moc"
