#include "java/JavaChecker.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/java/FakeJava.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <vector>

using Validity = JavaChecker::Result::Validity;
// QVariant can hold the enum only once it is declared, which the Validity column and its QFETCH
// need. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Validity)

namespace {

// One finished check and the order in which its signals came.
struct CheckRun {
    JavaChecker::Result result;
    // Counted instead of flagged, so that a checker reporting twice is noticed.
    int results = 0;
    QStringList events; // "checkFinished" among the task's ending signals
};

// Runs the checker to its end, waiting at most ten seconds.
std::unique_ptr<CheckRun> runCheck(JavaChecker &checker)
{
    auto run = std::make_unique<CheckRun>();
    TaskEndRecorder recorder(&checker);
    // Ties the connection to this call. The lambda refers to locals, and once the context is
    // destroyed on return, a later signal can no longer reach it.
    QObject context;
    QObject::connect(&checker, &JavaChecker::checkFinished, &context,
                     [&run, &recorder](const JavaChecker::Result &result) {
                         run->result = result;
                         ++run->results;
                         // Appended to the recorder's own list, so it takes its place among the
                         // ending signals in order of arrival.
                         recorder.events.append(QStringLiteral("checkFinished"));
                     });
    checker.start();
    (void)QTest::qWaitFor([&recorder] { return recorder.ended(); }, 10000);
    // A timeout is not reported as such: the caller gets the events seen so far and has to check
    // them itself.
    run->events = recorder.events;
    return run;
}

} // namespace

class JavaCheckerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    TestServices m_services;

    QString jarStandIn() const { return m_dir.filePath("jars/JavaCheck.jar"); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_dir.isValid(), qPrintable(m_dir.errorString()));
        QVERIFY(TestFiles::write(jarStandIn(), "fake scripts never open it"));
        m_services.jarFiles.insert(JavaChecker::jarFileName(), jarStandIn());
    }

    void outcome_data()
    {
        QTest::addColumn<QByteArray>("script"); // empty: no file at the path
        QTest::addColumn<int>("timeLimitMs");
        QTest::addColumn<Validity>("validity");
        QTest::addColumn<QString>("architecture");
        QTest::addColumn<QString>("realArchitecture");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("vendor");

        const int normal = JavaChecker::defaultTimeLimitMs;
        // Only the Valid rows expect texts. For Errored and InvalidData the four fields must be
        // empty, even where the script printed usable properties.
        QTest::newRow("valid 64-bit") << FakeJava::printing("amd64", "17.0.2", "Eclipse Adoptium") << normal
                                      << Validity::Valid << "64" << "amd64" << "17.0.2" << "Eclipse Adoptium";
        // The exit code alone does not decide: with all three keys printed, 2 still counts as
        // valid, while 1 in the next row does not.
        QTest::newRow("exit 2 with every key") << FakeJava::printing("aarch64", "21", "Azul", 2) << normal
                                               << Validity::Valid << "64" << "aarch64" << "21" << "Azul";
        QTest::newRow("exit 1 with every key") << FakeJava::printing("amd64", "17", "X", 1) << normal
                                               << Validity::Errored << "" << "" << "" << "";
        // The doubled backslashes leave the escapes for the shell's printf to turn into real CR LF
        // pairs. A carriage return left on the value would make it "amd64\r", which is not the
        // expected architecture.
        QTest::newRow("crlf line ends")
            << QByteArray("printf 'os.arch=amd64\\r\\njava.version=1.8.0_292\\r\\njava.vendor=Oracle\\r\\n'\n")
            << normal << Validity::Valid << "64" << "amd64" << "1.8.0_292" << "Oracle";
        QTest::newRow("x86 is 32-bit") << FakeJava::printing("x86", "1.8.0_51", "Oracle") << normal << Validity::Valid
                                       << "32" << "x86" << "1.8.0_51" << "Oracle";
        // The match is case-sensitive, so this spelling falls to "32", while realArchitecture
        // keeps the text as printed.
        QTest::newRow("capital AMD64 is not taken for 64-bit")
            << FakeJava::printing("AMD64", "17", "X") << normal << Validity::Valid << "32" << "AMD64" << "17" << "X";
        // One property out of three is enough to spoil the data: this line is not taken as
        // os.arch, though the other two are well formed.
        QTest::newRow("spaces around the equals sign")
            << QByteArray("echo 'os.arch = amd64'\necho 'java.version=17'\necho 'java.vendor=X'\n") << normal
            << Validity::InvalidData << "" << "" << "" << "";
        // Empty pieces between equals signs do not count. "os.arch==amd64" gives two pieces and
        // passes, while "java.vendor=a=b" in the next row gives three and is no property.
        QTest::newRow("doubled equals sign still splits in two")
            << QByteArray("echo 'os.arch==amd64'\necho 'java.version=17'\necho 'java.vendor=X'\n") << normal
            << Validity::Valid << "64" << "amd64" << "17" << "X";
        QTest::newRow("three pieces are no property")
            << QByteArray("echo 'os.arch=amd64'\necho 'java.version=17'\necho 'java.vendor=a=b'\n") << normal
            << Validity::InvalidData << "" << "" << "" << "";
        // The skipped line is the one with the vendor, so the third key is missing although the
        // line has the right form.
        QTest::newRow("strata lines are skipped")
            << QByteArray("echo 'os.arch=amd64'\necho 'java.version=17'\necho 'java.vendor=/bedrock/strata/x'\n")
            << normal << Validity::InvalidData << "" << "" << "" << "";
        QTest::newRow("garbage output") << QByteArray("echo 'Usage: something else'\n") << normal
                                        << Validity::InvalidData << "" << "" << "" << "";
        // $$ is the shell's own process id, so the script dies from a signal and never returns an
        // exit code.
        QTest::newRow("crash") << QByteArray("kill -SEGV $$\n") << normal << Validity::Errored << "" << "" << ""
                               << "";
        // exec puts sleep in the place of the shell, so ending the process leaves no child holding
        // the output open. The 300 ms limit strikes long before the 30 seconds are over.
        QTest::newRow("hang past the time limit") << QByteArray("exec sleep 30\n") << 300 << Validity::Errored << ""
                                                  << "" << "" << "";
        QTest::newRow("missing path") << QByteArray() << normal << Validity::Errored << "" << "" << "" << "";
    }

    void outcome()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, timeLimitMs);
        QFETCH(Validity, validity);
        // The row's name is part of the path, so each row has its own file and "missing path"
        // cannot find one left by another row.
        const QString path = m_dir.filePath(QStringLiteral("outcome/%1/bin/java").arg(QTest::currentDataTag()));
        if (!script.isEmpty())
            QVERIFY(FakeJava::write(path, script));

        // The last argument is an id the checker hands back in its result; 7 is checked below.
        JavaChecker checker(path, QString(), 0, 0, 0, 7);
        checker.setTimeLimit(timeLimitMs);
        const auto run = runCheck(checker);

        // An Errored or InvalidData verdict is a result like any other: the task still ends with
        // "succeeded", never with a failure.
        QCOMPARE(run->results, 1);
        // The result comes first, then the one end of the task.
        QCOMPARE(run->events, QStringList({"checkFinished", "succeeded", "finished"}));
        const JavaChecker::Result &result = run->result;
        QCOMPARE(result.path, path);
        QCOMPARE(result.id, 7);
        QCOMPARE(result.validity, validity);
        QTEST(result.architecture, "architecture");
        QTEST(result.realArchitecture, "realArchitecture");
        QTEST(result.version.text, "version");
        QTEST(result.vendor, "vendor");
        // The flag must agree with the text, which also makes it false for the empty architecture
        // of a check that gave no valid data.
        QCOMPARE(result.is64Bit, result.architecture == QLatin1String("64"));
        QVERIFY(!result.standardOutput.contains(QLatin1Char('\r')));
        if (script.isEmpty())
            QVERIFY(!result.standardError.isEmpty()); // why it did not start
    }

    void notExecutableFileIsErrored()
    {
        const QString path = m_dir.filePath("plain/java");
        // Written without the step that gives the fake scripts their execute permission, so the
        // process cannot start although the file is there and its content would print valid data.
        QVERIFY(TestFiles::write(path, FakeJava::printing("amd64", "17", "X")));
        JavaChecker checker(path, QString(), 0, 0, 0, 0);
        const auto run = runCheck(checker);
        QCOMPARE(run->results, 1);
        QCOMPARE(run->result.validity, Validity::Errored);
        QVERIFY(!run->result.standardError.isEmpty());
    }

    void commandLine_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<int>("minMemory");
        QTest::addColumn<int>("maxMemory");
        QTest::addColumn<int>("permGen");
        QTest::addColumn<QStringList>("expected"); // before "-jar" and the checker's path

        QTest::newRow("nothing extra") << QString() << 0 << 0 << 0 << QStringList();
        QTest::newRow("memory") << QString() << 256 << 1024 << 0 << QStringList{"-Xms256m", "-Xmx1024m"};
        QTest::newRow("no maximum") << QString() << 256 << 0 << 0 << QStringList{"-Xms256m"};
        // A PermGen of 64 adds no option, and neither does 0, while 128 in the next row does.
        QTest::newRow("PermGen at the JVM default") << QString() << 0 << 0 << 64 << QStringList();
        QTest::newRow("PermGen 128") << QString() << 0 << 0 << 128 << QStringList{"-XX:PermSize=128m"};
        // The quotes keep "a b" in one argument and are then removed. The user's arguments come
        // first, then the memory options, then PermGen; with a minimum of 0 there is no -Xms.
        QTest::newRow("quoted argument with spaces")
            << QStringLiteral("-Dname=\"a b\" -ea") << 0 << 512 << 128
            << QStringList{"-Dname=a b", "-ea", "-Xmx512m", "-XX:PermSize=128m"};
    }

    void commandLine()
    {
        QFETCH(QString, arguments);
        QFETCH(int, minMemory);
        QFETCH(int, maxMemory);
        QFETCH(int, permGen);
        QFETCH(QStringList, expected);
        const QString record = m_dir.filePath(QStringLiteral("args-%1").arg(QTest::currentDataTag()));
        const QString path = m_dir.filePath(QStringLiteral("cmdline/%1/java").arg(QTest::currentDataTag()));
        // The recording line has to come first, because the printing part ends in exit and nothing
        // after it would run.
        QVERIFY(FakeJava::write(path, FakeJava::recordingArguments(record) + FakeJava::printing("amd64", "17", "X")));

        JavaChecker checker(path, arguments, minMemory, maxMemory, permGen, 0);
        const auto run = runCheck(checker);
        QCOMPARE(run->result.validity, Validity::Valid);
        // The script writes one argument to a line, so an argument split at its blank would show
        // up as two entries. The jar and its path follow all options.
        QCOMPARE(FakeJava::recordedLines(record), expected + QStringList({"-jar", jarStandIn()}));
    }

    // The checked Java must not pick up options or class paths meant for other programs.
    void environmentIsSanitized()
    {
        const QString record = m_dir.filePath("environment");
        const QString path = m_dir.filePath("env/java");
        QVERIFY(FakeJava::write(path, "env > '" + QFile::encodeName(record) + "'\n" +
                                          FakeJava::printing("amd64", "17", "X")));
        // Set in the test's own process, because a child's environment is by default taken from
        // its parent's.
        qputenv("JAVA_TOOL_OPTIONS", "-Dinjected=1");
        qputenv("LAUNCHER_MARK", "x");
        qputenv("VELTRANE_TEST_KEPT", "kept");
        JavaChecker checker(path, QString(), 0, 0, 0, 0);
        const auto run = runCheck(checker);
        // Removed before the first check: a failing check returns from the test at once and would
        // leave the variables set for later tests.
        qunsetenv("JAVA_TOOL_OPTIONS");
        qunsetenv("LAUNCHER_MARK");
        qunsetenv("VELTRANE_TEST_KEPT");

        QCOMPARE(run->result.validity, Validity::Valid);
        const QStringList lines = FakeJava::recordedLines(record);
        // Shows that the environment is filtered and not simply emptied, and that the script
        // really recorded it.
        QVERIFY(lines.contains("VELTRANE_TEST_KEPT=kept"));
        for (const QString &line : lines) {
            QVERIFY2(!line.startsWith("JAVA_TOOL_OPTIONS="), qPrintable(line));
            QVERIFY2(!line.startsWith("LAUNCHER_"), qPrintable(line));
        }
    }

    void missingCheckerProgramEndsErrored()
    {
        // The script's first line creates this file, so its absence at the end proves that the
        // java was never started.
        const QString marker = m_dir.filePath("started");
        const QString path = m_dir.filePath("nojar/java");
        QVERIFY(FakeJava::write(path, "touch '" + QFile::encodeName(marker) + "'\n" +
                                          FakeJava::printing("amd64", "17", "X")));
        m_services.jarFiles.clear();
        JavaChecker checker(path, QString(), 0, 0, 0, 3);
        const auto run = runCheck(checker);
        // Put back before the checks, so that a failing one cannot leave later tests without the
        // entry.
        m_services.jarFiles.insert(JavaChecker::jarFileName(), jarStandIn());

        QCOMPARE(run->events, QStringList({"checkFinished", "succeeded", "finished"}));
        QCOMPARE(run->result.validity, Validity::Errored);
        QCOMPARE(run->result.id, 3);
        QVERIFY(run->result.standardError.contains("could not be found"));
        QVERIFY(!QFile::exists(marker));
    }

    void outputIsBounded()
    {
        const QString path = m_dir.filePath("chatty/java");
        // Prints 1,200,000 characters on one line, ends that line, then prints valid properties.
        // They come after the flood, so a checker that bounds its output does not get to see them,
        // hence the InvalidData verdict below.
        QVERIFY(FakeJava::write(path, "head -c 1200000 /dev/zero | tr '\\0' x\necho\n" +
                                          FakeJava::printing("amd64", "17", "X")));
        JavaChecker checker(path, QString(), 0, 0, 0, 0);
        const auto run = runCheck(checker);
        QCOMPARE(run->results, 1);
        QVERIFY(run->result.standardOutput.size() <= JavaChecker::outputLimitBytes);
        QCOMPARE(run->result.validity, Validity::InvalidData);
    }

    void destroyedCheckerEndsItsProcess()
    {
        const QString pidFile = m_dir.filePath("pid");
        const QString path = m_dir.filePath("sleeper/java");
        // exec keeps the process id, so the number written by the shell is also that of the sleep
        // which the checker has to end.
        QVERIFY(FakeJava::write(path, "echo $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 30\n"));
        auto *checker = new JavaChecker(path, QString(), 0, 0, 0, 0);
        checker->start();
        // Reads the file again until the id is in it, as the script runs alongside the test.
        QTRY_VERIFY(!TestFiles::read(pidFile).trimmed().isEmpty());
        const QByteArray pid = TestFiles::read(pidFile).trimmed();
        QVERIFY(QFile::exists("/proc/" + pid));
        delete checker;
        // A killed process keeps its /proc entry until its parent has waited for it. The entry
        // must be gone right after delete, so the destructor has to wait for the end as well as
        // cause it.
        QVERIFY(!QFile::exists("/proc/" + pid));
    }

    // Our own checker program on each JDK of this machine, side by side.
    void realJavaThroughOurChecker()
    {
        // Paths are compared in canonical form, so a JDK reachable through several links is
        // checked only once.
        QStringList javas;
        for (const QFileInfo &runtime : QDir("/usr/lib/jvm").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QFileInfo java(runtime.filePath() + "/bin/java");
            if (java.isExecutable() && !javas.contains(java.canonicalFilePath()))
                javas.append(java.canonicalFilePath());
        }
        // Without a java on the search path this is empty, and nothing is added.
        const QString onPath = QFileInfo(QStandardPaths::findExecutable("java")).canonicalFilePath();
        if (!onPath.isEmpty() && !javas.contains(onPath))
            javas.append(onPath);
        if (javas.isEmpty())
            QSKIP("No Java on this machine");
        QVERIFY2(QFile::exists(JAVACHECK_JAR), JAVACHECK_JAR);
        m_services.jarFiles.insert(JavaChecker::jarFileName(), JAVACHECK_JAR);

        QList<JavaChecker::Result> results;
        // Declared after results, so the checkers are destroyed first, while the list their
        // lambdas refer to still exists. This also holds when the wait below fails and returns
        // early.
        std::vector<std::unique_ptr<JavaChecker>> checkers;
        for (const QString &java : std::as_const(javas)) {
            checkers.push_back(std::make_unique<JavaChecker>(java, QString(), 0, 0, 0, 0));
            connect(checkers.back().get(), &JavaChecker::checkFinished, this,
                    [&results](const JavaChecker::Result &result) { results.append(result); });
            checkers.back()->start();
        }
        // The checks run at the same time, so the twenty seconds cover all of them together.
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), javas.size(), 20000);
        m_services.jarFiles.insert(JavaChecker::jarFileName(), jarStandIn());

        for (const JavaChecker::Result &result : std::as_const(results)) {
            QVERIFY2(result.validity == Validity::Valid, qPrintable(result.path + ": " + result.standardError));
            QVERIFY(result.version.parsed);
            QVERIFY(result.version.major >= 8);
            QVERIFY(!result.vendor.isEmpty());
            QVERIFY(!result.realArchitecture.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(JavaCheckerTest)

#include "JavaCheckerTest.moc"
