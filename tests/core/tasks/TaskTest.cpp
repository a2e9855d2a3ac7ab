/*
 * Drives a task through each way it can end and checks the signals, run state, stored texts and
 * log lines that result. A small subclass lets the test choose the ending: start() leads to
 * executeTask(), which ends the run at once or leaves it open until the test calls end().
 * Recorders and spies have to be attached before the step they watch, since an ending inside
 * start() is emitted before start() returns. The log helper keeps the lines of its own lifetime,
 * so the point where it is created decides which steps a log check covers. Checks for debug lines
 * also depend on the filter rule that initTestCase() sets.
 */
#include "core/tasks/Task.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"

#include <QLoggingCategory>
#include <QMetaType>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// A task that ends when the test says so, or inside its own start when told to.
class TestTask : public Task {
    Q_OBJECT

public:
    // Later means "do not end": end() returns without emitting, so a run started with it stays
    // open. FailWithoutReason calls emitFailed() with no argument, which lets the tables cover a
    // failure whose reason is empty.
    enum class End { Later, Succeed, Fail, FailWithoutReason, Abort };

    // Debug is on by default because several tests look for debug lines; the tests that pass false
    // check what is logged, or left out, without it.
    explicit TestTask(bool debug = true) : Task(debug) {}

    // Read by executeTask() on every run and not reset afterwards. A test that restarts the task
    // must set it again if the next run is to end differently.
    End endInsideStart = End::Later;
    int executions = 0;
    // Handed out by stepProgressList(). The mirror test fills it before mirrorTask() to see that
    // records which already exist are passed on.
    QList<TaskStepProgress::Ptr> records;

    QList<TaskStepProgress::Ptr> stepProgressList() const override { return records; }

    // Calls the matching emitter without looking at the run state. That is deliberate freedom for
    // the tests: they can end an idle or already finished task and watch Task refuse it.
    void end(End how)
    {
        // There is no default branch, so a compiler that warns about unhandled enum values points
        // here when End gains one.
        switch (how) {
        case End::Later:
            return;
        case End::Succeed:
            emitSucceeded();
            return;
        case End::Fail:
            emitFailed(QStringLiteral("disk full"));
            return;
        case End::FailWithoutReason:
            emitFailed();
            return;
        case End::Abort:
            emitAborted();
            return;
        }
    }
    // Sends a step record as the task itself would during its work, so that a test can follow it
    // to the stepProgress signal of a mirror.
    void report(const TaskStepProgress &record) { propagateStepProgress(record); }

protected:
    void executeTask() override
    {
        // Counted before end(), so the run is already in the count when an ending inside start()
        // calls its receivers.
        ++executions;
        end(endInsideStart);
    }
};


// The log of its lifetime, asked by type, category and message together.
class TaskLog : public LogCapture {
public:
    // The message must match in full, not in part. "succeeded" therefore does not match a line
    // that ends in "succeeded while not running!!!!", which keeps normal endings and refusals
    // apart.
    bool contains(QtMsgType type, const QString &category, const QString &message) const
    {
        // One local list supplies both iterators; two separate calls of entries() could yield
        // iterators into different lists.
        const QList<Line> lines = entries();
        return std::any_of(lines.cbegin(), lines.cend(), [&](const Line &line) {
            return line.type == type && line.category == category && line.message == message;
        });
    }
    // Counts lines of every message type, so a result of 0 rules out warnings and critical lines
    // as well as debug lines.
    int countIn(const QString &category) const
    {
        const QList<Line> lines = entries();
        return int(std::count_if(lines.cbegin(), lines.cend(),
                                 [&](const Line &line) { return line.category == category; }));
    }
    // Serves as the failure text of the QVERIFY2 checks, so a missing line is reported together
    // with what was logged instead.
    QString dump() const { return lines().join(QLatin1Char('\n')); }
};

// Has to name the same category as the filter rule in initTestCase(), or the debug lines looked
// for here may be filtered out.
const QString taskCategory = QStringLiteral("launcher.task");

// Builds the common form of a task's log line: the phrase "aborted." gives Task "<identity>"
// aborted. Both texts go into one arg() call, which fills the markers in a single pass, so a
// percent marker inside the identity would not be replaced by the phrase.
QString line(const Task &task, const char *phrase)
{
    return QStringLiteral("Task \"%1\" %2").arg(task.identityText(), QString::fromLatin1(phrase));
}

} // namespace

// QTest columns carry their values through QMetaType, which is why the enum is declared to it. The
// macro specialises a Qt template and so stands outside the unnamed namespace.
Q_DECLARE_METATYPE(TestTask::End)

class TaskTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test. Without the rule, whether debug lines of the
    // category get through would depend on the logging setup of the machine.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("launcher.task.debug=true")); }

    // Crosses four endings with two moments, which gives eight rows, for example "fails inside
    // start" and "fails later".
    void endsWithExactlyOneEndingSignal_data()
    {
        // The order of the columns must match the order in which the row loop streams its values.
        QTest::addColumn<TestTask::End>("how");
        QTest::addColumn<bool>("insideStart");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<Task::RunState>("state");
        QTest::addColumn<QString>("reason");

        struct Row {
            const char *name;
            TestTask::End how;
            const char *signal;
            Task::RunState state;
            QString reason;
        };
        // The abort row expects the reason "Aborted" although end() passes no text to
        // emitAborted(), so that reason has to come from Task. The failure without a reason
        // expects an empty one, not a substitute text.
        const Row rows[] = {
            {"succeeds", TestTask::End::Succeed, "succeeded", Task::RunState::Succeeded, QString()},
            {"fails", TestTask::End::Fail, "failed", Task::RunState::Failed, QStringLiteral("disk full")},
            {"fails without reason", TestTask::End::FailWithoutReason, "failed", Task::RunState::Failed,
             QString()},
            {"aborts", TestTask::End::Abort, "aborted", Task::RunState::Aborted, QStringLiteral("Aborted")},
        };
        for (const auto &row : rows) {
            for (const bool insideStart : {true, false}) {
                const QString name = QStringLiteral("%1 %2").arg(
                    QString::fromLatin1(row.name), insideStart ? QStringLiteral("inside start") : "later");
                QTest::newRow(qPrintable(name))
                    << row.how << insideStart << QString::fromLatin1(row.signal) << row.state << row.reason;
            }
        }
    }

    // Runs one ending, either from within executeTask() or after start() has returned, and expects
    // the same outcome for both moments.
    void endsWithExactlyOneEndingSignal()
    {
        QFETCH(TestTask::End, how);
        QFETCH(bool, insideStart);
        QFETCH(QString, signal);
        QFETCH(Task::RunState, state);
        QFETCH(QString, reason);

        TestTask task;
        // Attached before start(), because in the "inside start" rows the ending has already been
        // emitted when start() returns.
        TaskEndRecorder recorder(&task);
        QSignalSpy started(&task, &Task::started);
        QSignalSpy failed(&task, &Task::failed);
        if (insideStart)
            task.endInsideStart = how;
        task.start();
        QCOMPARE(started.count(), 1);
        QCOMPARE(task.executions, 1);
        // In the "later" rows start() must return with the run still open and no ending recorded;
        // only then is the ending triggered from outside.
        if (!insideStart) {
            QVERIFY(task.isRunning());
            QVERIFY(recorder.events.isEmpty());
            task.end(how);
        }

        // The whole event list is compared, so an additional or a wrongly named ending fails the
        // test as well as a missing one.
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(signal));
        // Receivers of the specific signal already see the final state.
        QCOMPARE(recorder.states, QList<Task::RunState>({state, state}));
        // The getters are checked after the signals: wasSuccessful() must be true for Succeeded
        // alone, while isFinished() holds for failed and aborted runs too.
        QCOMPARE(task.runState(), state);
        QVERIFY(task.isFinished());
        QCOMPARE(task.wasSuccessful(), state == Task::RunState::Succeeded);
        QCOMPARE(task.failReason(), reason);
        // The spy is filled in the two failure rows. There the first argument of the signal must
        // equal failReason(), including the empty text of the row without a reason.
        if (!failed.isEmpty())
            QCOMPARE(failed.first().first().toString(), reason);
    }

    // Pairs each of three endings with each of the three, nine rows in all, so repeating the same
    // ending is covered too.
    void secondEndIsRefused_data()
    {
        QTest::addColumn<TestTask::End>("first");
        QTest::addColumn<TestTask::End>("second");
        QTest::addColumn<QString>("firstSignal");
        QTest::addColumn<QString>("refusal");

        // This local End is a table row and not the enum, which is why the enum is written as
        // TestTask::End throughout.
        struct End {
            const char *name;
            TestTask::End how;
            const char *signal;
        };
        const End ends[] = {{"succeeded", TestTask::End::Succeed, "succeeded"},
                            {"failed", TestTask::End::Fail, "failed"},
                            {"aborted", TestTask::End::Abort, "aborted"}};
        // The refusal depends on the second ending alone. For a failure it also quotes the reason,
        // which must be the same "disk full" that TestTask::end() passes.
        const auto refusal = [](TestTask::End how) {
            if (how == TestTask::End::Succeed)
                return QStringLiteral("succeeded while not running!!!!");
            if (how == TestTask::End::Fail)
                return QStringLiteral("failed while not running!!!!: \"disk full\"");
            return QStringLiteral("aborted while not running!!!!");
        };
        for (const auto &first : ends) {
            for (const auto &second : ends) {
                // The row "succeeded then failed" expects the signal "succeeded" and the refusal
                // of the failure: the first ending decides the outcome, the second decides the log
                // line.
                QTest::addRow("%s then %s", first.name, second.name)
                    << first.how << second.how << QString::fromLatin1(first.signal) << refusal(second.how);
            }
        }
    }

    void secondEndIsRefused()
    {
        QFETCH(TestTask::End, first);
        QFETCH(TestTask::End, second);
        QFETCH(QString, firstSignal);
        QFETCH(QString, refusal);

        TestTask task;
        TaskEndRecorder recorder(&task);
        task.start();
        task.end(first);
        // State and reason are taken from the task after the first ending, so the later comparison
        // proves that nothing changed without listing the values per row.
        const Task::RunState state = task.runState();
        const QString reason = task.failReason();

        // Created after the first ending, so the log covers the refused attempt alone.
        TaskLog log;
        task.end(second);
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(firstSignal));
        QCOMPARE(task.runState(), state);
        // In "succeeded then failed" this shows that the reason of the refused failure does not
        // find its way into the task.
        QCOMPARE(task.failReason(), reason);
        QVERIFY2(log.contains(QtCriticalMsg, taskCategory,
                              QStringLiteral("Task \"%1\" %2").arg(task.identityText(), refusal)),
                 qPrintable(log.dump()));
    }

    // An ending before the first start() must emit nothing and leave the task Idle, ready for a
    // normal start.
    void endBeforeStartIsRefused()
    {
        TestTask task(false);
        TaskEndRecorder recorder(&task);
        TaskLog log;
        task.end(TestTask::End::Succeed);
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(task.runState(), Task::RunState::Idle);
        // Refusals are logged whatever the debug flag.
        QVERIFY2(log.contains(QtCriticalMsg, taskCategory, line(task, "succeeded while not running!!!!")),
                 qPrintable(log.dump()));
    }

    // The default ending Later keeps the first run open, so the second start() meets a running
    // task. It must neither emit started again nor reach executeTask() again.
    void startWhileRunningIsRefused()
    {
        TestTask task;
        QSignalSpy started(&task, &Task::started);
        task.start();
        TaskLog log;
        task.start();
        QCOMPARE(started.count(), 1);
        QCOMPARE(task.executions, 1);
        QVERIFY(task.isRunning());
        // This warning has a wording of its own, so the line() helper does not fit. It is expected
        // with the debug flag on; debugFlagOffLogsNoDebugLines() expects silence for the same
        // refusal.
        QVERIFY2(log.contains(
                     QtWarningMsg, taskCategory,
                     QStringLiteral("The launcher tried to start task \"%1\" while it was already running!")
                         .arg(task.identityText())),
                 qPrintable(log.dump()));
    }

    // Each row names the ending of the previous run and the phrase the next start must log. The
    // phrases are compared in full, so a change of wording in Task has to be repeated here.
    void startLogsWhatItFound_data()
    {
        QTest::addColumn<TestTask::End>("previous"); // Later: never started
        QTest::addColumn<QString>("phrase");
        QTest::newRow("first start") << TestTask::End::Later << QStringLiteral("starting for the first time");
        QTest::newRow("after success")
            << TestTask::End::Succeed << QStringLiteral("restarting for after succeeding at first");
        QTest::newRow("after failure")
            << TestTask::End::Fail << QStringLiteral("restarting for after failing at first");
        QTest::newRow("after abort") << TestTask::End::Abort
                                     << QStringLiteral("restarting for after being aborted by user");
    }

    void startLogsWhatItFound()
    {
        QFETCH(TestTask::End, previous);
        QFETCH(QString, phrase);

        TestTask task;
        // Completes a first run inside start(), then sets the field back to Later. Without the
        // reset the second run would end at once as well and the isRunning() check below would
        // fail.
        if (previous != TestTask::End::Later) {
            task.endInsideStart = previous;
            task.start();
            task.endInsideStart = TestTask::End::Later;
        }
        // Opened after the first run, so a "starting for the first time" line from that run cannot
        // be mistaken for the one under test.
        TaskLog log;
        task.start();
        QVERIFY(task.isRunning());
        // executeTask() ran once in the row without a previous run and twice in the others.
        QCOMPARE(task.executions, previous == TestTask::End::Later ? 1 : 2);
        QVERIFY2(log.contains(QtDebugMsg, taskCategory, line(task, qPrintable(phrase))),
                 qPrintable(log.dump()));
    }

    // Walks a silent task through a first start, restarts after success, a refused start and an
    // abort, then expects no line of any type in the category.
    void debugFlagOffLogsNoDebugLines()
    {
        TestTask task(false);
        TaskLog log;
        task.endInsideStart = TestTask::End::Succeed;
        task.start();
        task.start();
        // The next run has to stay open, or the start() after it would be one more restart and not
        // a refusal.
        task.endInsideStart = TestTask::End::Later;
        task.start();
        task.start(); // refused while running, silently without the debug flag
        task.end(TestTask::End::Abort);
        QCOMPARE(log.countIn(taskCategory), 0);
    }

    // Puts three complete runs into one log. contains() ignores order and other lines, so the
    // start lines in between do not matter.
    void endsAreLogged()
    {
        TestTask task;
        TaskLog log;
        task.endInsideStart = TestTask::End::Succeed;
        task.start();
        task.endInsideStart = TestTask::End::Abort;
        task.start();
        task.endInsideStart = TestTask::End::Fail;
        task.start();
        // The expected lines differ in form and level: a success has no full stop, an abort has
        // one, and a failure is critical and quotes its reason.
        QVERIFY2(log.contains(QtDebugMsg, taskCategory, line(task, "succeeded")), qPrintable(log.dump()));
        QVERIFY2(log.contains(QtDebugMsg, taskCategory, line(task, "aborted.")), qPrintable(log.dump()));
        QVERIFY2(log.contains(QtCriticalMsg, taskCategory, line(task, "failed: \"disk full\"")),
                 qPrintable(log.dump()));
    }

    // A restart is expected to keep status, details, progress, warnings and even the last failure
    // reason, so a reader of these values must not take them for results of the new run.
    void restartKeepsWhatTheTaskShows()
    {
        TestTask task;
        task.start();
        task.setStatus(QStringLiteral("Copying"));
        task.setDetails(QStringLiteral("world.zip"));
        task.setProgress(7, 9);
        task.addWarning(QStringLiteral("slow disk"));
        task.end(TestTask::End::Fail);

        // Created between the two runs, so the signals of the setters above are not counted. Both
        // spies must stay empty, since a restart that cleared and restored a value would emit.
        QSignalSpy status(&task, &Task::status);
        QSignalSpy progress(&task, &Task::progress);
        task.start();
        QCOMPARE(task.executions, 2);
        QCOMPARE(task.statusText(), QStringLiteral("Copying"));
        QCOMPARE(task.detailsText(), QStringLiteral("world.zip"));
        QCOMPARE(task.progressCurrent(), 7);
        QCOMPARE(task.progressTotal(), 9);
        QCOMPARE(task.warningList(), QStringList{QStringLiteral("slow disk")});
        // The second run is still open here, yet the reason of the first one is still readable.
        QCOMPARE(task.failReason(), QStringLiteral("disk full"));
        QVERIFY(status.isEmpty());
        QVERIFY(progress.isEmpty());
    }

    // The third column is true in the first row alone: an ending needs both the flag and a running
    // task.
    void abortFollowsTheAbortableFlag_data()
    {
        QTest::addColumn<bool>("abortable");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("ends");
        QTest::newRow("abortable and running") << true << true << true;
        QTest::newRow("abortable, not running") << true << false << false;
        QTest::newRow("not abortable, running") << false << true << false;
        QTest::newRow("not abortable, not running") << false << false << false;
    }

    void abortFollowsTheAbortableFlag()
    {
        QFETCH(bool, abortable);
        QFETCH(bool, running);
        QFETCH(bool, ends);

        TestTask task;
        task.setAbortable(abortable);
        if (running)
            task.start();
        // Remembered because the rows differ: an abort without effect must leave an idle task idle
        // and a running one running.
        const Task::RunState before = task.runState();
        TaskEndRecorder recorder(&task);
        // The return value follows the flag and not the effect. For "abortable, not running"
        // abort() must return true although nothing ends, so callers cannot read true as "an
        // ending was emitted".
        QCOMPARE(task.abort(), abortable);
        if (ends) {
            QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("aborted")));
            QCOMPARE(task.runState(), Task::RunState::Aborted);
        } else {
            QVERIFY(recorder.events.isEmpty());
            QCOMPARE(task.runState(), before);
        }
    }

    // Calls most setters twice with the same value and then compares the counts. Status, details
    // and progress must signal a change but not a repetition.
    void settersSignalOnlyChanges()
    {
        TestTask task;
        QSignalSpy status(&task, &Task::status);
        QSignalSpy details(&task, &Task::details);
        QSignalSpy progress(&task, &Task::progress);
        QSignalSpy abortable(&task, &Task::abortStatusChanged);
        QSignalSpy buttonText(&task, &Task::abortButtonTextChanged);

        task.setStatus(QStringLiteral("A"));
        task.setStatus(QStringLiteral("A"));
        task.setDetails(QStringLiteral("B"));
        task.setDetails(QStringLiteral("B"));
        task.setProgress(5, 100);
        task.setProgress(5, 100);
        task.setProgress(0, 100); // the initial values
        task.setAbortable(true);
        task.setAbortable(true);
        task.setAbortButtonText(QStringLiteral("Skip"));

        QCOMPARE(status.count(), 1);
        QCOMPARE(details.count(), 1);
        // Three calls give two signals: (5, 100) is new, its repetition is ignored, and (0, 100)
        // is a change again although it equals the initial values.
        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress.first(), QVariantList({qint64(5), qint64(100)}));
        // Two calls with the same value are expected to signal twice, so setAbortable() differs
        // here from the setters for the texts and progress.
        QCOMPARE(abortable.count(), 2);
        QCOMPARE(buttonText.count(), 1);
        QCOMPARE(buttonText.first().first().toString(), QStringLiteral("Skip"));
    }

    void progressKeeps64BitValues()
    {
        TestTask task;
        QSignalSpy progress(&task, &Task::progress);
        // Both numbers are larger than 32 bits can hold. Cut to 32 bits, 5,000,000,000 would
        // become 705,032,704, so a narrower type in the setter, a getter or the signal would show.
        const qint64 current = 5'000'000'000;
        const qint64 total = 10'000'000'000;
        task.setProgress(current, total);
        QCOMPARE(task.progressCurrent(), current);
        QCOMPARE(task.progressTotal(), total);
        QCOMPARE(progress.first(), QVariantList({current, total}));
    }

    // A warning has three effects: it joins the list, goes out as a signal and is written to the
    // log.
    void addWarningCollectsLogsAndSignals()
    {
        TestTask task;
        QSignalSpy logged(&task, &Task::warningLogged);
        TaskLog log;
        task.addWarning(QStringLiteral("mod skipped"));
        QCOMPARE(task.warningList(), QStringList{QStringLiteral("mod skipped")});
        QCOMPARE(logged.count(), 1);
        QCOMPARE(logged.first().first().toString(), QStringLiteral("mod skipped"));
        // The warning is expected in the "default" category and not in the task's own. The quotes
        // in the expected message are part of it, in the form QDebug gives to a streamed QString.
        QCOMPARE(log.countIn(taskCategory), 0);
        QVERIFY2(log.contains(QtWarningMsg, QStringLiteral("default"), QStringLiteral("\"mod skipped\"")),
                 qPrintable(log.dump()));
    }

    // The source is filled before mirrorTask(), so the first half checks the copying of values
    // that already exist and the second half the changes that come afterwards.
    void mirrorTaskCopiesThenFollows()
    {
        TestTask source;
        source.setStatus(QStringLiteral("A"));
        source.setDetails(QStringLiteral("B"));
        source.setProgress(3, 10);
        auto record = std::make_shared<TaskStepProgress>();
        record->status = QStringLiteral("child");
        source.records.append(record);

        TestTask mirror;
        // The spies watch the mirror from before the call, so each copied value must produce
        // exactly one signal there, the same as if it had been set directly.
        QSignalSpy status(&mirror, &Task::status);
        QSignalSpy details(&mirror, &Task::details);
        QSignalSpy progress(&mirror, &Task::progress);
        QSignalSpy steps(&mirror, &Task::stepProgress);
        mirror.mirrorTask(&source);

        QCOMPARE(status.count(), 1);
        QCOMPARE(status.first().first().toString(), QStringLiteral("A"));
        QCOMPARE(details.count(), 1);
        QCOMPARE(details.first().first().toString(), QStringLiteral("B"));
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.first(), QVariantList({qint64(3), qint64(10)}));
        QCOMPARE(steps.count(), 1);
        // The uuid tells which record arrived; the spy holds its own copy of the argument, not the
        // shared pointer.
        QCOMPARE(steps.first().first().value<TaskStepProgress>().uuid, record->uuid);

        source.setStatus(QStringLiteral("C"));
        source.setDetails(QStringLiteral("D"));
        source.setProgress(4, 10);
        TaskStepProgress next;
        source.report(next);
        QCOMPARE(mirror.statusText(), QStringLiteral("C"));
        QCOMPARE(mirror.detailsText(), QStringLiteral("D"));
        QCOMPARE(mirror.progressCurrent(), 4);
        // One signal came from the record that existed at the start and one from report(), so the
        // total is two.
        QCOMPARE(steps.count(), 2);
        QCOMPARE(steps.last().first().value<TaskStepProgress>().uuid, next.uuid);

        // The ends are the caller's to connect.
        TaskEndRecorder recorder(&mirror);
        // The source now runs to success while the mirror must record no ending and stay Idle. A
        // caller that relies on a mirror must therefore connect the endings itself.
        source.endInsideStart = TestTask::End::Succeed;
        source.start();
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(mirror.runState(), Task::RunState::Idle);
    }

    void identityTextNamesTheTask_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("named") << QStringLiteral("Downloading assets");
        QTest::newRow("unnamed") << QString();
    }

    void identityTextNamesTheTask()
    {
        QFETCH(QString, name);
        TestTask task;
        task.setObjectName(name);
        // An unnamed task is shown by its address in lower-case hexadecimal with a leading 0x, so
        // two unnamed tasks that exist together can be told apart even without the ID.
        const QString shown =
            name.isEmpty() ? QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(&task), 16)
                           : name;
        QCOMPARE(
            task.identityText(),
            QStringLiteral("TestTask(%1 ID: %2)").arg(shown, task.uuid().toString(QUuid::WithoutBraces)));
    }

    void stepTypesAreRegisteredByName()
    {
        // The object is not used again. It is built so that whatever its construction registers is
        // in place, even when this test runs alone; an unknown name would yield an invalid
        // QMetaType and fail the comparison.
        TestTask task;
        QCOMPARE(QMetaType::fromName("TaskStepProgress"), QMetaType::fromType<TaskStepProgress>());
        QCOMPARE(QMetaType::fromName("TaskStepState"), QMetaType::fromType<TaskStepState>());
    }

    // Two updates are needed to see the shift: after (10, 50) and (20, 60) the previous pair must
    // be 10 and 50 and the current pair 20 and 60. The first state is Waiting, and updating moves
    // it to Running.
    void stepRecordUpdateKeepsPreviousValues()
    {
        TaskStepProgress record;
        QCOMPARE(record.state, TaskStepState::Waiting);
        QVERIFY(!record.isDone());
        record.update(10, 50);
        record.update(20, 60);
        QCOMPARE(record.previousCurrent, 10);
        QCOMPARE(record.previousTotal, 50);
        QCOMPARE(record.current, 20);
        QCOMPARE(record.total, 60);
        QCOMPARE(record.state, TaskStepState::Running);
    }

    void threadPoolRunsButNeverDeletesTheTask()
    {
        TestTask task;
        task.endInsideStart = TestTask::End::Succeed;
        // Checked before the pool gets the task. QThreadPool deletes a runnable whose autoDelete()
        // is true, which would be fatal for this object on the stack.
        QVERIFY(!task.autoDelete());
        QSignalSpy succeeded(&task, &Task::succeeded);
        // Declared after the task and so destroyed before it; the pool's destructor waits for its
        // threads, so none of them can outlive the task it runs.
        QThreadPool pool;
        pool.start(&task);
        // The run happens on a pool thread, so the results are read after this wait. The limit of
        // five seconds turns a hang into a failure.
        QVERIFY(pool.waitForDone(5000));
        QCOMPARE(succeeded.count(), 1);
        QVERIFY(task.wasSuccessful());
    }

    void destroyingARunningTaskWarns()
    {
        // With the debug flag off, the test also shows that this warning does not depend on it.
        auto task = std::make_unique<TestTask>(false);
        task->start();
        // Read while the object still exists, because the expected line contains its address and
        // ID. The class name is swapped since the line is written once the TestTask part has been
        // destroyed.
        const QString identity =
            task->identityText().replace(QStringLiteral("TestTask("), QStringLiteral("Task("));
        TaskLog log;
        task.reset();
        // Derived parts are gone by then, so the base class names itself.
        QVERIFY2(log.contains(QtWarningMsg, taskCategory,
                              QStringLiteral("Task \"%1\" disposed while running!").arg(identity)),
                 qPrintable(log.dump()));
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The moc file is included
// below because classes with Q_OBJECT are defined in this source file.
QTEST_GUILESS_MAIN(TaskTest)
#include "TaskTest.moc"
