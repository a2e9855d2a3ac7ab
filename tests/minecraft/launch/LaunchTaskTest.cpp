/*
 * Checks the launch task with scripted steps in place of real ones. A Fixture holds a temporary
 * instance, its task and a journal; each FakeStep writes its start, proceed and finalize into that
 * journal and ends, pauses or keeps running as its Outcome says. The steps signal directly, so
 * start(), proceed() and abort() have done their work when they return, and tests compare the
 * journal, the recorded end events and the log rows right after. Only the tests that drop a task
 * wait on the event loop.
 */
#include "minecraft/launch/LaunchTask.h"

#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/launch/TestInstance.h"

#include <QTest>
#include <QSignalSpy>

#include <memory>

namespace {

// A step that does what the test asks and writes what happens to it into a shared journal.
class FakeStep : public LaunchStep {
public:
    // Succeed and Fail end the step inside its start. WaitForProceed and RequestProgress pause the
    // task until proceed(). The last two leave the step running until finish() ends it, and only
    // RunUntilAborted can be aborted.
    enum class Outcome { Succeed, Fail, WaitForProceed, RequestProgress, RunUntilAborted, RunUnabortable };

    FakeStep(LaunchTask *parent, QString name, Outcome outcome, QStringList *journal)
        : LaunchStep(parent), m_name(std::move(name)), m_outcome(outcome), m_journal(journal)
    {
    }

    // Written to the launch log when the step starts.
    QList<std::pair<QString, MessageLevel>> output;

    void finish() { emitSucceeded(); }
    LaunchTask *parentTask() const { return m_parent; }
    void proceed() override
    {
        // The entry has to come before emitSucceeded(), which starts the next step at once; the
        // other way round the journal would show start b before proceed a.
        m_journal->append("proceed " + m_name);
        emitSucceeded();
    }
    void finalize() override { m_journal->append("finalize " + m_name); }

protected:
    void executeTask() override
    {
        m_journal->append("start " + m_name);
        for (const auto &[line, level] : output)
            emit logLine(line, level);
        switch (m_outcome) {
        case Outcome::Succeed:
            emitSucceeded();
            break;
        case Outcome::Fail:
            emitFailed("failure of " + m_name);
            break;
        case Outcome::WaitForProceed:
            emit readyForLaunch();
            break;
        case Outcome::RequestProgress:
            emit progressReportingRequest();
            break;
        case Outcome::RunUntilAborted:
            // The step becomes abortable only once it runs, and the task's canAbort() follows it
            // while the step is the current one.
            setAbortable(true);
            break;
        case Outcome::RunUnabortable:
            break;
        }
    }

private:
    QString m_name;
    Outcome m_outcome;
    QStringList *m_journal; // not owned
};

using Outcome = FakeStep::Outcome;

QString levelName(int level)
{
    // The position in the list is the level's number, so the order has to match the enum; a number
    // outside the list is shown as it is.
    static const QStringList names{"Unknown", "StdOut", "StdErr", "Launcher", "Trace", "Debug",
                                   "Info",    "Message", "Warning", "Error", "Fatal"};
    return names.value(level, QString::number(level));
}

// "Level|text" for each row of the model.
QStringList rows(const LogModel &model)
{
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        lines.append(levelName(index.data(LogModel::LevelRole).toInt()) + '|' + index.data().toString());
    }
    return lines;
}

MessageLevel levelFromCode(QChar code)
{
    if (code == u'o')
        return MessageLevel::StdOut;
    if (code == u'e')
        return MessageLevel::StdErr;
    return MessageLevel::Launcher;
}

// The same instant as the timestamp in log4jEventStart, in milliseconds. Change both together,
// since the expected log time is made from this one.
const qint64 eventTime = 1700000000123;
const QString log4jEventStart = QStringLiteral(
    R"(<log4j:Event logger="net.minecraft.client.Minecraft" timestamp="1700000000123" level="INFO" thread="Render thread">)");

// Members are destroyed from the last to the first, so the task goes before the instance it was
// made for, and the folder goes last.
struct Fixture {
    Fixture()
    {
        // QVERIFY would only leave the constructor and let the test go on without an instance;
        // qFatal ends the whole run.
        if (!dir.isValid())
            qFatal("Cannot create a temporary folder");
        instance = std::make_unique<TestInstance>(dir.path());
        task = LaunchTask::makeForInstance(instance.get());
    }

    FakeStep *addStep(const QString &name, Outcome outcome)
    {
        // The Ptr takes the step over. The returned pointer lets the test steer the step and is
        // good only as long as someone holds that Ptr.
        auto *step = new FakeStep(task.get(), name, outcome, &journal);
        task->addStepAtEnd(LaunchStep::Ptr(step));
        return step;
    }

    QTemporaryDir dir;
    std::unique_ptr<TestInstance> instance;
    LaunchTask::Ptr task;
    QStringList journal;
};

} // namespace

class LaunchTaskTest : public QObject {
    Q_OBJECT

private slots:
    void runsStepsAndFinalizesInReverse_data()
    {
        // Outcomes travel as int, so QFETCH needs no metatype for the enum.
        QTest::addColumn<QList<int>>("outcomes");
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("reason");
        const int ok = int(Outcome::Succeed);
        const int fail = int(Outcome::Fail);
        QTest::newRow("no steps") << QList<int>{} << QStringList{} << "succeeded" << "";
        QTest::newRow("all succeed")
            << QList<int>{ok, ok, ok}
            << QStringList{"start 0", "start 1", "start 2", "finalize 2", "finalize 1", "finalize 0"} << "succeeded"
            << "";
        // The failing step is finalized too, but step 2 never started and so gets no entry at all.
        QTest::newRow("second fails") << QList<int>{ok, fail, ok}
                                      << QStringList{"start 0", "start 1", "finalize 1", "finalize 0"} << "failed"
                                      << "failure of 1";
        QTest::newRow("first fails") << QList<int>{fail, ok} << QStringList{"start 0", "finalize 0"} << "failed"
                                     << "failure of 0";
    }

    void runsStepsAndFinalizesInReverse()
    {
        QFETCH(QList<int>, outcomes);
        QFETCH(QStringList, journal);
        QFETCH(QString, end);
        QFETCH(QString, reason);
        Fixture f;
        for (int i = 0; i < outcomes.size(); ++i)
            f.addStep(QString::number(i), Outcome(outcomes.at(i)));
        QVERIFY(f.instance->isRunning());
        // The crash mark is set beforehand so that a successful launch has to clear it, not merely
        // leave it alone.
        f.instance->setCrashed(true);
        TaskEndRecorder recorder(f.task.get());

        f.task->start();

        QCOMPARE(f.journal, journal);
        QCOMPARE(recorder.events, (QStringList{end, "finished"}));
        QCOMPARE(f.task->failReason(), reason);
        QVERIFY(!f.instance->isRunning());
        QCOMPARE(f.instance->isCrashed(), end == "failed");
        if (outcomes.isEmpty())
            QCOMPARE(f.task->state(), LaunchTask::State::Finished);
    }

    // The console is all the user sees of a launch: a failed one says why there, once.
    void failureReasonEndsTheLog_data()
    {
        QTest::addColumn<QStringList>("stepLines");
        QTest::addColumn<bool>("censorStepName");
        QTest::addColumn<bool>("aborted");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("step wrote nothing")
            << QStringList{} << false << false << QStringList{"Launcher|header", "Error|failure of b"};
        QTest::newRow("step wrote other lines")
            << QStringList{"downloading"} << false << false
            << QStringList{"Launcher|header", "Launcher|downloading", "Error|failure of b"};
        // The reason is recognised in spite of the two line breaks after it, so it is not logged a
        // second time.
        QTest::newRow("step wrote its reason")
            << QStringList{"failure of b\n\n"} << false << false
            << QStringList{"Launcher|header", "Launcher|failure of b\n\n"};
        // The filter replaces the letter b. The reason is added by the task, not written by the
        // step, and has to pass the filter too; header has no b and stays as it is.
        QTest::newRow("session value in the reason")
            << QStringList{} << true << false << QStringList{"Launcher|header", "Error|failure of <PLAYER>"};
        QTest::newRow("aborted by the user") << QStringList{} << false << true << QStringList{"Launcher|header"};
    }

    void failureReasonEndsTheLog()
    {
        QFETCH(QStringList, stepLines);
        QFETCH(bool, censorStepName);
        QFETCH(bool, aborted);
        QFETCH(QStringList, log);
        Fixture f;
        if (censorStepName)
            f.task->setCensorFilter({{"b", "<PLAYER>"}});
        FakeStep *header = f.addStep("a", Outcome::Succeed);
        header->output = {{"header", MessageLevel::Launcher}};
        FakeStep *failing = f.addStep("b", aborted ? Outcome::RunUntilAborted : Outcome::Fail);
        for (const QString &line : stepLines)
            failing->output.append({line, MessageLevel::Launcher});
        TaskEndRecorder recorder(f.task.get());
        f.task->start();
        if (aborted)
            QVERIFY(f.task->abort());
        // An abort in the middle of a step ends with the same events as a failure. Here the log
        // tells the two apart, as no reason is written for an abort.
        QCOMPARE(recorder.events, (QStringList{"failed", "finished"}));
        QCOMPARE(rows(*f.task->ensureLogModel()), log);
    }

    void stepsAddedAtFrontRunFirst()
    {
        Fixture f;
        f.addStep("end", Outcome::Succeed);
        // Built by hand because addStep() only appends.
        f.task->addStepAtFront(LaunchStep::Ptr(new FakeStep(f.task.get(), "front", Outcome::Succeed, &f.journal)));
        f.task->start();
        QCOMPARE(f.journal.mid(0, 2), (QStringList{"start front", "start end"}));
    }

    void waitsUntilProceed_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::newRow("ready for launch") << int(Outcome::WaitForProceed);
        QTest::newRow("progress requested") << int(Outcome::RequestProgress);
    }

    void waitsUntilProceed()
    {
        QFETCH(int, outcome);
        Fixture f;
        FakeStep *waiting = f.addStep("a", Outcome(outcome));
        f.addStep("b", Outcome::Succeed);
        QSignalSpy ready(f.task.get(), &LaunchTask::readyForLaunch);
        QSignalSpy progress(f.task.get(), &LaunchTask::requestProgress);
        TaskEndRecorder recorder(f.task.get());

        f.task->start();
        QCOMPARE(f.task->state(), LaunchTask::State::Waiting);
        // Step b must not have started: the pause holds back the rest of the launch.
        QCOMPARE(f.journal, QStringList{"start a"});
        if (Outcome(outcome) == Outcome::WaitForProceed) {
            QCOMPARE(ready.size(), 1);
        } else {
            QCOMPARE(progress.size(), 1);
            // The signal has to carry the very step that asked for progress.
            QCOMPARE(progress.first().first().value<Task *>(), waiting);
        }

        f.task->proceed();
        QCOMPARE(f.journal, (QStringList{"start a", "proceed a", "start b", "finalize b", "finalize a"}));
        QCOMPARE(recorder.events, (QStringList{"succeeded", "finished"}));
    }

    void proceedWhileRunningDoesNothing()
    {
        Fixture f;
        FakeStep *step = f.addStep("a", Outcome::RunUnabortable);
        f.task->start();
        QCOMPARE(f.task->state(), LaunchTask::State::Running);
        // A call passed on to the step would write proceed a and end it, so the unchanged journal
        // shows that the task ignored it.
        f.task->proceed();
        QCOMPARE(f.journal, QStringList{"start a"});
        step->finish();
        QVERIFY(f.task->wasSuccessful());
    }

    void abortBeforeStartEndsWithoutRunningSteps()
    {
        Fixture f;
        f.addStep("a", Outcome::Succeed);
        QVERIFY(f.task->canAbort());
        TaskEndRecorder recorder(f.task.get());

        QVERIFY(f.task->abort());
        QCOMPARE(f.task->state(), LaunchTask::State::Aborted);
        QVERIFY(!f.task->canAbort());
        QVERIFY(!f.instance->isRunning());

        // An aborted task can't be started again: start() runs no step and adds no second end to
        // the recorded events.
        f.task->start();
        QCOMPARE(f.journal, QStringList{});
        QCOMPARE(recorder.events, (QStringList{"aborted", "finished"}));
    }

    void abortGoesThroughCurrentStep_data()
    {
        QTest::addColumn<bool>("abortable");
        QTest::newRow("step aborts") << true;
        QTest::newRow("step refuses") << false;
    }

    void abortGoesThroughCurrentStep()
    {
        QFETCH(bool, abortable);
        Fixture f;
        f.addStep("a", Outcome::Succeed);
        FakeStep *running = f.addStep("b", abortable ? Outcome::RunUntilAborted : Outcome::RunUnabortable);
        f.addStep("c", Outcome::Succeed);
        TaskEndRecorder recorder(f.task.get());
        f.task->start();

        QCOMPARE(f.task->canAbort(), abortable);
        QCOMPARE(f.task->abort(), abortable);
        if (!abortable) {
            QCOMPARE(f.task->state(), LaunchTask::State::Running);
            QVERIFY(f.task->isRunning());
            // After the refused abort the launch goes on as if nothing had been asked: finishing b
            // lets c run, and the task succeeds.
            running->finish();
            QCOMPARE(recorder.events, (QStringList{"succeeded", "finished"}));
            return;
        }
        // The state says Aborted while the end is signalled as a failure. Step c never starts, and
        // the instance counts as crashed.
        QCOMPARE(f.task->state(), LaunchTask::State::Aborted);
        QVERIFY(!f.task->canAbort());
        QCOMPARE(f.journal, (QStringList{"start a", "start b", "finalize b", "finalize a"}));
        QCOMPARE(recorder.events, (QStringList{"failed", "finished"}));
        QVERIFY(!f.instance->isRunning());
        QVERIFY(f.instance->isCrashed());
    }

    // A task dropped before it ended must not leave its instance marked running for the rest of
    // the session, unless a newer launch of the instance holds that mark.
    void droppedTaskLetsGoOfTheInstance_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("never started") << false;
        QTest::newRow("replaced by a newer launch") << true;
    }

    void droppedTaskLetsGoOfTheInstance()
    {
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        TestInstance instance(dir.path());
        LaunchTask::Ptr task = LaunchTask::makeForInstance(&instance);
        // The instance now holds the task too, so the reset below does not destroy it; the second
        // keepLaunchTask() gives up that last hold.
        instance.keepLaunchTask(task);
        const QPointer<LaunchTask> dropped = task.get();
        TaskEndRecorder recorder(task.get());
        task.reset();
        // The newer task is made while the old one still lives, so the end of the old one must not
        // take away the newer one's running mark.
        LaunchTask::Ptr newer = replaced ? LaunchTask::makeForInstance(&instance) : nullptr;
        instance.keepLaunchTask(newer);

        // The deletion may wait for the event loop, so the check keeps the loop running until the
        // pointer is null or the time is up.
        QTRY_VERIFY(dropped.isNull());
        QCOMPARE(instance.isRunning(), replaced);
        // It never started: it never ends either.
        QVERIFY(recorder.events.isEmpty());
        if (newer) {
            QVERIFY(newer->abort());
            QVERIFY(!instance.isRunning());
        }
    }

    // The step outlives its task here; it must be stopped and cut off, never left holding a
    // dangling task. Whoever waits for the launch hears it end, aborted, once.
    void droppedTaskStopsItsRunningStep_data()
    {
        QTest::addColumn<bool>("abortable");
        QTest::newRow("step aborts") << true;
        QTest::newRow("step refuses") << false;
    }

    void droppedTaskStopsItsRunningStep()
    {
        QFETCH(bool, abortable);
        Fixture f;
        auto *step = new FakeStep(f.task.get(), "a", abortable ? Outcome::RunUntilAborted : Outcome::RunUnabortable,
                                  &f.journal);
        // This second hold keeps the step alive after the task, so the checks on step below do not
        // use a deleted object.
        const LaunchStep::Ptr held(step);
        f.task->addStepAtEnd(held);
        f.addStep("b", Outcome::Succeed);
        f.task->start();
        const QPointer<LaunchTask> dropped = f.task.get();
        TaskEndRecorder recorder(f.task.get());
        // Starts as true so that a finished signal that never comes fails the check. The lambda
        // reads the mark at the moment of the signal, because the instance has to be free by the
        // time listeners hear the end.
        bool runningAtTheEnd = true;
        connect(f.task.get(), &Task::finished, this, [&] { runningAtTheEnd = f.instance->isRunning(); });
        f.task.reset();

        QTRY_VERIFY(dropped.isNull());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
        QCOMPARE(recorder.states.first(), Task::RunState::Aborted);
        QVERIFY(!runningAtTheEnd);
        // A step that refuses keeps running on its own, but its parent is null in both cases, so
        // it can't reach the deleted task.
        QCOMPARE(step->runState(), abortable ? Task::RunState::Aborted : Task::RunState::Running);
        QCOMPARE(step->parentTask(), nullptr);
        QVERIFY(!f.instance->isRunning());
        if (!abortable) {
            emit step->logLine("late output", MessageLevel::StdOut);
            step->finish();
            QVERIFY(step->wasSuccessful());
        }
        // Neither finalize a nor start b is there: a dropped launch does not go on to later steps,
        // nor finalize the one it had.
        QCOMPARE(f.journal, QStringList{"start a"});
    }

    void logModelTakesInstanceLimits()
    {
        QTemporaryDir dir;
        TestInstance instance(dir.path());
        // The console limits of an instance are the global ones, written through it.
        instance.settingsObject()->setValue(QStringLiteral("ConsoleMaxLines"), 3);
        instance.settingsObject()->setValue(QStringLiteral("ConsoleOverflowStop"), true);
        const LaunchTask::Ptr task = LaunchTask::makeForInstance(&instance);

        const auto model = task->ensureLogModel();
        // A second call has to give the same model, or a later reader would miss the rows logged
        // so far.
        QCOMPARE(task->ensureLogModel(), model);
        QCOMPARE(model->lineLimit(), 3);
        for (const QString line : {"a", "b", "c", "d"})
            task->onLogLine(line);
        const QStringList held = rows(*model);
        // With a limit of 3 the four lines do not all fit: the row count stays at 3, and the last
        // row is the notice in place of a line.
        QCOMPARE(held.size(), 3);
        QVERIFY2(held.last().startsWith(
                     "Fatal|Stopped watching the game log because the log length surpassed 3 lines or "),
                 qPrintable(held.last()));
    }

    void logModelFallsBackOnNonsenseLimit()
    {
        QTemporaryDir dir;
        TestInstance instance(dir.path());
        instance.settingsObject()->setValue(QStringLiteral("ConsoleMaxLines"), QStringLiteral("lots"));
        const LaunchTask::Ptr task = LaunchTask::makeForInstance(&instance);
        // Has to stand before the call that warns. Qt Test also fails the test if the message
        // never comes, so this checks the warning itself.
        QTest::ignoreMessage(QtWarningMsg, "ConsoleMaxLines has nonsensical value, defaulting to 100000");
        QCOMPARE(task->ensureLogModel()->lineLimit(), 100000);
    }

    void turnsOutputIntoLogLines_data()
    {
        // Fed lines start with their channel: o standard output, e standard error, l launcher.
        QTest::addColumn<QStringList>("fed");
        QTest::addColumn<QStringList>("logged"); // "{time}" is the event's local time
        const QString message = "<log4j:Message><![CDATA[Setting user: Player]]></log4j:Message>";
        const QString formatted = "Info|[{time}] [Render thread/INFO] [net.minecraft.client.Minecraft]: Setting user: Player";

        // The channel decides: text that would open an event on standard output is logged as it
        // stands, with nothing held back.
        QTest::newRow("launcher text is never parsed")
            << QStringList{"l" + log4jEventStart} << QStringList{"Launcher|" + log4jEventStart};
        QTest::newRow("game layout line") << QStringList{"o[12:00:01] [main/WARN]: hi"}
                                          << QStringList{"Warning|[12:00:01] [main/WARN]: hi"};
        QTest::newRow("level prefix") << QStringList{"o!![WARNING]!careful"} << QStringList{"Warning|careful"};
        // The prefix is cut off although its name is unknown, and the exception in the text then
        // makes the line an Error.
        QTest::newRow("unknown prefix name guesses from the line")
            << QStringList{"o!![LOUD]!java.io.IOException: x"} << QStringList{"Error|java.io.IOException: x"};
        // The second line names no level of its own, so it takes that of the line before it.
        QTest::newRow("continuation keeps the level")
            << QStringList{"ojava.io.IOException: x", "o\tat a.b(C.java:1)"}
            << QStringList{"Error|java.io.IOException: x", "Error|\tat a.b(C.java:1)"};
        // Nothing is logged until the closing line; then the event comes out as one row.
        QTest::newRow("event over three lines") << QStringList{"e" + log4jEventStart, "e" + message, "e</log4j:Event>"}
                                                << QStringList{formatted};
        // The event opened on standard output waits while a line on standard error goes through,
        // so that line comes first in the log.
        QTest::newRow("channels are parsed apart")
            << QStringList{"o" + log4jEventStart, "ejava.lang.IllegalStateException: boom", "o" + message, "o</log4j:Event>"}
            << QStringList{"Error|java.lang.IllegalStateException: boom", formatted};
        // Percent signs like these are also the place markers of QString::arg(), and have to come
        // out unchanged. The event names no thread, so the part before the slash is empty.
        QTest::newRow("message keeps percent signs")
            << QStringList{R"(o<log4j:Event logger="a" timestamp="1700000000123" level="warn"><log4j:Message>%1 and %2</log4j:Message></log4j:Event>)"}
            << QStringList{"Warning|[{time}] [/warn] [a]: %1 and %2"};
        // Without a logger the event gives two rows, the error and the raw line. The last line
        // shows that parsing starts afresh: it is not taken for part of an event.
        QTest::newRow("parse error, then the raw line, then parsing goes on")
            << QStringList{R"(o<log4j:Event timestamp="1"><log4j:Message>m</log4j:Message></log4j:Event>)", "onext"}
            << QStringList{"Error|[Log4j Parse Error] Failed to parse log4j log event: log4j:Event Missing required attribute: logger",
                           R"(StdOut|<log4j:Event timestamp="1"><log4j:Message>m</log4j:Message></log4j:Event>)",
                           "Unknown|next"};
        // A bare ampersand is not allowed in XML, so the lines held back are logged one by one.
        // Each gets its own level: only the middle one names an exception and becomes an Error.
        QTest::newRow("event that is not well-formed comes out line by line")
            << QStringList{"o" + log4jEventStart, "o<log4j:Message>java.io.IOException: a & b</log4j:Message>",
                           "o</log4j:Event>"}
            << QStringList{"Unknown|" + log4jEventStart, "Error|<log4j:Message>java.io.IOException: a & b</log4j:Message>",
                           "Unknown|</log4j:Event>"};
    }

    void turnsOutputIntoLogLines()
    {
        QFETCH(QStringList, fed);
        QFETCH(QStringList, logged);
        Fixture f;
        for (const QString &line : fed)
            f.task->onLogLine(line.mid(1), levelFromCode(line.at(0)));
        // Local time, as in the log, so the test holds in whatever time zone it runs.
        const QString time = QDateTime::fromMSecsSinceEpoch(eventTime).toString("HH:mm:ss");
        logged.replaceInStrings("{time}", time);
        QCOMPARE(rows(*f.task->ensureLogModel()), logged);
    }

    void censorsSessionValues()
    {
        Fixture f;
        const QString token = "eyJ-access-token";
        const QString profile = "0123456789abcdef";
        const QString session = "token:" + token + ":" + profile;
        // The session value contains the other two. As the first row below shows, its parts are
        // replaced one by one, and the mark for the whole session does not appear.
        f.task->setCensorFilter({{session, "<SESSION ID>"}, {token, "<ACCESS TOKEN>"}, {profile, "<PROFILE ID>"}, {"", "<EMPTY>"}});

        f.task->onLogLine("session " + session);
        f.task->onLogLine("plain " + token, MessageLevel::StdOut);
        // The value sits inside an event here, so it has to be censored in the formatted row and
        // not just in plain lines.
        f.task->onLogLine(R"(<log4j:Event logger="a" timestamp="1700000000123" level="INFO"><log4j:Message>uuid )" +
                              profile + "</log4j:Message></log4j:Event>",
                          MessageLevel::StdErr);

        const QStringList held = rows(*f.task->ensureLogModel());
        QCOMPARE(held.size(), 3);
        QCOMPARE(held.at(0), "Launcher|session token:<ACCESS TOKEN>:<PROFILE ID>");
        QCOMPARE(held.at(1), "Unknown|plain <ACCESS TOKEN>");
        QVERIFY2(held.at(2).endsWith("[a]: uuid <PROFILE ID>"), qPrintable(held.at(2)));
        QCOMPARE(f.task->censorPrivateInfo("java -Dtoken=" + token), "java -Dtoken=<ACCESS TOKEN>");
    }

    void stepOutputReachesLogAndUnfinishedEventIsShownAtEnd()
    {
        Fixture f;
        FakeStep *step = f.addStep("a", Outcome::Succeed);
        // The event is opened but never closed, so its two lines are held back until the task
        // ends; then they come out raw, after the launcher line.
        step->output = {{"Starting the game", MessageLevel::Launcher},
                        {log4jEventStart, MessageLevel::StdOut},
                        {"<log4j:Message>half written", MessageLevel::StdOut}};
        f.task->start();
        QCOMPARE(rows(*f.task->ensureLogModel()),
                 (QStringList{"Launcher|Starting the game", "Unknown|" + log4jEventStart, "Unknown|<log4j:Message>half written"}));
    }
};

// Runs with a QCoreApplication, so the waiting checks have an event loop but no display is needed.
QTEST_GUILESS_MAIN(LaunchTaskTest)
#include "LaunchTaskTest.moc"
