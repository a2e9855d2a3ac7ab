/*
 * Checks that a sequence runs its subtasks one after another, stops at the first that doesn't
 * succeed, and shows its position. Sequences are filled, started and recorded like any other
 * composite, with subtasks that follow a plan or wait for the test. Draining the event loop before
 * a check gives a wrongly queued start the chance to show.
 */
#include "core/tasks/SequentialTask.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/core/tasks/StepTask.h"

#include <QHash>
#include <QLoggingCategory>
#include <QTest>

class SequentialTaskTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("launcher.task.debug=false")); }

    void stopsAtTheFirstFailure()
    {
        SequentialTask sequence;
        const auto tasks =
            makeSubtasks({QStringLiteral("ok"), QStringLiteral("fail:X"), QStringLiteral("ok")});
        queueAll(sequence, tasks);
        // Later records overwrite earlier ones for the same subtask, so each entry ends up as the
        // last state reported.
        QHash<QUuid, TaskStepState> finalStates;
        connect(&sequence, &Task::stepProgress, this,
                [&](const TaskStepProgress &record) { finalStates.insert(record.uuid, record.state); });
        TaskEndRecorder recorder(&sequence);
        sequence.start();
        QTRY_VERIFY(recorder.ended());
        drainEvents();
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("failed")));
        QCOMPARE(sequence.failReason(), QStringLiteral("X"));
        QCOMPARE(tasks[2]->starts, 0);
        QCOMPARE(finalStates.value(tasks[0]->uuid()), TaskStepState::Succeeded);
        QCOMPARE(finalStates.value(tasks[1]->uuid()), TaskStepState::Failed);
        // A subtask that never started must not have sent a record at all, not even one in a
        // waiting state.
        QVERIFY(!finalStates.contains(tasks[2]->uuid()));
    }

    void failsWithAbortedOfAnAbortedSubtask()
    {
        SequentialTask sequence;
        const auto tasks = makeSubtasks({QStringLiteral("abort"), QStringLiteral("ok")});
        queueAll(sequence, tasks);
        TaskEndRecorder recorder(&sequence);
        sequence.start();
        QTRY_VERIFY(recorder.ended());
        drainEvents();
        // The sequence ends as failed, not aborted: only its subtask was aborted, and that stops
        // the rest like any failure.
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("failed")));
        QCOMPARE(sequence.failReason(), QStringLiteral("Aborted"));
        QCOMPARE(tasks[1]->starts, 0);
    }

    void showsThePosition()
    {
        SequentialTask sequence;
        const auto tasks = makeSubtasks({QString(), QString(), QString()});
        queueAll(sequence, tasks);
        TaskEndRecorder recorder(&sequence);
        sequence.start();
        QTRY_COMPARE(tasks[0]->starts, 1);
        // A second subtask started too early would show up here.
        drainEvents();
        QCOMPARE(tasks[1]->starts, 0);
        // The text counts from 1, while progress counts finished subtasks: "task 1 out of 3" goes
        // with 0 of 3, "task 2" with 1.
        QCOMPARE(sequence.statusText(), QStringLiteral("Executing task 1 out of 3"));
        QCOMPARE(sequence.progressCurrent(), 0);
        QCOMPARE(sequence.progressTotal(), 3);

        tasks[0]->succeed();
        QTRY_COMPARE(tasks[1]->starts, 1);
        QCOMPARE(sequence.statusText(), QStringLiteral("Executing task 2 out of 3"));
        QCOMPARE(sequence.progressCurrent(), 1);

        tasks[1]->succeed();
        QTRY_COMPARE(tasks[2]->starts, 1);
        tasks[2]->succeed();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
    }
};

QTEST_GUILESS_MAIN(SequentialTaskTest)
#include "SequentialTaskTest.moc"
