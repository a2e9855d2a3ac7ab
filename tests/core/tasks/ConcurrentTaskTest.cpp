/*
 * Runs composites of scripted subtasks and checks how many run at once, what the composite reports
 * and how it ends. Subtasks with an empty plan wait until the test ends them, while the others end
 * inside their own start. Starting a composite only queues work, so a test has to let the event
 * loop turn, by a QTRY macro or drainEvents(), before subtasks run. The recorder collects the
 * composite's end signals. Draining after the end and comparing the whole list is what shows that
 * a run ends exactly once.
 */
#include "core/tasks/ConcurrentTask.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/core/tasks/StepTask.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

class ConcurrentTaskTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test; the filter rule then holds for the whole process.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("launcher.task.debug=false")); }

    void emptyTaskSucceedsOnlyAfterTheEventLoopTurns()
    {
        ConcurrentTask composite;
        TaskEndRecorder recorder(&composite);
        composite.start();
        // Even with nothing to do, start() returns before the end is signalled, so a caller that
        // connects right after start() doesn't miss it.
        QVERIFY(recorder.events.isEmpty());
        QVERIFY(composite.isRunning());
        QTRY_VERIFY(recorder.ended());
        drainEvents(); // the other queued steps find it ended
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
    }

    void limitCapsTheRunningSubtasks()
    {
        ConcurrentTask composite(QStringLiteral("five"), 3);
        // Five empty plans, so no subtask ends by itself and the test decides when each slot
        // becomes free.
        const auto tasks = makeSubtasks(QStringList(5, QString()));
        queueAll(composite, tasks);
        QList<int> startOrder;
        int running = 0;
        int mostRunning = 0;
        for (int i = 0; i < tasks.size(); ++i) {
            // The index is captured by value since the loop variable moves on; the counters are
            // captured by reference because all handlers share them.
            connect(tasks[i].get(), &Task::started, this, [&, i] {
                startOrder.append(i);
                // Incremented before the comparison, so the peak includes the subtask that is just
                // starting.
                mostRunning = std::max(mostRunning, ++running);
            });
            connect(tasks[i].get(), &Task::finished, this, [&] { --running; });
        }
        TaskEndRecorder recorder(&composite);

        composite.start();
        QVERIFY(startOrder.isEmpty()); // nothing starts inside start
        QTRY_COMPARE(startOrder.size(), 3);
        // Reaching three isn't enough: a fourth start could still be queued. Draining would bring
        // it out and break the comparison below.
        drainEvents();
        QCOMPARE(startOrder, QList<int>({0, 1, 2}));

        for (int ended = 0; ended < tasks.size(); ++ended) {
            // Subtasks start in queue order, so the one ended here is always running already: 0, 1
            // and 2 start at once, and 3 starts when 0 ends.
            tasks[ended]->succeed();
            // Each end frees one slot: after the first end min(5, 4) = 4 have started, after the
            // second min(5, 5) = 5, and later ends can't add more. The cast gives both arguments
            // of std::min the same type.
            QTRY_COMPARE(startOrder.size(), std::min(int(tasks.size()), ended + 4));
            drainEvents();
            QCOMPARE(mostRunning, 3);
        }
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(startOrder, QList<int>({0, 1, 2, 3, 4}));
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
    }

    void failureTexts_data()
    {
        QTest::addColumn<QStringList>("plans");
        QTest::addColumn<QStringList>("accepted"); // the order of several reasons is open
        QTest::newRow("one failure keeps its reason")
            << QStringList{QStringLiteral("ok"), QStringLiteral("fail:A")}
            << QStringList{QStringLiteral("A")};
        // A plan of "fail:" fails with an empty reason, for which a single failure shows a general
        // text.
        QTest::newRow("one failure without reason")
            << QStringList{QStringLiteral("fail:"), QStringLiteral("ok")}
            << QStringList{QStringLiteral("Task failed")};
        QTest::newRow("two failures with reasons")
            << QStringList{QStringLiteral("fail:A"), QStringLiteral("fail:B")}
            << QStringList{QStringLiteral("Multiple subtasks failed\nA\nB"),
                           QStringLiteral("Multiple subtasks failed\nB\nA")};
        QTest::newRow("two failures without reasons")
            << QStringList{QStringLiteral("fail:"), QStringLiteral("fail:")}
            << QStringList{QStringLiteral("Multiple subtasks failed")};
        // The heading depends on the number of failures, not of reasons: two subtasks failed, so
        // it appears although only one line follows it.
        QTest::newRow("empty reasons are left out")
            << QStringList{QStringLiteral("fail:A"), QStringLiteral("fail:"), QStringLiteral("ok")}
            << QStringList{QStringLiteral("Multiple subtasks failed\nA")};
        // The composite itself wasn't aborted, so it ends as failed, with the reason "Aborted"
        // taken from its subtask.
        QTest::newRow("aborted subtask counts as failed")
            << QStringList{QStringLiteral("abort"), QStringLiteral("ok")}
            << QStringList{QStringLiteral("Aborted")};
    }

    void failureTexts()
    {
        QFETCH(QStringList, plans);
        QFETCH(QStringList, accepted);

        ConcurrentTask composite;
        const auto tasks = makeSubtasks(plans);
        queueAll(composite, tasks);
        TaskEndRecorder recorder(&composite);
        composite.start();
        QTRY_VERIFY(recorder.ended());
        drainEvents();
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("failed")));
        // The second argument prints the actual text on a mismatch, which a plain contains() check
        // would hide.
        QVERIFY2(accepted.contains(composite.failReason()), qPrintable(composite.failReason()));
        // Every subtask ran although some failed early.
        for (const auto &task : tasks)
            QCOMPARE(task->starts, 1);
    }

    void singleSubtaskShowsItsOwnState()
    {
        ConcurrentTask composite;
        auto sub = makeShared<StepTask>();
        composite.queueSubtask(sub);
        QSignalSpy status(&composite, &Task::status);
        QSignalSpy steps(&composite, &Task::stepProgress);
        TaskEndRecorder recorder(&composite);
        composite.start();
        QTRY_COMPARE(sub->starts, 1);
        // Before the subtask reports anything, the composite shows a text of its own.
        QCOMPARE(composite.statusText(), QStringLiteral("Executing 1 task:"));
        QVERIFY(!composite.hasSeveralSteps());

        sub->setStatus(QStringLiteral("Unpacking"));
        sub->setDetails(QStringLiteral("natives.jar"));
        // With a single subtask, its status and details replace the composite's own texts.
        QCOMPARE(composite.statusText(), QStringLiteral("Unpacking"));
        QCOMPARE(composite.detailsText(), QStringLiteral("natives.jar"));

        // The composite takes over the subtask's 4 of 8 instead of counting 0 of 1 subtasks. The
        // same update puts its own status text back, while the subtask's "Unpacking" lives on in
        // the step record.
        sub->setProgress(4, 8);
        QCOMPARE(composite.progressCurrent(), 4);
        QCOMPARE(composite.progressTotal(), 8);
        QCOMPARE(composite.statusText(), QStringLiteral("Executing 1 task:"));
        // The newest emission's only argument, unpacked from its QVariant.
        const auto record = steps.last().first().value<TaskStepProgress>();
        QCOMPARE(record.uuid, sub->uuid());
        QCOMPARE(record.status, QStringLiteral("Unpacking"));
        QCOMPARE(record.details, QStringLiteral("natives.jar"));
        QCOMPARE(record.current, 4);
        QCOMPARE(record.total, 8);
        // The record carries the pair that 4 and 8 replaced, so a receiver can work out the change
        // without keeping state itself.
        QCOMPARE(record.previousCurrent, 0);
        QCOMPARE(record.previousTotal, -1);
        QCOMPARE(record.state, TaskStepState::Running);
        QCOMPARE(composite.stepProgressList().size(), 1);

        sub->succeed();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
        QCOMPARE(composite.statusText(), QStringLiteral("Task finished."));
        // The final state is still sent as a record, although the step has left the list by then.
        QCOMPARE(steps.last().first().value<TaskStepProgress>().state, TaskStepState::Succeeded);
        QVERIFY(composite.stepProgressList().isEmpty());
        // Looks through every status sent during the run, so a count that flashed up only briefly
        // is caught too. The as_const keeps the loop from detaching the spy's list.
        for (const auto &args : std::as_const(status))
            QVERIFY(!args.first().toString().contains(QLatin1String("out of")));
    }

    void severalSubtasksShowCounts()
    {
        ConcurrentTask composite;
        const auto tasks = makeSubtasks({QString(), QString()});
        queueAll(composite, tasks);
        composite.start();
        QTRY_COMPARE(tasks[1]->starts, 1);
        QVERIFY(composite.hasSeveralSteps());
        QCOMPARE(composite.statusText(), QStringLiteral("Executing 2 task(s) (0 out of 2 are done)"));
        QCOMPARE(composite.progressCurrent(), 0);
        // With several subtasks, progress counts whole subtasks, here 0 of 2.
        QCOMPARE(composite.progressTotal(), 2);

        // Created only now, so the records sent while starting aren't counted and the status
        // change must yield exactly one.
        QSignalSpy steps(&composite, &Task::stepProgress);
        tasks[0]->setStatus(QStringLiteral("Hashing"));
        // Unlike with a single subtask, one subtask's status doesn't replace the summary; it
        // travels only in its step record.
        QCOMPARE(composite.statusText(), QStringLiteral("Executing 2 task(s) (0 out of 2 are done)"));
        QCOMPARE(steps.count(), 1);
        QCOMPARE(steps.first().first().value<TaskStepProgress>().status, QStringLiteral("Hashing"));

        tasks[0]->succeed();
        // Checked without turning the event loop: the counts are updated inside succeed() itself.
        // One subtask is left running and one of two is done.
        QCOMPARE(composite.statusText(), QStringLiteral("Executing 1 task(s) (1 out of 2 are done)"));
        QCOMPARE(composite.progressCurrent(), 1);
        QCOMPARE(composite.progressTotal(), 2);
    }

    void forwardsRecordsOfGrandchildren()
    {
        ConcurrentTask outer(QStringLiteral("outer"));
        // A composite is itself a task and can be queued in another one. The inner one has to pass
        // on records that aren't its own for the outer spy to see them.
        auto inner = makeShared<ConcurrentTask>(QStringLiteral("inner"));
        auto grandchild = makeShared<StepTask>();
        inner->queueSubtask(grandchild);
        outer.queueSubtask(inner);
        QSignalSpy steps(&outer, &Task::stepProgress);
        outer.start();
        QTRY_COMPARE(grandchild->starts, 1);
        grandchild->setStatus(QStringLiteral("deep"));
        // Other records may have been sent before, so any match will do. Comparing the uuid proves
        // that the record still names the grandchild and not the inner composite.
        const bool forwarded = std::any_of(steps.cbegin(), steps.cend(), [&](const QList<QVariant> &args) {
            const auto record = args.first().value<TaskStepProgress>();
            return record.uuid == grandchild->uuid() && record.status == QLatin1String("deep");
        });
        QVERIFY(forwarded);
    }

    // No subtask running yet: the abort itself ends the run, and the scheduling steps still
    // queued must not end it again.
    void abortWithNothingRunningEndsOnceAsAborted()
    {
        ConcurrentTask composite;
        const auto tasks = makeSubtasks({QStringLiteral("ok"), QStringLiteral("ok")});
        queueAll(composite, tasks);
        TaskEndRecorder recorder(&composite);
        composite.start();
        QVERIFY(composite.abort());
        // Compared before the event loop turns, so the end has to be signalled inside abort().
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("aborted")));
        QCOMPARE(composite.runState(), Task::RunState::Aborted);
        // An aborted composite has a reason as well, though it signals "aborted" and not "failed".
        QCOMPARE(composite.failReason(), QStringLiteral("Aborted"));

        drainEvents();
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("aborted")));
        QCOMPARE(composite.runState(), Task::RunState::Aborted);
        for (const auto &task : tasks)
            QCOMPARE(task->starts, 0);
    }

    void abortBeforeStartEndsNothing()
    {
        ConcurrentTask composite;
        composite.queueSubtask(makeShared<StepTask>(QStringLiteral("ok")));
        TaskEndRecorder recorder(&composite);
        // Aborting an idle composite is accepted but changes nothing: no end signal, and the state
        // stays idle.
        QVERIFY(composite.abort());
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(composite.runState(), Task::RunState::Idle);
    }

    void abortAsksEveryRunningSubtask_data()
    {
        QTest::addColumn<bool>("firstAccepts");
        QTest::addColumn<bool>("secondAccepts");
        QTest::newRow("both accept") << true << true;
        QTest::newRow("first refuses") << false << true;
        QTest::newRow("second refuses") << true << false;
    }

    void abortAsksEveryRunningSubtask()
    {
        QFETCH(bool, firstAccepts);
        QFETCH(bool, secondAccepts);

        ConcurrentTask composite;
        const auto tasks = makeSubtasks({QString(), QString(), QString()});
        tasks[0]->acceptsAbort = firstAccepts;
        tasks[1]->acceptsAbort = secondAccepts;
        composite.queueSubtask(tasks[0]);
        composite.queueSubtask(tasks[1]);
        // The third subtask isn't queued yet; it joins after the first two have started.
        TaskEndRecorder recorder(&composite);
        composite.start();
        QTRY_COMPARE(tasks[1]->starts, 1);
        composite.queueSubtask(tasks[2]); // the abort empties the queue

        const bool all = firstAccepts && secondAccepts;
        // True only when both running subtasks accept.
        QCOMPARE(composite.abort(), all);
        // Each one is asked exactly once, so a refusal by the first must not keep the second from
        // being asked.
        QCOMPARE(tasks[0]->abortRequests, 1);
        QCOMPARE(tasks[1]->abortRequests, 1);
        drainEvents();
        QCOMPARE(tasks[2]->starts, 0);
        if (all) {
            // The subtasks' own aborts are not counted as failures that end it again.
            QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("aborted")));
            QCOMPARE(composite.runState(), Task::RunState::Aborted);
        } else {
            // After a refusal the composite ends as failed at once, while the subtask that refused
            // is still running.
            QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("failed")));
            QCOMPARE(composite.failReason(), QStringLiteral("Failed to abort all running tasks."));
        }
    }

    // The abort lands after a subtask was launched but before its queued start ran: that
    // subtask never starts, and a rerun after clear() is not left waiting for it.
    void abortBetweenLaunchAndStartThenRerun()
    {
        // With a limit of 1, a launched subtask that still counted as running after the abort
        // would hold the only slot, and the rerun could never start its own subtask.
        ConcurrentTask composite(QString(), 1);
        auto launched = makeShared<StepTask>();
        composite.queueSubtask(launched);
        TaskEndRecorder recorder(&composite);
        composite.start();
        // Delivers only the events posted to the composite. The subtask's queued start stays
        // pending, which opens the gap that the abort has to hit; drainEvents() would run both.
        QCoreApplication::sendPostedEvents(&composite); // the scheduling step launches it
        QVERIFY(composite.abort());
        drainEvents();
        QCOMPARE(launched->starts, 0);
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("aborted")));

        composite.clear();
        // The recorder isn't part of the composite and keeps the first run's events, which would
        // otherwise show up in the comparison below.
        recorder.events.clear();
        auto again = makeShared<StepTask>(QStringLiteral("ok"));
        composite.queueSubtask(again);
        composite.start();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
    }

    void rerunsAfterClear()
    {
        ConcurrentTask composite;
        composite.queueSubtask(makeShared<StepTask>(QStringLiteral("fail:A")));
        TaskEndRecorder recorder(&composite);
        composite.start();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(composite.failReason(), QStringLiteral("A"));

        // Drops the progress and the failure of the first run; the old "A" must not make the
        // second run fail.
        composite.clear();
        QCOMPARE(composite.progressCurrent(), 0);
        recorder.events.clear();
        auto again = makeShared<StepTask>(QStringLiteral("ok"));
        composite.queueSubtask(again);
        composite.start();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
        QCOMPARE(again->starts, 1);
    }
};

QTEST_GUILESS_MAIN(ConcurrentTaskTest)
#include "ConcurrentTaskTest.moc"
