#include "core/tasks/Task.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/core/tasks/StepTask.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <memory>

// Tasks held until they end, seen across the end of the application: each test makes its own
// application object, since the release belongs to its going.
class TaskHoldTest : public QObject {
    Q_OBJECT

private slots:
    void heldTaskIsReleasedWhenTheApplicationGoes_data()
    {
        QTest::addColumn<bool>("quitLoop"); // the event loop quits before the object goes
        QTest::addColumn<bool>("acceptsAbort");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("application object goes") << false << true << TaskEndRecorder::endedWith("aborted");
        QTest::newRow("event loop quits") << true << true << TaskEndRecorder::endedWith("aborted");
        // Nothing can end it; it goes with the application all the same.
        QTest::newRow("abort refused") << false << false << QStringList();
    }

    void heldTaskIsReleasedWhenTheApplicationGoes()
    {
        QFETCH(bool, quitLoop);
        QFETCH(bool, acceptsAbort);
        QFETCH(QStringList, events);
        QPointer<StepTask> watched;
        std::unique_ptr<TaskEndRecorder> recorder;
        {
            QCoreApplication application(argc, argv);
            auto task = makeShared<StepTask>();
            task->acceptsAbort = acceptsAbort;
            watched = task.get();
            recorder = std::make_unique<TaskEndRecorder>(task.get());
            task->start();
            Task::holdUntilFinished(task);
            task.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(watched); // held while it runs
            if (!acceptsAbort)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("disposed while running")));
            if (quitLoop) {
                QTimer::singleShot(0, &application, &QCoreApplication::quit);
                application.exec();
                // Released while the application's services are still there.
                QCOMPARE(recorder->events, events);
                QVERIFY(watched.isNull());
            }
        }
        QCOMPARE(recorder->events, events);
        QVERIFY(watched.isNull());
    }

    // A held task that ended is let go at its end and is not ended again when the application goes.
    void endedTaskIsReleasedAtItsEnd()
    {
        QPointer<StepTask> watched;
        std::unique_ptr<TaskEndRecorder> recorder;
        {
            QCoreApplication application(argc, argv);
            auto task = makeShared<StepTask>();
            watched = task.get();
            recorder = std::make_unique<TaskEndRecorder>(task.get());
            task->start();
            Task::holdUntilFinished(task);
            Task::holdUntilFinished(task); // held once however often asked
            task->succeed();
            task.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(watched.isNull());
        }
        QCOMPARE(recorder->events, TaskEndRecorder::endedWith("succeeded"));
    }

private:
    int argc = 1;
    char name[16] = "taskholdtest";
    char *argv[2] = {name, nullptr};
};

QTEST_APPLESS_MAIN(TaskHoldTest)
#include "TaskHoldTest.moc"
