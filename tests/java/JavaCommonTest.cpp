/*
 * Checks the screening of JVM arguments, the default heap size, the runtime platform name and the
 * two-run Java test, with small shell scripts in place of java. Message boxes go to a recorder
 * that turns each into one line of text, so a test can count the boxes and match their kind, title
 * and text. initTestCase registers a checker jar with the services that the Java tests share, and
 * a row that needs it absent takes it out and puts it back. Each Java test row writes its script
 * under a folder named after the row, then starts the check and waits in the event loop for its
 * finished signal.
 */
#include "java/JavaCommon.h"
#include "java/JavaPrompts.h"
#include "java/TestCheck.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/java/FakeJava.h"

#include <QSysInfo>
#include <QTest>
#include <QHash>
#include <QSignalSpy>

#include <memory>

namespace {

// What would have been shown, one line per box: "modal" or "shown", the kind, the title, a
// tab and the text.
class RecordingPrompts : public JavaPrompts {
public:
    void showModal(Kind kind, const QString &title, const QString &text) override { add("modal", kind, title, text); }
    void show(Kind kind, const QString &title, const QString &text) override { add("shown", kind, title, text); }

    QStringList boxes;

private:
    // The tab marks where the title ends. A check for a line that starts with "modal warning JVM
    // arguments warning" and a tab therefore pins the whole title, not just its first words.
    void add(const QString &how, Kind kind, const QString &title, const QString &text)
    {
        // Any kind other than Warning is recorded as information, so a further kind would need its
        // own word here to be told apart.
        const QString kindName = kind == Kind::Warning ? QStringLiteral("warning") : QStringLiteral("information");
        boxes.append(how + ' ' + kindName + ' ' + title + '\t' + text);
    }
};

} // namespace

class JavaCommonTest : public QObject {
    Q_OBJECT

private:
    // Declared before the services, so it is destroyed after them and the jar path they hold stays
    // valid for as long as they exist.
    QTemporaryDir m_dir;
    TestServices m_services;

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, so none of them runs without the
        // jar set up below.
        QVERIFY2(m_dir.isValid(), qPrintable(m_dir.errorString()));
        const QString jar = m_dir.filePath("jars/JavaCheck.jar");
        QVERIFY(TestFiles::write(jar, "stand-in"));
        m_services.jarFiles.insert("JavaCheck.jar", jar);
    }

    void validateJvmArguments_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("refusal"); // a word of the box's text; empty: accepted

        QTest::newRow("empty") << "" << "";
        QTest::newRow("ordinary options") << "-XX:+UseG1GC -Dfile.encoding=UTF-8" << "";
        QTest::newRow("maximum heap") << "-Xmx2G" << "memory";
        QTest::newRow("initial heap") << "-Xms512m" << "memory";
        // Here "-Xms" stands inside the value of a property, and a refusal is still expected, so
        // the check looks through the whole text and not only at the start of each argument.
        QTest::newRow("inside another word") << "-Dfoo=-Xmsbar" << "memory";
        QTest::newRow("PermGen size") << "-XX:PermSize=128m" << "memory";
        QTest::newRow("initial heap size option") << "-XX:InitialHeapSize=1g" << "memory";
        QTest::newRow("maximum heap size with colon") << "-XX:MaxHeapSize=2g" << "";
        QTest::newRow("maximum heap size with hyphen") << "-XX-MaxHeapSize=2g" << "memory";
        QTest::newRow("required version") << "-version:1.8" << "version";
        // The version option comes first in the text, yet the memory box is expected: the order of
        // the checks decides, not the order of the arguments. Since one box is expected, the
        // version problem is not reported as well.
        QTest::newRow("memory and version: memory first") << "-version:1.8 -Xmx1G" << "memory";
    }

    void validateJvmArguments()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, refusal);
        RecordingPrompts prompts;
        // An empty refusal stands for accepted arguments, so "" must return true, while "-Xmx2G"
        // with the word "memory" must return false.
        QCOMPARE(JavaCommon::validateJvmArguments(arguments, &prompts), refusal.isEmpty());
        if (refusal.isEmpty()) {
            QVERIFY(prompts.boxes.isEmpty());
            return;
        }
        // This check leaves the test when it fails, which keeps the reads of box 0 below within
        // the list.
        QCOMPARE(prompts.boxes.size(), 1);
        QVERIFY2(prompts.boxes[0].startsWith("modal warning JVM arguments warning\t"), qPrintable(prompts.boxes[0]));
        QVERIFY2(prompts.boxes[0].contains(refusal), qPrintable(prompts.boxes[0]));
        // Without anyone to tell, the answer stays the same.
        QCOMPARE(JavaCommon::validateJvmArguments(arguments, nullptr), false);
    }

    void defaultMaxMemory_data()
    {
        QTest::addColumn<quint64>("totalMiB");
        QTest::addColumn<int>("expected");
        // The expected values are two thirds of the memory, rounded down: 4096 * 2 / 3 is 2730.67,
        // so 2730. At 6144 that share reaches 4096, which is also the ceiling, as the 16 GiB row
        // shows.
        QTest::newRow("4 GiB") << quint64(4096) << 2730;
        QTest::newRow("just below 6 GiB") << quint64(6143) << 4095;
        QTest::newRow("6 GiB") << quint64(6144) << 4096;
        QTest::newRow("16 GiB") << quint64(16384) << 4096;
        // Zero stands for an amount that could not be found out. It must give the fallback, not
        // two thirds of nothing.
        QTest::newRow("unknown memory") << quint64(0) << JavaCommon::fallbackMaxMemoryMiB;
    }

    void defaultMaxMemory()
    {
        QFETCH(quint64, totalMiB);
        // QTEST reads the "expected" column by its name, which is why that column is not fetched
        // above.
        QTEST(JavaCommon::defaultMaxMemoryMiB(totalMiB), "expected");
        QVERIFY(JavaCommon::fallbackMaxMemoryMiB >= 512); // never below the game's smallest heap
    }

    void platformNameOfThisMachine()
    {
        // The expected name holds only for this processor type, so the test is skipped on others
        // instead of failing.
        if (QSysInfo::currentCpuArchitecture() != QLatin1String("x86_64"))
            QSKIP("Named for x86-64 machines");
        QCOMPARE(JavaCommon::javaRuntimePlatformName(), QStringLiteral("linux-x64"));
    }

    void javaTest_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<bool>("checkerPresent");
        QTest::addColumn<QString>("box"); // the start of the one box shown
        QTest::addColumn<QStringList>("boxTexts"); // parts of its text

        // The three values come back in the success box as platform, version and vendor, which the
        // "works, with warnings" row compares.
        const QByteArray java17 = FakeJava::printing("amd64", "17.0.2", "Eclipse Adoptium");
        // The second run is the one with arguments: they come before "-jar".
        const QByteArray secondRun = "if [ \"$1\" != -jar ]; then\n";
        // The script works and the jar is there, so the heap argument is the one reason for a box.
        // The box is the modal one of the argument check, not one that reports a test result.
        QTest::newRow("arguments refused")
            << java17 << "-Xmx4G" << true << "modal warning JVM arguments warning" << QStringList{"memory"};
        QTest::newRow("checker program missing")
            << java17 << "" << false << "shown warning Java test failure" << QStringList{"could not be found"};
        // The script fails whatever it is given, so the plain run fails already and the text
        // expected points to 'Detect' instead of to the arguments.
        QTest::newRow("java does not work")
            << QByteArray("exit 1\n") << "" << true << "shown warning Java test failure"
            << QStringList{"didn't work.<br />You should press 'Detect'"};
        // The secondRun fragment leaves its "if" open, so the row adds the commands and the
        // closing "fi". The first run starts with "-jar", skips the block and prints its
        // properties; the second run exits with 1 inside the block. Java itself is thus shown to
        // work, and the arguments get the blame. The error lines must appear in red, joined by
        // line breaks.
        QTest::newRow("fails with the arguments")
            << secondRun + "  echo 'Unrecognized option: -Xbad' >&2\n  echo 'Error: Could not create the Java "
                           "Virtual Machine.' >&2\n  exit 1\nfi\n" + java17
            << "-Xbad" << true << "shown warning Java test failure"
            << QStringList{"didn't work with the arguments",
                           "<font color=\"red\">Unrecognized option: -Xbad<br />Error: Could not create"};
        // There is no exit in the block this time, so the second run writes its two lines to
        // standard error and then goes on to print the properties. Output on standard error alone
        // must not turn success into failure; it is listed as warnings.
        QTest::newRow("works, with warnings")
            << secondRun + "  echo 'first warning' >&2\n  echo 'second warning' >&2\nfi\n" + java17 << "-ea" << true
            << "shown information Java test success"
            << QStringList{"Platform reported: amd64<br />Java version reported: 17.0.2<br />Java vendor reported: "
                           "Eclipse Adoptium",
                           "Warnings:<br /><font color=\"orange\">first warning<br />second warning"};
        QTest::newRow("works") << java17 << "-ea" << true << "shown information Java test success"
                               << QStringList{"Java test succeeded!"};
    }

    void javaTest()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, arguments);
        QFETCH(bool, checkerPresent);
        QFETCH(QString, box);
        QFETCH(QStringList, boxTexts);
        // The row's name becomes a folder, so rows do not overwrite each other's script. As the
        // names contain spaces, the test also covers a program path with spaces in it.
        const QString java = m_dir.filePath(QStringLiteral("test/%1/java").arg(QTest::currentDataTag()));
        QVERIFY(FakeJava::write(java, script));
        // The rows share the services, so the map is copied here and put back after the wait;
        // otherwise the rows after "checker program missing" would find no jar either.
        const QHash<QString, QString> jars = m_services.jarFiles;
        if (!checkerPresent)
            m_services.jarFiles.clear();

        // Shared, because the test reads the boxes after the check, which is given the same
        // object, has ended.
        auto prompts = std::make_shared<RecordingPrompts>();
        JavaCommon::TestCheck test(prompts, java, arguments, 256, 1024, 128);
        // The spy is connected before the start, so a check that ends at once, inside startTest,
        // is counted too.
        QSignalSpy finished(&test, &JavaCommon::TestCheck::finished);
        test.startTest();
        // Waits in the event loop, which the signals of a child process need in order to arrive,
        // for at most ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        m_services.jarFiles = jars;

        QCOMPARE(prompts->boxes.size(), 1);
        // Adding the tab makes the comparison cover the title to its end.
        QVERIFY2(prompts->boxes[0].startsWith(box + '\t'), qPrintable(prompts->boxes[0]));
        for (const QString &text : boxTexts)
            QVERIFY2(prompts->boxes[0].contains(text), qPrintable(prompts->boxes[0]));
    }

    void secondRunUsesTheMaximumAndPermGen_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QStringList>("options");

        // The two rows lie on either side of the change: Java 8 has no PermGen, so the PermSize
        // option is expected for 1.7.0_80 and must be absent for 1.8.0_292.
        QTest::newRow("Java 7 gets PermGen")
            << QByteArray("1.7.0_80") << QStringList{"-ea", "-Xms1024m", "-Xmx1024m", "-XX:PermSize=128m"};
        QTest::newRow("Java 8 does not") << QByteArray("1.8.0_292") << QStringList{"-ea", "-Xms1024m", "-Xmx1024m"};
    }

    void secondRunUsesTheMaximumAndPermGen()
    {
        QFETCH(QByteArray, version);
        QFETCH(QStringList, options);
        const QString record = m_dir.filePath(QStringLiteral("second-%1").arg(QTest::currentDataTag()));
        const QString java = m_dir.filePath(QStringLiteral("second/%1/java").arg(QTest::currentDataTag()));
        // The recording part comes first in the script, so a run notes its arguments before it
        // prints the properties. The version printed by the first run is what the options of the
        // second depend on.
        QVERIFY(FakeJava::write(java, FakeJava::recordingArguments(record) + FakeJava::printing("amd64", version, "X")));

        auto prompts = std::make_shared<RecordingPrompts>();
        // Of the three numbers, 256 appears in none of the expected options: both heap limits are
        // 1024, and 128 goes to PermSize for Java 7.
        JavaCommon::TestCheck test(prompts, java, "-ea", 256, 1024, 128);
        QSignalSpy finished(&test, &JavaCommon::TestCheck::finished);
        test.startTest();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        const QStringList recorded = FakeJava::recordedLines(record); // the last run's
        // The last two recorded lines are not options and are cut off. For the Java 7 row, six
        // lines leave the four options expected, in the order given.
        QCOMPARE(recorded.mid(0, recorded.size() - 2), options);
    }
};

// Supplies a main with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(JavaCommonTest)

#include "JavaCommonTest.moc"
