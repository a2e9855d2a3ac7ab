/*
 * Runs the progress dialog over tasks whose end the tests control, and over a real pack import,
 * and checks that the modal result, the dialog's visibility and the recorded end events agree.
 * Several tests queue a slot on the task's started signal: it runs inside the loop in which
 * runTaskModal waits, stores what it sees in captured locals and lets the task end, and the checks
 * follow once the call returns. A TaskEndRecorder attached to the task lists its end events, which
 * shows a missing or doubled end as well as a wrong one.
 */
#include "ui/dialogs/ProgressDialog.h"

#include "core/tasks/Task.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/modplatform/PackImportFixture.h"
#include "ui/widgets/SubTaskProgressBar.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Runs until it is aborted or told to finish; or ends as soon as it starts when told so.
class OpenTask : public Task {
public:
    // Chosen at construction and acted on in executeTask(): Run leaves the task open until
    // finish() or an abort, while the other two emit the end before executeTask() returns, so the
    // end comes during start() itself.
    enum class AtStart { Run, Succeed, Fail };

    explicit OpenTask(AtStart atStart = AtStart::Run, bool severalSteps = false)
        : m_atStart(atStart), m_severalSteps(severalSteps)
    {
    }

    // Counts executeTask() calls, which tells a task that was only waited for from one that was
    // run a second time.
    int starts = 0;
    void finish() { emitSucceeded(); }
    // Passes a step on through the base task, so a test can play the part of a subtask without
    // running one.
    void report(const TaskStepProgress &step) { propagateStepProgress(step); }
    bool hasSeveralSteps() const override { return m_severalSteps; }

protected:
    void executeTask() override
    {
        ++starts;
        // Set before an end is emitted. A queued started slot runs later than this line, which is
        // how closeOrEscapeWhileTheTaskRuns can still turn it off.
        setAbortable(true);
        if (m_atStart == AtStart::Succeed)
            emitSucceeded();
        else if (m_atStart == AtStart::Fail)
            emitFailed(QStringLiteral("broken at once"));
    }

private:
    AtStart m_atStart;
    bool m_severalSteps;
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
            // The button is found by the caption given to showSkipButton, so other push buttons in
            // the dialog are left alone.
            for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
                if (button->text() == QLatin1String("Abort"))
                    button->click();
            }
        }, Qt::QueuedConnection);
        // An aborted task must give Rejected, which is 0 and so reads as false here.
        QVERIFY(!dialog.runTaskModal(&task));
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("aborted"));
    }

    // A CurseForge pack imported while CurseForge describes its files a few bytes at a time,
    // shown as the main window shows an import: while the files are resolved the abort button is
    // offered, and the button, Escape and closing the window each end the import at once and
    // once, leaving nothing of it.
    void abortsAnImportWhoseFilesReplyTrickles_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("abort button") << "button";
        QTest::newRow("escape") << "escape";
        QTest::newRow("close") << "close";
    }

    void abortsAnImportWhoseFilesReplyTrickles()
    {
        QFETCH(QString, how);
        // Destruction runs in reverse order: dialog, recorder, import, then the environment, so
        // none of them outlives what it was given.
        PackImport env;
        QVERIFY(env.isValid());
        const std::unique_ptr<InstanceStaging> staging = env.tricklingImport();
        TaskEndRecorder ends(staging.get());
        ProgressDialog dialog;
        dialog.showSkipButton(QStringLiteral("Abort"));
        // Unlike runTaskModal, this has to return while the import is still running, because the
        // steps below act on the dialog from outside.
        dialog.openForTask(staging.get());
        QVERIFY(QTest::qWaitFor([&env] { return env.resolvingFiles(); }, 10000));
        // Waiting on after the stage was reached shows that the import is held there by the slow
        // replies and is not just passing through.
        QTest::qWait(300);
        QVERIFY(!ends.ended());
        QPushButton *abort = nullptr;
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Abort"))
                abort = button;
        }
        QVERIFY(abort);
        QVERIFY(abort->isVisible());
        QVERIFY(abort->isEnabled());

        if (how == QLatin1String("button"))
            abort->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        // The two seconds put a number on the import ending at once: the abort may not wait for
        // the remaining bytes.
        QVERIFY(QTest::qWaitFor([&ends] { return ends.ended(); }, 2000));
        // Leaves time for a second end event to arrive; compared straight away, the list could
        // miss a duplicate.
        QTest::qWait(200);
        QCOMPARE(ends.events, TaskEndRecorder::endedWith("aborted"));
        QVERIFY(!dialog.isVisible());
        // Hidden entries are listed too, so a leftover folder whose name starts with a dot would
        // also fail the comparison.
        QCOMPARE(QDir(env.fixture.path(QStringLiteral("instances")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    void runningTaskIsWaitedForNotRestarted()
    {
        OpenTask task;
        task.start();
        ProgressDialog dialog;
        // A zero timer fires only when an event loop turns, so the task finishes while
        // runTaskModal is already waiting for it.
        QTimer::singleShot(0, &task, [&task] { task.finish(); });
        QVERIFY(dialog.runTaskModal(&task));
        QCOMPARE(task.starts, 1);
    }

    void endsOnceWhateverTheTaskDid_data()
    {
        QTest::addColumn<int>("atStart");
        QTest::addColumn<bool>("runBefore"); // the task has ended before the dialog sees it
        // The dialog code expected from runTaskModal: 1 is Accepted and 0 is Rejected.
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("starts");
        QTest::newRow("succeeds at once") << int(OpenTask::AtStart::Succeed) << false << 1 << 1;
        QTest::newRow("fails at once") << int(OpenTask::AtStart::Fail) << false << 0 << 1;
        QTest::newRow("succeeded before") << int(OpenTask::AtStart::Succeed) << true << 1 << 1;
        QTest::newRow("failed before") << int(OpenTask::AtStart::Fail) << true << 0 << 1;
    }

    void endsOnceWhateverTheTaskDid()
    {
        QFETCH(int, atStart);
        QFETCH(bool, runBefore);
        QFETCH(int, result);
        QFETCH(int, starts);
        OpenTask task{OpenTask::AtStart(atStart)};
        // The rows use only Succeed and Fail, so the task has already ended when this call
        // returns.
        if (runBefore)
            task.start();
        // Attached after the early run on purpose: for "succeeded before" the list must stay
        // empty, since the dialog may not make an ended task report its end again. For "succeeds
        // at once" it must hold exactly one success.
        TaskEndRecorder ends(&task);
        ProgressDialog dialog;
        // Should the dialog wait for an ended task, this ends its loop with a result no task gives.
        bool shown = false;
        if (runBefore) {
            QTimer::singleShot(0, &dialog, [&dialog, &shown] {
                shown = dialog.isVisible();
                if (shown)
                    dialog.done(7);
            });
        }
        QCOMPARE(dialog.runTaskModal(&task), result);
        QCOMPARE(task.starts, starts);
        if (runBefore) {
            QVERIFY(ends.events.isEmpty());
            QVERIFY(!dialog.isVisible());
        } else {
            QCOMPARE(ends.events, TaskEndRecorder::endedWith(result ? "succeeded" : "failed"));
        }
        // If runTaskModal returned without turning a loop, the zero timer is still pending. It
        // runs here, so the check of shown rests on a timer that has fired.
        QCoreApplication::processEvents();
        QVERIFY(!shown);
    }

    void nullTaskIsAcceptedWithoutShowing()
    {
        ProgressDialog dialog;
        // Must come before the call that logs. It also makes the test fail if the message never
        // appears.
        QTest::ignoreMessage(QtDebugMsg, "Programmer error: Progress dialog created with null task.");
        QCOMPARE(dialog.runTaskModal(nullptr), int(QDialog::Accepted));
    }

    void ownedTaskGoesWithTheDialog()
    {
        auto task = std::make_unique<OpenTask>(OpenTask::AtStart::Succeed);
        // Taken before the move empties the unique_ptr. It turns null by itself when the task is
        // destroyed.
        QPointer<Task> watched(task.get());
        {
            ProgressDialog dialog;
            QCOMPARE(dialog.runTaskOwned(std::move(task)), int(QDialog::Accepted));
            // The end of the modal run must not free the task; it lives as long as the dialog
            // does.
            QVERIFY(watched);
        }
        // Retries while events are processed, which allows for a deletion that is deferred to the
        // event loop.
        QTRY_VERIFY(watched.isNull());
    }

    void closeOrEscapeWhileTheTaskRuns_data()
    {
        QTest::addColumn<QString>("attempt");
        QTest::addColumn<bool>("abortable");
        // Two ways of closing times two kinds of task give four rows; the row after the loop adds
        // Escape with a skip button present.
        for (const bool abortable : {false, true}) {
            const QByteArray task = abortable ? ", task that can be aborted" : ", task that cannot be aborted";
            QTest::newRow("window frame close" + task) << "close" << abortable;
            QTest::newRow("escape without skip button" + task) << "escape" << abortable;
        }
        QTest::newRow("escape on a disabled skip button") << "escape disabled skip" << false;
    }

    // The dialog never ends while its task runs: a task that can be aborted is aborted, as its
    // skip button would, and the dialog ends with it; another keeps the dialog open.
    void closeOrEscapeWhileTheTaskRuns()
    {
        QFETCH(QString, attempt);
        QFETCH(bool, abortable);
        OpenTask task;
        TaskEndRecorder ends(&task);
        ProgressDialog dialog;
        if (attempt == "escape disabled skip")
            dialog.showSkipButton(QStringLiteral("Abort"));
        bool stayed = false;
        connect(&task, &Task::started, &dialog, [&] {
            // Replaces the value executeTask() set, and has to do so before the attempt, which
            // depends on it.
            task.setAbortable(abortable);
            if (attempt == "close")
                dialog.close();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
            // Sampled right after the attempt: an abort has already ended the task by then and
            // gives false, while a task that cannot be aborted must leave both conditions true.
            stayed = dialog.isVisible() && task.isRunning();
            // Without this a task that survived the attempt would keep runTaskModal from ever
            // returning. It is also why those rows expect Accepted.
            if (task.isRunning())
                task.finish();
        }, Qt::QueuedConnection);
        QCOMPARE(dialog.runTaskModal(&task), int(abortable ? QDialog::Rejected : QDialog::Accepted));
        QCOMPARE(stayed, !abortable);
        QCOMPARE(ends.events, TaskEndRecorder::endedWith(abortable ? "aborted" : "succeeded"));
    }

    void oneBarPerSubtask()
    {
        OpenTask task(OpenTask::AtStart::Run, true);
        ProgressDialog dialog;
        TaskStepProgress first, second, third;
        first.status = QStringLiteral("first");
        second.status = QStringLiteral("second");
        third.status = QStringLiteral("<b>third</b>");
        QList<SubTaskProgressBar *> bars;
        QList<bool> visible;
        int busyMaximum = -1;
        connect(&task, &Task::started, &dialog, [&] {
            for (TaskStepProgress *step : {&first, &second, &third}) {
                step->update(1, 4);
                task.report(*step);
            }
            // A second report of a subtask moves its bar, and one that has no total is busy.
            second.update(3, -1);
            task.report(second);
            first.state = TaskStepState::Succeeded;
            task.report(first);
            // Collected while the dialog is still on screen: once it closes, isVisible() would be
            // false for every bar, whatever its own state.
            bars = dialog.findChildren<SubTaskProgressBar *>();
            for (SubTaskProgressBar *bar : bars)
                visible << bar->isVisible();
            // value(1) gives null when there are fewer than two bars, so a missing bar leads to -1
            // and a failed comparison, not to an access out of range.
            busyMaximum = bars.value(1) ? bars[1]->progressBar()->maximum() : -1;
            task.finish();
        }, Qt::QueuedConnection);
        QVERIFY(dialog.runTaskModal(&task));
        // Checked before the indexing below, which needs all three bars.
        QCOMPARE(bars.size(), 3);
        QCOMPARE(bars[0]->statusLabel()->text(), QStringLiteral("first"));
        QCOMPARE(bars[2]->statusLabel()->text(), QStringLiteral("<b>third</b>"));
        QCOMPARE(bars[2]->statusLabel()->textFormat(), Qt::PlainText);
        // The finished first step has its bar hidden, while the two unfinished ones stay.
        QCOMPARE(visible, (QList<bool>{false, true, true}));
        // A maximum of 0 is how a QProgressBar shows that it is busy without a known total.
        QCOMPARE(busyMaximum, 0);
        // The third step stayed at 1 of 4, scaled to the largest int: 0.25 * 2147483647 is
        // 536870911.75, cut to 536870911.
        QCOMPARE(bars[2]->progressBar()->value(), int(0.25 * 2147483647));
    }

    void neverPlacedOffTheScreen()
    {
        QWidget parent;
        // The small parent sits in the screen's corner, so plain centring would give negative
        // positions: a dialog 400 px wide would start at 50 - 200 = -150.
        parent.setGeometry(0, 0, 100, 100);
        ProgressDialog dialog(&parent);
        dialog.fitToContents(true);
        QVERIFY(dialog.x() >= 0);
        QVERIFY(dialog.y() >= 0);
    }
};

// Supplies a main() with the application object that widgets need. The moc output is included
// after it because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(ProgressDialogTest)
#include "ProgressDialogTest.moc"
