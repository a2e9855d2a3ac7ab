/*
 * Runs four launch steps one at a time against a bare LaunchTask, with fakes in place of the slow
 * or outside parts. A test builds its step on the stack, attaches a StepLog or TaskEndRecorder
 * before calling start(), then drives the fake by hand or waits for a real shell command, and
 * compares the recorded end, the fail reason and the log lines. The instance, its folder and the
 * launch are made afresh by init() and are the only state that the slots share. The listeners have
 * to be attached first, because some steps end inside start() itself.
 */
#include "minecraft/launch/LaunchTask.h"
#include "minecraft/launch/steps/process/LaunchCommand.h"
#include "minecraft/launch/steps/server/LookupServerAddress.h"
#include "minecraft/launch/steps/files/ScanModFolders.h"
#include "minecraft/launch/steps/checks/TaskStepWrapper.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/launch/TestInstance.h"
#include "tests/minecraft/launch/steps/StepLog.h"

#include <QTemporaryDir>
#include <QTest>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QSignalSpy>

#include <memory>
#include <utility>

namespace {

// A task that runs until the test ends it.
class HeldTask : public Task {
public:
    // Lets the "aborted" row end this task through the step that wraps it.
    HeldTask() { setAbortable(true); }
    int starts = 0;
    void succeed() { emitSucceeded(); }
    void fail(const QString &reason) { emitFailed(reason); }

protected:
    void executeTask() override
    {
        // Returning without emitting an end keeps the task running until succeed(), fail() or an
        // abort. The counter shows whether the step started the task too early or more than once,
        // and the status text gives the step something to pass on.
        ++starts;
        setStatus(QStringLiteral("Downloading libraries"));
    }
};

// An SRV resolver answered by the test.
class FakeResolver : public SrvResolver {
public:
    // Only notes the name and returns, so a lookup stays open until the test calls answer().
    void lookup(const QString &name) override { names.append(name); }
    void abort() override { ++aborts; }
    void answer(const Answer &answer) { emit finished(answer); }

    QStringList names;
    int aborts = 0;
};

// An instance whose launch environment names the instance, as the real one does.
class CommandInstance : public TestInstance {
public:
    using TestInstance::TestInstance;
    QProcessEnvironment launchEnvironment() override
    {
        // A default-constructed environment is empty, so INST_NAME is the only variable in it and
        // nothing comes from the test process. The name is read at the time of the call, so a test
        // has to change it before the step asks.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("INST_NAME"), name);
        return environment;
    }

    QString name = QStringLiteral("My World");
};

} // namespace

// A mod folder model as the scan sees it: it re-reads when asked; while it reads already, it
// reads once more after that reading.
class FakeModModel : public QObject {
    Q_OBJECT

public:
    bool reading = false; // a reading runs already when the scan asks
    bool readAgain = false;
    int updates = 0;

    // Returns true if a reading starts now and false if one is merely queued behind the running
    // one. Several calls during one reading still queue a single further reading, since readAgain
    // is only a flag.
    bool update()
    {
        ++updates;
        if (reading) {
            readAgain = true;
            return false;
        }
        reading = true;
        return true;
    }
    void finishReading()
    {
        // Takes the queued request and clears it in one go. With reading and readAgain both true,
        // the first call leaves reading true and the second makes it false. The state changes
        // before the signal, so a listener already sees whether another reading is under way.
        reading = std::exchange(readAgain, false);
        emit updateFinished();
    }

signals:
    void updateFinished();
};

// The launch steps that wrap tasks, run the user's commands, look up the join server and
// re-read the mod folders.
class LaunchFlowStepsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CommandInstance> m_instance;
    LaunchTask::Ptr m_launch;

private slots:
    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // files or the instance name of another.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
        m_instance = std::make_unique<CommandInstance>(m_dir->path());
        m_launch = LaunchTask::makeForInstance(m_instance.get());
    }

    void cleanup()
    {
        // The launch was made from a bare pointer to the instance, and the instance lives in the
        // folder, so they are released in the reverse order of their making.
        m_launch.reset();
        m_instance.reset();
        m_dir.reset();
    }

    void taskStepWrapperStartsTheTaskOnProceed_data()
    {
        QTest::addColumn<QString>("ending"); // "succeed", "fail" or "abort"
        // An empty failure stands for success, so this one column decides the expected end, the
        // reason and the log.
        QTest::addColumn<QString>("failure");
        QTest::newRow("succeeds") << "succeed" << QString();
        QTest::newRow("fails") << "fail" << "Instance update failed because: no network\n\n";
        // Aborting the wrapped task counts as a failure of the step, with "Aborted" as the reason,
        // and not as an abort of the step.
        QTest::newRow("aborted") << "abort" << "Instance update failed because: Aborted\n\n";
    }

    void taskStepWrapperStartsTheTaskOnProceed()
    {
        QFETCH(QString, ending);
        QFETCH(QString, failure);
        auto task = makeShared<HeldTask>();
        TaskStepWrapper step(m_launch.get(), task);
        StepLog log(&step);
        TaskEndRecorder end(&step);
        QSignalSpy progressRequests(&step, &LaunchStep::progressReportingRequest);

        step.start();
        // start() only asks for progress reporting and leaves the task alone; the task begins with
        // proceed(). The two counts of starts, 0 and then 1, pin that order.
        QCOMPARE(progressRequests.size(), 1);
        QCOMPARE(task->starts, 0);
        step.proceed();
        QCOMPARE(task->starts, 1);
        QCOMPARE(step.statusText(), QStringLiteral("Downloading libraries"));

        if (ending == "succeed")
            task->succeed();
        else if (ending == "fail")
            task->fail("no network");
        else
            QVERIFY(step.abort());

        QCOMPARE(end.events, TaskEndRecorder::endedWith(failure.isEmpty() ? "succeeded" : "failed"));
        QCOMPARE(step.failReason(), failure.isEmpty() ? QString("") : failure);
        // A failure is logged once, with the same text as the reason: "fail" gives the single line
        // "Fatal|Instance update failed because: no network" with its two line breaks. A success
        // logs nothing.
        QCOMPARE(log.lines, failure.isEmpty() ? QStringList() : QStringList{"Fatal|" + failure});
        QVERIFY(step.isAbortable()); // the task is released
    }

    void launchCommandRunsTheCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("failure"); // empty: succeeds
        QTest::addColumn<QString>("lastLine");
        const QString ran = QStringLiteral("Launcher|Pre-Launch command ran successfully.\n\n");
        const QString skipped = QStringLiteral("Launcher|Pre-Launch command is empty, skipping.");
        // The apostrophes keep "exit 0" together as the one word that sh takes after -c.
        QTest::newRow("exit 0") << "/bin/sh -c 'exit 0'" << QString() << ran;
        QTest::newRow("exit 3") << "/bin/sh -c 'exit 3'" << "Pre-Launch command failed with code 3.\n\n"
                                << "Fatal|Pre-Launch command failed with code 3.\n\n";
        QTest::newRow("only spaces") << "   " << QString() << skipped;
        // The text is not blank, but once the quotes are taken away no word is left to run, so it
        // counts as empty just like the row of spaces.
        QTest::newRow("empty quotes") << " '' \"\" " << QString() << skipped;
        // A program that cannot be started has no exit code of its own, and the reason then shows
        // code 0. The step fails all the same, so a 0 in the text does not mean success.
        QTest::newRow("no such program") << "/nonexistent/program" << "Pre-Launch command failed with code 0.\n\n"
                                         << "Fatal|Pre-Launch command failed with code 0.\n\n";
    }

    void launchCommandRunsTheCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, failure);
        QFETCH(QString, lastLine);
        LaunchCommand step(m_launch.get(), command, "Pre-Launch");
        StepLog log(&step);
        TaskEndRecorder end(&step);
        step.start();
        // The end of a process arrives through the event loop, which this macro keeps running
        // while it waits. The rows that are skipped pass through here as well.
        QTRY_VERIFY(end.ended());
        QCOMPARE(end.events, TaskEndRecorder::endedWith(failure.isEmpty() ? "succeeded" : "failed"));
        QCOMPARE(step.failReason(), failure.isEmpty() ? QString("") : failure);
        // Only the last line is compared, because the step may log other lines, such as the
        // command it runs, before the result.
        QCOMPARE(log.lines.last(), lastLine);
    }

    // An unquoted value is expanded and stays one argument. A pack picks its own name, so a
    // script in apostrophes gets the value only as data, from its environment.
    void launchCommandPassesInstanceValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("logged"); // the words run
        const QString script = QStringLiteral(R"(/bin/sh -c 'printf "%s" "$INST_NAME" > out.txt')");
        // The log shows the words after splitting, so the apostrophes are gone while $INST_NAME
        // inside them is still unexpanded.
        const QString scriptWords = QStringLiteral(R"(/bin/sh -c printf "%s" "$INST_NAME" > out.txt)");
        // Here sh becomes $0 and the expanded name $1, so the script prints "My World|1". Had the
        // blank split the value, $1 would be "My" and $# would be 2.
        QTest::newRow("value with a blank")
            << "My World" << R"(/bin/sh -c 'printf "%s|%s" "$1" "$#" > out.txt' sh $INST_NAME)" << "My World|1"
            << R"(/bin/sh -c printf "%s|%s" "$1" "$#" > out.txt sh My World)";
        // The shell expands "$INST_NAME" once and does not run what comes out of it, so the name
        // is printed as it stands. If the step put the name into the script text, touch would run
        // and leave a file.
        QTest::newRow("command substitution in apostrophes") << "$(touch pwned)" << script << "$(touch pwned)" << scriptWords;
        QTest::newRow("backticks in apostrophes") << "`touch pwned`" << script << "`touch pwned`" << scriptWords;
        // Put into the script as text, this name would turn the printf argument into "" followed
        // by touch pwned as a command of its own.
        QTest::newRow("name closing the script's quotes")
            << "\"; touch pwned; \"" << script << "\"; touch pwned; \"" << scriptWords;
    }

    void launchCommandPassesInstanceValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, command);
        QFETCH(QString, output);
        QFETCH(QString, logged);
        m_instance->name = name;
        LaunchCommand step(m_launch.get(), command, "Post-Launch");
        // The scripts write out.txt, and would write pwned, by relative path, so the command has
        // to run in the folder that is checked below.
        step.setWorkdir(m_dir->path());
        StepLog log(&step);
        TaskEndRecorder end(&step);
        step.start();
        QTRY_VERIFY(end.ended());
        QVERIFY2(step.wasSuccessful(), qPrintable(log.lines.join('\n')));
        QCOMPARE(QString::fromUtf8(TestFiles::read(m_dir->filePath("out.txt"))), output);
        QVERIFY(!QFileInfo::exists(m_dir->filePath("pwned")));
        QCOMPARE(log.lines.first(), "Launcher|Running Post-Launch command: " + logged);
    }

    void launchCommandAbortEndsTheCommand()
    {
        // The command sleeps far longer than the test may take, so an early end can only come from
        // the abort.
        LaunchCommand step(m_launch.get(), "/bin/sh -c 'sleep 30'", "Pre-Load");
        TaskEndRecorder end(&step);
        QElapsedTimer timer;
        timer.start();
        step.start();
        QVERIFY(step.isAbortable());
        QVERIFY(step.abort());
        QTRY_VERIFY(end.ended());
        // The abort shows up as a failed command, with the reason of a command that ended badly.
        QCOMPARE(end.events, TaskEndRecorder::endedWith("failed"));
        // The code at the end of the reason is left open, since it depends on how the process was
        // brought down.
        QVERIFY(step.failReason().startsWith("Pre-Load command failed with code"));
        // The timer began before start(), so time spent blocking inside start() or abort() counts
        // too, which the limit of QTRY_VERIFY would not notice.
        QVERIFY(timer.elapsed() < 10000);
    }

    void lookupServerAddressResolvesTheTarget_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<SrvResolver::Record>>("records");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("line");
        // A failed lookup does not fail the step: it falls back to the host that was asked for,
        // with port 25565. An error is logged as an ordinary launcher line, an empty answer as a
        // warning.
        QTest::newRow("lookup error") << "Server failure" << QList<SrvResolver::Record>() << "play.example.org" << 25565
                                      << "Launcher|Failed to resolve server address (this is NOT an error!) "
                                         "_minecraft._tcp.play.example.org: Server failure\n";
        QTest::newRow("no records") << QString() << QList<SrvResolver::Record>() << "play.example.org" << 25565
                                    << "Warning|Failed to resolve server address _minecraft._tcp.play.example.org: the "
                                       "DNS lookup succeeded, but no records were returned.\n";
        // The first record wins in the order given, so the target becomes mc1.example.net with
        // port 25600 and the second record is not used.
        QTest::newRow("first record")
            << QString() << QList<SrvResolver::Record>{{"mc1.example.net", 25600}, {"mc2.example.net", 25601}}
            << "mc1.example.net" << 25600
            << "Launcher|Resolved server address _minecraft._tcp.play.example.org to mc1.example.net with port 25600\n";
    }

    void lookupServerAddressResolvesTheTarget()
    {
        QFETCH(QString, error);
        QFETCH(QList<SrvResolver::Record>, records);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, line);
        auto *resolver = new FakeResolver;
        LookupServerAddress step(m_launch.get(), resolver);
        // Port 1234 is expected in none of the rows, so a step that left the target untouched
        // would be noticed even where the address stays the same.
        auto target = std::make_shared<MinecraftTarget>(MinecraftTarget{"play.example.org", 1234, {}});
        step.setHostToResolve("play.example.org");
        step.setResultTarget(target);
        StepLog log(&step);
        TaskEndRecorder end(&step);
        step.start();
        QCOMPARE(resolver->names, QStringList{"_minecraft._tcp.play.example.org"});
        // The answer is handled during this call, so the results can be compared at once without
        // waiting.
        resolver->answer({error, records});
        QCOMPARE(end.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(target->address, address);
        // QCOMPARE wants both sides of one type, and the port column is an int.
        QCOMPARE(int(target->port), port);
        QCOMPARE(log.lines, QStringList{line});
    }

    void lookupServerAddressIgnoresAnAnswerAfterAbort()
    {
        // The late answer below is sent through this pointer, so the resolver has to outlive the
        // abort.
        QPointer<FakeResolver> resolver = new FakeResolver;
        LookupServerAddress step(m_launch.get(), resolver);
        auto target = std::make_shared<MinecraftTarget>(MinecraftTarget{"play.example.org", 1234, {}});
        step.setHostToResolve("play.example.org");
        step.setResultTarget(target);
        TaskEndRecorder end(&step);
        step.start();
        QVERIFY(step.abort());
        QCOMPARE(resolver->aborts, 1);
        resolver->answer({QString(), {{"elsewhere.example.net", 1}}});
        // The step ends as aborted and the late answer adds no second end. The target keeps even
        // its port 1234, so the fallback to 25565 is not applied after an abort either.
        QCOMPARE(end.events, TaskEndRecorder::endedWith("aborted"));
        QCOMPARE(target->address, QStringLiteral("play.example.org"));
        QCOMPARE(int(target->port), 1234);
    }

    void scanModFoldersWaitsForAllThreeFolders_data()
    {
        QTest::addColumn<bool>("nilModsReading"); // the nil mods folder is being read when the scan starts
        QTest::newRow("all idle") << false;
        QTest::newRow("one folder already reading") << true;
    }

    void scanModFoldersWaitsForAllThreeFolders()
    {
        QFETCH(bool, nilModsReading);
        FakeModModel mods, coreMods, nilMods;
        // Set before the step starts, so its request meets a running reading and is queued instead
        // of starting one.
        nilMods.reading = nilModsReading;
        ScanModFolders step(m_launch.get(), ScanModFolders::rescanOf(&mods), ScanModFolders::rescanOf(&coreMods),
                            ScanModFolders::rescanOf(&nilMods));
        TaskEndRecorder end(&step);
        step.start();
        // All three requests are made within start(); no folder waits for another one to finish
        // first.
        QCOMPARE(mods.updates + coreMods.updates + nilMods.updates, 3);
        mods.finishReading();
        coreMods.finishReading();
        QVERIFY(!end.ended());
        // A reading that ran already may have missed files added since it began: the folder
        // counts as read only after the reading asked for now.
        if (nilModsReading) {
            // Ends the old reading. The model signals, but the queued reading keeps its flag true,
            // so the step must go on waiting until the next finishReading().
            nilMods.finishReading();
            QVERIFY(!end.ended());
            QVERIFY(nilMods.reading);
        }
        nilMods.finishReading();
        QCOMPARE(end.events, TaskEndRecorder::endedWith("succeeded"));
        // Later readings change nothing.
        mods.update();
        // Signals once more to a step that has already ended; a second end would show up in the
        // recorded events.
        mods.finishReading();
        QCOMPARE(end.events, TaskEndRecorder::endedWith("succeeded"));
    }

    void scanModFoldersWithNothingToReadSucceedsAtOnce()
    {
        // A null model and an empty function both count as nothing to read. The model type is
        // spelled out because it cannot be deduced from nullptr. With nothing to wait for, the
        // step ends inside start().
        ScanModFolders step(m_launch.get(), ScanModFolders::rescanOf<FakeModModel>(nullptr), {},
                            ScanModFolders::rescanOf<FakeModModel>(nullptr));
        TaskEndRecorder end(&step);
        step.start();
        QCOMPARE(end.events, TaskEndRecorder::endedWith("succeeded"));
    }
};

// Runs the slots under a QCoreApplication, which supplies the event loop without needing a
// display. The moc output is included after it because the classes with Q_OBJECT are defined in
// this source file.
QTEST_GUILESS_MAIN(LaunchFlowStepsTest)
#include "LaunchFlowStepsTest.moc"
