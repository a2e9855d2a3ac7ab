#include "ui/dialogs/ProgressDialog.h"

#include "core/tasks/Task.h"
#include "tests/common/TaskEndRecorder.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Runs until it is aborted or told to finish.
class OpenTask : public Task {
public:
    int starts = 0;
    void finish() { emitSucceeded(); }

protected:
    void executeTask() override
    {
        ++starts;
        setAbortable(true);
    }
};

} // namespace

class ProgressDialogTest : public QObject {
    Q_OBJECT

private slots:
    void skipButtonAbortsTheTask()
    {
        OpenTask task;
        TaskEndRecorder ends(&task);
        ProgressDialog dialog;
        dialog.showSkipButton(QStringLiteral("Abort"));
        // Pressed once the task runs inside the dialog.
        connect(&task, &Task::started, &dialog, [&dialog] {
            for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
                if (button->text() == QLatin1String("Abort"))
                    button->click();
            }
        }, Qt::QueuedConnection);
        QVERIFY(!dialog.runTaskModal(&task));
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("aborted"));
    }

    void runningTaskIsWaitedForNotRestarted()
    {
        OpenTask task;
        task.start();
        ProgressDialog dialog;
        QTimer::singleShot(0, &task, [&task] { task.finish(); });
        QVERIFY(dialog.runTaskModal(&task));
        QCOMPARE(task.starts, 1);
    }
};

QTEST_MAIN(ProgressDialogTest)
#include "ProgressDialogTest.moc"
