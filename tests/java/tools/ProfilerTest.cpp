/*
 * Starts profilers made by three factories and checks what they report through readyToLaunch and
 * abortLaunch. Apart from the generic profiler, they run small shell scripts written into a
 * temporary folder, whose path goes into the settings before the profiler begins. The spies are
 * attached before beginProfiling, since a signal sent earlier would go uncounted. Results that
 * depend on another process are awaited with the QTRY macros, while plain comparisons demand that
 * the effect is there when the call returns.
 */
#include "core/settings/INISettingsObject.h"
#include "java/tools/BaseProfiler.h"
#include "java/tools/GenericProfilerFactory.h"
#include "java/tools/JProfilerFactory.h"
#include "java/tools/JVisualVMFactory.h"
#include "tests/common/TestFiles.h"
#include "tests/java/FakeJava.h"

#include <QTest>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <memory>

// The profilers against stand-in programs that record how they were started.
class ProfilerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<INISettingsObject> m_settings;
    // The factories live as long as the test object, but init registers them anew with the
    // settings object of each test.
    JProfilerFactory m_jprofiler;
    JVisualVMFactory m_visualvm;
    GenericProfilerFactory m_generic;

    // The scripts write their arguments here. The folder is new for each test, so no test reads
    // the record of an earlier one.
    QString record() const { return m_dir->filePath("arguments"); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
        m_settings = std::make_unique<INISettingsObject>(m_dir->filePath("settings.cfg"));
        m_jprofiler.registerSettings(*m_settings);
        m_visualvm.registerSettings(*m_settings);
        m_generic.registerSettings(*m_settings);
    }

    void cleanup()
    {
        // The settings go first because their file lies in the folder that is removed next.
        m_settings.reset();
        m_dir.reset();
    }

    void jprofilerAttachesThroughItsTool()
    {
        const QString folder = m_dir->filePath("jprofiler");
        // The JProfiler setting names a folder, in which bin/jpenable is looked up. The VisualVM
        // setting names the program itself.
        QVERIFY(FakeJava::write(folder + "/bin/jpenable", FakeJava::recordingArguments(record())));
        m_settings->setValue("JProfilerPath", folder);

        std::unique_ptr<BaseProfiler> profiler(m_jprofiler.createProfiler(nullptr));
        QVERIFY(profiler);
        QSignalSpy ready(profiler.get(), &BaseProfiler::readyToLaunch);
        QSignalSpy aborted(profiler.get(), &BaseProfiler::abortLaunch);
        profiler->beginProfiling(1234);
        QTRY_COMPARE(ready.size(), 1);
        QCOMPARE(ready[0][0].toString(), QStringLiteral("Listening on port: 42042"));
        // Waits once more, since the signal may arrive before the script has written its record.
        // The test sets no port, yet 42042 must be both in the message and after -p.
        QTRY_COMPARE(FakeJava::recordedLines(record()), QStringList({"-d", "1234", "--gui", "-p", "42042"}));
        QVERIFY(aborted.isEmpty());
    }

    void visualVMOpensTheProcess()
    {
        const QString program = m_dir->filePath("visualvm/bin/jvisualvm");
        QVERIFY(FakeJava::write(program, FakeJava::recordingArguments(record())));
        m_settings->setValue("JVisualVMPath", program);

        std::unique_ptr<BaseProfiler> profiler(m_visualvm.createProfiler(nullptr));
        QSignalSpy ready(profiler.get(), &BaseProfiler::readyToLaunch);
        profiler->beginProfiling(1234);
        QTRY_COMPARE(ready.size(), 1);
        QCOMPARE(ready[0][0].toString(), QStringLiteral("VisualVM started"));
        QTRY_COMPARE(FakeJava::recordedLines(record()), QStringList({"--openpid", "1234"}));
    }

    void genericReportsTheProcessAtOnce()
    {
        std::unique_ptr<BaseProfiler> profiler(m_generic.createProfiler(nullptr));
        QSignalSpy ready(profiler.get(), &BaseProfiler::readyToLaunch);
        profiler->beginProfiling(1234);
        // No waiting here: the signal has to come from within beginProfiling, as no program is
        // started that could delay it.
        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready[0][0].toString(), QStringLiteral("Started process: 1234"));
    }

    void crashGivesUpTheLaunch()
    {
        const QString program = m_dir->filePath("crashing/visualvm");
        // $$ is the shell's own process id, so the script dies by a signal, which QProcess reports
        // as a crash and not as an exit code.
        QVERIFY(FakeJava::write(program, "kill -SEGV $$\n"));
        m_settings->setValue("JVisualVMPath", program);
        std::unique_ptr<BaseProfiler> profiler(m_visualvm.createProfiler(nullptr));
        QSignalSpy aborted(profiler.get(), &BaseProfiler::abortLaunch);
        profiler->beginProfiling(1);
        QTRY_COMPARE(aborted.size(), 1);
        QCOMPARE(aborted[0][0].toString(), QStringLiteral("Profiler aborted"));
    }

    // Otherwise the launch would wait for a program that never came.
    void programThatCannotStartGivesUpTheLaunch()
    {
        const QString program = m_dir->filePath("absent/visualvm");
        m_settings->setValue("JVisualVMPath", program);
        std::unique_ptr<BaseProfiler> profiler(m_visualvm.createProfiler(nullptr));
        QSignalSpy ready(profiler.get(), &BaseProfiler::readyToLaunch);
        QSignalSpy aborted(profiler.get(), &BaseProfiler::abortLaunch);
        profiler->beginProfiling(1);
        QTRY_COMPARE(aborted.size(), 1);
        QVERIFY2(aborted[0][0].toString().contains(program), qPrintable(aborted[0][0].toString()));
        QVERIFY(ready.isEmpty());
    }

    void abortStopsARunningProgramOnce()
    {
        const QString pidFile = m_dir->filePath("pid");
        const QString program = m_dir->filePath("slow/visualvm");
        // exec puts sleep in the place of the shell under the same process id. Without it the
        // recorded id would be the shell's, and sleep could outlive it.
        QVERIFY(FakeJava::write(program, "echo $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 30\n"));
        m_settings->setValue("JVisualVMPath", program);
        std::unique_ptr<BaseProfiler> profiler(m_visualvm.createProfiler(nullptr));
        QSignalSpy aborted(profiler.get(), &BaseProfiler::abortLaunch);
        profiler->beginProfiling(1);
        // The shell creates the file before echo fills it, so the test waits for content and not
        // just for the file.
        QTRY_VERIFY(!TestFiles::read(pidFile).trimmed().isEmpty());

        profiler->abortProfiling();
        QCOMPARE(aborted.size(), 1);
        QCOMPARE(aborted[0][0].toString(), QStringLiteral("Profiler aborted"));
        profiler->abortProfiling(); // nothing runs any more
        QCOMPARE(aborted.size(), 1);
        // A killed process keeps its /proc entry until its parent has collected it, hence the
        // retry.
        QTRY_VERIFY(!QFile::exists("/proc/" + TestFiles::read(pidFile).trimmed()));
    }

    void abortAfterANormalEndSaysNothing()
    {
        const QString program = m_dir->filePath("quick/visualvm");
        // A nonzero code is still a normal exit for QProcess, unlike the signal in
        // crashGivesUpTheLaunch.
        QVERIFY(FakeJava::write(program, "exit 3\n"));
        m_settings->setValue("JVisualVMPath", program);
        std::unique_ptr<BaseProfiler> profiler(m_visualvm.createProfiler(nullptr));
        QSignalSpy ready(profiler.get(), &BaseProfiler::readyToLaunch);
        QSignalSpy aborted(profiler.get(), &BaseProfiler::abortLaunch);
        profiler->beginProfiling(1);
        QTRY_COMPARE(ready.size(), 1);
        // The exit has been handled once the process object is released.
        QTRY_VERIFY(profiler->findChildren<QProcess *>().isEmpty());
        profiler->abortProfiling();
        QVERIFY(aborted.isEmpty());
    }

    void destroyedProfilerEndsItsProgram()
    {
        const QString pidFile = m_dir->filePath("pid");
        const QString program = m_dir->filePath("lingering/visualvm");
        QVERIFY(FakeJava::write(program, "echo $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 30\n"));
        m_settings->setValue("JVisualVMPath", program);
        std::unique_ptr<BaseProfiler> profiler(m_visualvm.createProfiler(nullptr));
        profiler->beginProfiling(1);
        QTRY_VERIFY(!TestFiles::read(pidFile).trimmed().isEmpty());
        const QByteArray pid = TestFiles::read(pidFile).trimmed();
        profiler.reset();
        // No retry: by the time the destructor returns, the program must have ended and been
        // collected.
        QVERIFY(!QFile::exists("/proc/" + pid));
    }
};

// Provides an event loop without a GUI. The moc file is included below because the Q_OBJECT class
// is defined in a source file.
QTEST_GUILESS_MAIN(ProfilerTest)

#include "ProfilerTest.moc"
