/*
 * Drives a progress widget with a task that stays open until the test ends it, then reads what a
 * user would see from the child progress bar and label. The tests cover handing the widget from
 * one task to another, hiding, the text after an abort and deferred starts.
 */
#include "ui/widgets/ProgressWidget.h"

#include "core/tasks/Task.h"

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Runs until told to finish or aborted.
class OpenTask : public Task {
public:
    void finish() { emitSucceeded(); }

protected:
    void executeTask() override { setAbortable(true); }
};

} // namespace

class ProgressWidgetTest : public QObject {
    Q_OBJECT

private slots:
    void secondTaskReplacesTheFirst()
    {
        ProgressWidget widget;
        OpenTask first;
        OpenTask second;
        widget.watch(&first);
        widget.watch(&second);
        first.start();
        first.setStatus(QStringLiteral("first"));
        first.setProgress(10, 40);
        auto *bar = widget.findChild<QProgressBar *>();
        // 100 is the maximum a QProgressBar starts with, so the 10 of 40 from the replaced task
        // has not reached the bar.
        QCOMPARE(bar->maximum(), 100);
        QVERIFY(widget.findChild<QLabel *>()->text().isEmpty());
        second.start();
        second.setProgress(3, 7);
        QCOMPARE(bar->maximum(), 7);
        QCOMPARE(bar->value(), 3);
    }

    void withoutLabelFollowsProgressAndHides()
    {
        QWidget window;
        auto *widget = new ProgressWidget(&window, false);
        widget->setHideWhenInactive(true);
        // A child widget counts as visible only while its window is shown, so without this the
        // isVisible() check during the run would fail.
        window.show();
        QVERIFY(!widget->findChild<QLabel *>());
        OpenTask task;
        widget->watch(&task);
        task.start();
        task.setProgress(2, 5);
        QCOMPARE(widget->findChild<QProgressBar *>()->value(), 2);
        QVERIFY(widget->isVisible());
        task.abort();
        QVERIFY(!widget->isVisible());
    }

    void abortLeavesTheReason()
    {
        ProgressWidget widget;
        OpenTask task;
        widget.watch(&task);
        task.start();
        task.abort();
        QCOMPARE(widget.findChild<QLabel *>()->text(), task.failReason());
        QVERIFY(!task.failReason().isEmpty());
    }

    void startsAnotherTaskAfterTheFirstWasDestroyed()
    {
        ProgressWidget widget;
        {
            // Dies while the widget still watches it; the later start must cope with that.
            OpenTask gone;
            widget.watch(&gone);
        }
        OpenTask task;
        QSignalSpy started(&task, &Task::started);
        widget.start(&task);
        // start() leaves the launch to the event loop: nothing has been emitted when it returns,
        // and wait() runs the loop until it is.
        QVERIFY(started.isEmpty());
        QVERIFY(started.wait());
        task.setStatus(QStringLiteral("working"));
        QCOMPARE(widget.findChild<QLabel *>()->text(), QStringLiteral("working"));
        task.finish();
    }
};

QTEST_MAIN(ProgressWidgetTest)
#include "ProgressWidgetTest.moc"
