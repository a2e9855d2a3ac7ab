/*
 * Runs the launch steps that mostly check and report, and compares their outcome and log lines
 * with fixed expectations. Where a step depends on the computer, the network, a game profile or
 * the act of quitting, the test can hand in its own version, so answers and their order are known.
 * Steps judged by their own result are started alone with run, while those whose effect spans a
 * launch go through runLaunch. Both use the launch that init makes anew for each test, along with
 * the memory and Java settings the steps read.
 */
#include "meta/versionfile/LaunchProfile.h"
#include "minecraft/auth/AuthSession.h"
#include "minecraft/auth/MinecraftAccount.h"
#include "minecraft/launch/LaunchTask.h"
#include "minecraft/launch/steps/checks/ClaimAccount.h"
#include "minecraft/launch/steps/java/EnsureAvailableMemory.h"
#include "minecraft/launch/steps/checks/PrintInstanceInfo.h"
#include "minecraft/launch/steps/checks/PrintServers.h"
#include "minecraft/launch/steps/process/QuitAfterGameStop.h"
#include "minecraft/launch/steps/checks/TextPrint.h"
#include "minecraft/launch/steps/java/VerifyJavaInstall.h"
#include "core/settings/SettingsObject.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/minecraft/launch/TestInstance.h"
#include "tests/minecraft/launch/steps/FakeMachine.h"
#include "tests/minecraft/launch/steps/StepLog.h"

#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QSignalSpy>

#include <memory>

namespace {

// Ends the launch as the test says, after the steps before it.
class EndStep : public LaunchStep {
public:
    EndStep(LaunchTask *parent, bool succeed) : LaunchStep(parent), m_succeed(succeed) {}

protected:
    void executeTask() override
    {
        // Placed last, this step decides how the whole launch ends, which shows whether earlier
        // steps let go of what they hold after a failure too.
        if (m_succeed)
            emitSucceeded();
        else
            emitFailed(QStringLiteral("the game crashed"));
    }

private:
    bool m_succeed;
};

// Only the player name and the mode are set; the other fields keep their defaults.
std::shared_ptr<AuthSession> session(LaunchMode mode, const QString &player = QStringLiteral("Steve"))
{
    auto result = std::make_shared<AuthSession>();
    result->playerName = player;
    result->launchMode = mode;
    return result;
}

} // namespace

// The launch steps that claim the account, check memory and Java, and write to the log.
class LaunchCheckStepsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestInstance> m_instance;
    LaunchTask::Ptr m_launch;

    SettingsObject &settings() { return *m_instance->settingsObject(); }

    // Runs the step on its own and waits for its end.
    static void run(LaunchStep &step)
    {
        // The spy has to exist before start, as a step may finish inside that call. Waiting then
        // would miss the signal and time out, hence the isEmpty test. The signal comes on failure
        // as well as on success, so callers must check the outcome themselves.
        QSignalSpy finished(&step, &Task::finished);
        step.start();
        if (finished.isEmpty())
            QVERIFY(finished.wait(5000));
    }

    // Runs a whole launch of the steps and waits for its end.
    void runLaunch(const QList<LaunchStep::Ptr> &steps)
    {
        // The steps run in the order of the list, which tests rely on when a probe has to come
        // after the step it watches.
        for (const auto &step : steps)
            m_launch->addStepAtEnd(step);
        QSignalSpy finished(m_launch.get(), &Task::finished);
        m_launch->start();
        if (finished.isEmpty())
            QVERIFY(finished.wait(5000));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
        m_instance = std::make_unique<TestInstance>(m_dir->path());
        settings().registerSettingKey("MinMemAlloc", 512);
        settings().registerSettingKey("MaxMemAlloc", 4096);
        settings().registerSettingKey("JavaVersion", QString());
        settings().registerSettingKey("JavaArchitecture", QString());
        settings().registerSettingKey("IgnoreJavaCompatibility", false);
        m_launch = LaunchTask::makeForInstance(m_instance.get());
    }

    void cleanup()
    {
        // The launch goes before the instance it was made from, and the folder with the instance's
        // files goes last.
        m_launch.reset();
        m_instance.reset();
        m_dir.reset();
    }

    void claimAccountHoldsTheLaunchAccountUntilTheEnd_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("launchSucceeds");
        QTest::newRow("online, game ends") << true << true;
        // The account must also be released when the launch fails, or it would stay marked as in
        // use.
        QTest::newRow("online, launch fails") << true << false;
        QTest::newRow("offline") << false << true;
    }

    void claimAccountHoldsTheLaunchAccountUntilTheEnd()
    {
        QFETCH(bool, online);
        QFETCH(bool, launchSucceeds);
        const auto account = MinecraftAccount::makeOfflineAccount("Steve");
        // A second login of the same player must not be the one claimed.
        const auto namesake = MinecraftAccount::makeOfflineAccount("Steve");
        auto claim = makeShared<ClaimAccount>(m_launch.get(), session(online ? LaunchMode::Normal : LaunchMode::Offline),
                                              account);

        bool inUseDuringLaunch = false;
        auto probe = makeShared<EndStep>(m_launch.get(), launchSucceeds);
        // By the time the probe starts, the claiming step has already finished its own task. The
        // account must still be in use then, so the claim has to last beyond that step.
        connect(probe.get(), &Task::started, this, [&] { inUseDuringLaunch = account->isInUse(); });
        runLaunch({claim, probe});

        QCOMPARE(m_launch->wasSuccessful(), launchSucceeds);
        // An offline launch doesn't claim the account at all, so the expected value is simply the
        // online flag.
        QCOMPARE(inUseDuringLaunch, online);
        QVERIFY(!namesake->isInUse());
        QVERIFY(!account->isInUse());
    }

    void ensureAvailableMemoryWarnsOnlyOnAClearShortfall_data()
    {
        QTest::addColumn<int>("minMemory");
        QTest::addColumn<int>("maxMemory");
        QTest::addColumn<int>("freeMiB");
        QTest::addColumn<bool>("warns");
        // 70% of 8192 is about 5734 MiB, so 6000 free is enough, while the 5000 of the next row is
        // not.
        QTest::newRow("70% of the heap fits") << 512 << 8192 << 6000 << false;
        QTest::newRow("70% of the heap does not fit") << 512 << 8192 << 5000 << true;
        // The settings may be the wrong way round. The larger value, 8192, counts here; 70% of
        // 1024 would fit easily and give no warning.
        QTest::newRow("the larger of min and max counts") << 8192 << 1024 << 5000 << true;
        // FakeMachine turns 0 into a reading without a value. Unknown memory must not be taken for
        // no memory, so nothing is logged.
        QTest::newRow("free memory unknown") << 512 << 8192 << 0 << false;
    }

    void ensureAvailableMemoryWarnsOnlyOnAClearShortfall()
    {
        QFETCH(int, minMemory);
        QFETCH(int, maxMemory);
        QFETCH(int, freeMiB);
        QFETCH(bool, warns);
        settings().setValue("MinMemAlloc", minMemory);
        settings().setValue("MaxMemAlloc", maxMemory);
        FakeMachine machine;
        machine.freeMiB = quint64(freeMiB);
        EnsureAvailableMemory step(m_launch.get(), machine);
        StepLog log(&step);
        run(step);
        // Too little memory brings a warning but doesn't stop the launch, so the step succeeds in
        // every row.
        QVERIFY(step.wasSuccessful());
        const QStringList expected{
            "Warning|Available RAM is below the configured Minecraft allocation; Veltrane is continuing launch."};
        QCOMPARE(log.lines, warns ? expected : QStringList());
    }

    void verifyJavaInstallChecksTheMajorVersion_data()
    {
        QTest::addColumn<QList<qint32>>("majors");
        QTest::addColumn<QString>("javaVersion");
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QStringList>("lines");
        // The version "1.8.0_392" follows Java's old numbering, where the second number is the
        // major one, so the text speaks of version 8. Each accepted major gets a line of its own,
        // while the first entry is one log line with a break inside.
        const QStringList refusal{
            "Error|This instance is not compatible with Java version 8.\n"
            "Please switch to one of the following Java versions for this instance:",
            "Error|Java version 17", "Error|Java version 21",
            "Error|Go to instance Java settings to change your Java version or disable the Java compatibility check "
            "if you know what you're doing."};
        // Without a list of majors even a version that can't be read passes, and nothing is
        // logged.
        QTest::newRow("no list accepts anything") << QList<qint32>() << "not a version" << false << true
                                                  << QStringList();
        QTest::newRow("listed major") << QList<qint32>{17, 21} << "21.0.2" << false << true << QStringList();
        QTest::newRow("unlisted major") << QList<qint32>{17, 21} << "1.8.0_392" << false << false << refusal;
        // With the check switched off, the mismatch is still reported, but as one warning, and the
        // step succeeds.
        QTest::newRow("unlisted major, ignored")
            << QList<qint32>{17, 21} << "1.8.0_392" << true << true
            << QStringList{"Warning|Java major version is incompatible. Things might break.\n"};
    }

    void verifyJavaInstallChecksTheMajorVersion()
    {
        QFETCH(QList<qint32>, majors);
        QFETCH(QString, javaVersion);
        QFETCH(bool, ignore);
        QFETCH(bool, succeeds);
        QFETCH(QStringList, lines);
        settings().setValue("JavaVersion", javaVersion);
        settings().setValue("IgnoreJavaCompatibility", ignore);
        auto profile = std::make_shared<LaunchProfile>();
        profile->applyCompatibleJavaMajors(majors);
        // The step takes a function that returns the profile, not the profile itself. The lambda
        // holds a shared pointer, so the profile lives as long as the function does.
        VerifyJavaInstall step(m_launch.get(), [profile] { return profile; });
        StepLog log(&step);
        run(step);
        QCOMPARE(step.wasSuccessful(), succeeds);
        if (!succeeds)
            QCOMPARE(step.failReason(), QStringLiteral("Incompatible Java major version"));
        QCOMPARE(log.lines, lines);
    }

    void verifyJavaInstallWarnsAbout32BitHeaps_data()
    {
        QTest::addColumn<QString>("architecture");
        QTest::addColumn<int>("maxMemory");
        QTest::addColumn<bool>("warns");
        // The limit itself is still allowed: 2048 MiB passes and 2049 is the first value to warn.
        QTest::newRow("32-bit at the limit") << "32" << 2048 << false;
        QTest::newRow("32-bit above the limit") << "32" << 2049 << true;
        QTest::newRow("64-bit above the limit") << "64" << 8192 << false;
    }

    void verifyJavaInstallWarnsAbout32BitHeaps()
    {
        QFETCH(QString, architecture);
        QFETCH(int, maxMemory);
        QFETCH(bool, warns);
        settings().setValue("JavaArchitecture", architecture);
        settings().setValue("MaxMemAlloc", maxMemory);
        // An empty function is passed, so there is no profile and no list of majors. The log can
        // then only hold the line about the heap.
        VerifyJavaInstall step(m_launch.get(), {});
        StepLog log(&step);
        run(step);
        // The line is logged at error level, yet the step succeeds and the launch may continue.
        QVERIFY(step.wasSuccessful());
        QCOMPARE(log.lines.size(), warns ? 1 : 0);
        if (warns)
            QVERIFY(log.lines.first().startsWith("Error|Max memory allocation exceeds the supported value."));
    }

    void printInstanceInfoDescribesMachineAndInstance()
    {
        FakeMachine machine;
        machine.totalMiB = 16000;
        machine.freeMiB = 9000;
        machine.processor = "Test CPU @ 3.00GHz";
        // Each adapter gets a line of its own, in the order given here.
        machine.adapters.adapters = {{"amdgpu (1002:73BF)", {}}, {"i915 (8086:4680)", {}}};
        const auto login = session(LaunchMode::Normal);
        auto target = std::make_shared<MinecraftTarget>();
        PrintInstanceInfo step(m_launch.get(), login, target, machine);
        StepLog log(&step);
        run(step);
        QVERIFY(step.wasSuccessful());

        // The operating system is read from QSysInfo, because FakeMachine has no say in it. The
        // rest of this block comes from the values set above.
        QStringList expected{
            "Launcher|",
            "Launcher|OS: " + QSysInfo::prettyProductName() + " | " + QSysInfo::kernelType() + " | " +
                QSysInfo::kernelVersion(),
            "Launcher|CPU: Test CPU @ 3.00GHz", "Launcher|RAM: 16000 MiB (available: 9000 MiB)",
            "Launcher|GPU: amdgpu (1002:73BF)", "Launcher|GPU: i915 (8086:4680)", "Launcher|"};
        // The expected text comes from the instance itself, so this checks that the description is
        // passed on line by line, not how it is worded.
        for (const QString &line : m_instance->detailedDescription(login, target))
            expected.append("Launcher|" + line);
        QCOMPARE(log.lines, expected);
    }

    void printServersKeepsTheOrderOfTheHosts()
    {
        // Answers come back in the reverse order of the questions.
        QList<std::function<void()>> pending;
        // Stands in for the resolver: it stores the answer instead of giving it at once, and puts
        // newer ones in front. "none.example" gets no address, which the step prints as N/A.
        auto lookup = [&pending](const QString &host, QObject *context, std::function<void(const QHostInfo &)> done) {
            QHostInfo info;
            info.setHostName(host);
            if (host == "two.example")
                info.setAddresses({QHostAddress("192.0.2.1"), QHostAddress("2001:db8::1")});
            else if (host == "one.example")
                info.setAddresses({QHostAddress("192.0.2.7")});
            // The answer is dropped if the object that asked is gone by then, so a late answer
            // can't call into a destroyed step.
            QPointer<QObject> guard(context);
            pending.prepend([guard, done, info] {
                if (guard)
                    done(info);
            });
        };
        PrintServers step(m_launch.get(), {"one.example", "two.example", "none.example", "one.example"}, lookup);
        StepLog log(&step);
        // Started directly and not through run, because the step can't end before the answers are
        // handed out below.
        step.start();
        // Four hosts lead to three questions: the repeated "one.example" is looked up once but
        // printed in both of its places.
        QCOMPARE(pending.size(), 3);
        for (const auto &answer : std::as_const(pending))
            answer();
        // No waiting is needed, as the last answer ends the step within its own call.
        QVERIFY(step.wasSuccessful());
        QCOMPARE(log.lines, (QStringList{"Launcher|one.example resolves to:\n  192.0.2.7\n",
                                         "Launcher|two.example resolves to:\n  192.0.2.1, 2001:db8::1\n",
                                         "Launcher|none.example resolves to:\n  N/A\n",
                                         "Launcher|one.example resolves to:\n  192.0.2.7\n"}));
    }

    void printServersAsksTheSystemResolver()
    {
        // No lookup is passed, so the step uses the real one. A numeric loopback address keeps the
        // test independent of a name server's records for some host.
        PrintServers step(m_launch.get(), {"127.0.0.1"});
        StepLog log(&step);
        run(step);
        QVERIFY(step.wasSuccessful());
        // The host name printed is the one the system answers with (it may name the address).
        QCOMPARE(log.lines.size(), 1);
        QVERIFY2(log.lines.first().endsWith(" resolves to:\n  127.0.0.1\n"), qPrintable(log.lines.first()));
    }

    void textPrintWritesItsLinesAtItsLevel()
    {
        TextPrint step(m_launch.get(), QStringList{"first", "second"}, MessageLevel::Error);
        StepLog log(&step);
        run(step);
        QVERIFY(step.wasSuccessful());
        QCOMPARE(log.lines, (QStringList{"Error|first", "Error|second"}));
    }

    void quitAfterGameStopQuitsAfterTheLaunchHasEnded()
    {
        const auto account = MinecraftAccount::makeOfflineAccount("Steve");
        int quits = 0;
        bool launchEndedFirst = false;
        bool accountReleasedFirst = false;
        // The quit action is passed in, so the test can count the calls and note the state at that
        // moment while its own process keeps running.
        auto quit = makeShared<QuitAfterGameStop>(m_launch.get(), [&] {
            ++quits;
            // The launch counts as successful only once it has ended, so a true value here proves
            // that quitting came afterwards.
            launchEndedFirst = m_launch->wasSuccessful();
            accountReleasedFirst = !account->isInUse();
        });
        TaskEndRecorder end(m_launch.get());
        // The claim is in the same launch so that the quit action can see whether the account has
        // been released by then.
        runLaunch({makeShared<ClaimAccount>(m_launch.get(), session(LaunchMode::Normal), account), quit});
        QCOMPARE(end.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(quits, 1);
        QVERIFY(launchEndedFirst);
        QVERIFY(accountReleasedFirst);
    }
};

// The main function has an event loop but needs no display, which is enough for the waits and
// signals used here.
QTEST_GUILESS_MAIN(LaunchCheckStepsTest)
#include "LaunchCheckStepsTest.moc"
