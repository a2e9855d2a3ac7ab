/*
 * Checks the factory hook through which launch controllers are made. With an empty factory,
 * create() still returns a controller, which keeps its request but fails with a fixed reason once
 * started; with a factory set, create() calls it once. The factory is shared by the tests, so each
 * sets the state it needs first.
 */
#include "minecraft/launch/LaunchControllerInterface.h"
#include "tests/common/TaskEndRecorder.h"

#include <QTest>
#include <QRegularExpression>

namespace {

class QuietController : public LaunchControllerInterface {
public:
    using LaunchControllerInterface::LaunchControllerInterface;
    void setParentWidget(QWidget *) override {}

protected:
    void executeTask() override { emitSucceeded(); }
};

} // namespace

class LaunchControllerInterfaceTest : public QObject {
    Q_OBJECT

private slots:
    void withoutAControllerLaunchingIsNotAvailable()
    {
        LaunchControllerInterface::setFactory({});
        LaunchRequest request;
        request.offlineName = QStringLiteral("Steve");
        const auto controller = LaunchControllerInterface::create(request);
        QVERIFY(controller);
        QCOMPARE(controller->request().offlineName, QStringLiteral("Steve"));
        TaskEndRecorder ends(controller.get());
        // Must come before start(): the failure also logs this warning, and QtTest fails the test
        // if the announced message does not arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Launching is not available in this version."));
        controller->start();
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("failed"));
        QCOMPARE(controller->failReason(), QStringLiteral("Launching is not available in this version."));
    }

    void installedFactoryMakesTheControllers()
    {
        int made = 0;
        LaunchControllerInterface::setFactory([&made](const LaunchRequest &request) {
            ++made;
            return LaunchControllerInterface::Ptr(new QuietController(request));
        });
        const auto controller = LaunchControllerInterface::create({});
        QCOMPARE(made, 1);
        TaskEndRecorder ends(controller.get());
        controller->start();
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("succeeded"));
        // The factory captures the local counter by reference, so it must be gone before this
        // function returns.
        LaunchControllerInterface::setFactory({});
    }
};

QTEST_GUILESS_MAIN(LaunchControllerInterfaceTest)
#include "LaunchControllerInterfaceTest.moc"
