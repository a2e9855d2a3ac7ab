/*
 * Runs the Java check step against scripts that stand in for a java binary, and compares its log
 * lines, outcome and stored settings with what each script printed. For each test function and
 * data row, init builds a fresh folder, services, instance and launch, and registers the settings
 * the step works with. A test then changes one thing, such as the path, the script or the
 * registered checker jar, and calls runCheck, which puts a new step on the shared launch. What one
 * check stores in the settings is what the next runCheck in the same test starts from.
 */
#include "minecraft/launch/steps/java/CheckJava.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/launch/LaunchTask.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/java/FakeJava.h"
#include "tests/minecraft/launch/TestInstance.h"
#include "tests/minecraft/launch/steps/StepLog.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>

#include <memory>

// The Java check of a launch, with stand-in javas that answer as the test tells them.
class CheckJavaTest : public QObject {
    Q_OBJECT

private:
    // These members depend on the ones above them: the instance lives in the folder and the launch
    // is made from the instance. Keep the order, since destruction runs from the last member to
    // the first.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestInstance> m_instance;
    LaunchTask::Ptr m_launch;

    SettingsObject &settings() { return *m_instance->settingsObject(); }
    QString javaPath() const { return m_dir->filePath("jdk/bin/java"); }

    // Runs a fresh step and returns what it wrote; the step's outcome goes to succeeded.
    QStringList runCheck(bool *succeeded, QString *failure = nullptr)
    {
        // The log and the recorder are attached before start, so nothing is missed if the step
        // logs or ends inside that call. Declared after the step, they are also destroyed before
        // it.
        CheckJava step(m_launch.get());
        StepLog log(&step);
        TaskEndRecorder end(&step);
        step.start();
        // The macro leaves its function with a bare return on failure, which a function returning
        // a QStringList can't have, so a lambda takes that return. After a timeout the failure is
        // recorded, but the lines below still run.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(end.ended(), 10000); }();
        *succeeded = step.wasSuccessful();
        if (failure)
            *failure = step.failReason();
        return log.lines;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
        m_services = std::make_unique<TestServices>();
        // Our stand-in javas ignore the checker program; it only has to be there.
        const QString jar = m_dir->filePath("jars/JavaCheck.jar");
        QVERIFY(TestFiles::write(jar, "jar"));
        // The step looks the jar up in this map; failsWithoutTheCheckerProgram empties the map to
        // make it go missing.
        m_services->jarFiles.insert(JavaChecker::jarFileName(), jar);
        m_instance = std::make_unique<TestInstance>(m_dir->path());
        // The stored facts start out empty, so the first check of a test has nothing to reuse and
        // must run the java.
        for (const char *key : {"JavaPath", "JavaSignature", "JavaArchitecture", "JavaRealArchitecture", "JavaVersion",
                                "JavaVendor"})
            settings().registerSettingKey(key, QString());
        settings().registerSettingKey("OverrideJava", false);
        settings().registerSettingKey("OverrideJavaLocation", false);
        settings().setValue("JavaPath", javaPath());
        QVERIFY(FakeJava::write(javaPath(), FakeJava::printing("amd64", "17.0.9", "Eclipse Adoptium")));
        m_launch = LaunchTask::makeForInstance(m_instance.get());
    }

    void cleanup()
    {
        // The launch was made from a raw pointer to the instance, so it goes first. The folder
        // goes last because its destructor deletes the files in it.
        m_launch.reset();
        m_instance.reset();
        m_services.reset();
        m_dir.reset();
    }

    void storesTheFactsOfANewJava()
    {
        bool succeeded = false;
        const QStringList lines = runCheck(&succeeded);
        QVERIFY(succeeded);
        QCOMPARE(lines, (QStringList{"Launcher|Java path is:\n  " + javaPath(), "Launcher|Checking Java version...",
                                     "Launcher|Java is version 17.0.9, using 64 (amd64) architecture, from Eclipse "
                                     "Adoptium"}));
        QCOMPARE(settings().value("JavaVersion").toString(), QStringLiteral("17.0.9"));
        // The architecture is stored twice: "amd64" as the script printed it, and the 64 derived
        // from it.
        QCOMPARE(settings().value("JavaArchitecture").toString(), QStringLiteral("64"));
        QCOMPARE(settings().value("JavaRealArchitecture").toString(), QStringLiteral("amd64"));
        QCOMPARE(settings().value("JavaVendor").toString(), QStringLiteral("Eclipse Adoptium"));
        const qint64 modified = QFileInfo(javaPath()).lastModified().toMSecsSinceEpoch();
        // The signature covers the modification time in milliseconds and the path, so a change of
        // either makes the stored facts stale.
        QCOMPARE(settings().value("JavaSignature").toString(), CheckJava::signature(modified, javaPath()));
    }

    void checksAgainOnlyWhenTheBinaryOrTheFactsChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("checksAgain");
        QTest::newRow("nothing") << "nothing" << false;
        QTest::newRow("binary touched") << "touch" << true;
        // Here the path and the binary, and so the signature, stay the same; one empty fact is
        // enough to force a new check.
        QTest::newRow("vendor missing") << "vendor" << true;
        QTest::newRow("other path") << "path" << true;
    }

    void checksAgainOnlyWhenTheBinaryOrTheFactsChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, checksAgain);
        bool succeeded = false;
        // This first check fills the settings. Its lines are dropped, as only the second check is
        // judged.
        runCheck(&succeeded);
        QVERIFY(succeeded);

        if (change == "touch") {
            QFile java(javaPath());
            QVERIFY(java.open(QIODevice::ReadWrite));
            // ReadWrite opens the file without emptying it, so only its time changes. The new time
            // is an hour in the past: a different time counts, not just a later one.
            QVERIFY(java.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        } else if (change == "vendor") {
            settings().setValue("JavaVendor", QString());
        } else if (change == "path") {
            const QString other = m_dir->filePath("other/bin/java");
            // The other java prints the same facts, so a new check can't be due to its answer.
            QVERIFY(FakeJava::write(other, FakeJava::printing("amd64", "17.0.9", "Eclipse Adoptium")));
            settings().setValue("JavaPath", other);
        }
        const QStringList lines = runCheck(&succeeded);
        QVERIFY(succeeded);
        QCOMPARE(lines.contains("Launcher|Checking Java version..."), checksAgain);
        // The version line is logged in all rows; without a new check it comes from the stored
        // settings.
        QCOMPARE(lines.last(),
                 QStringLiteral("Launcher|Java is version 17.0.9, using 64 (amd64) architecture, from Eclipse Adoptium"));
    }

    void refusesAJavaThatCannotBeFound_data()
    {
        QTest::addColumn<bool>("overridden");
        QTest::addColumn<QString>("warning");
        QTest::newRow("from the global settings")
            << false << "Warning|The Java binary \"%1\" couldn't be found. Please set up Java in the settings.";
        QTest::newRow("instance override")
            << true << "Warning|The Java binary \"%1\" couldn't be found. Please fix the Java path override in the "
                       "instance's settings or disable it.";
    }

    void refusesAJavaThatCannotBeFound()
    {
        QFETCH(bool, overridden);
        QFETCH(QString, warning);
        // The process id makes it unlikely that such a program exists. The two leading spaces must
        // show up in the warning, which quotes the path as entered.
        const QString entered = "  missing-java-" + QString::number(QCoreApplication::applicationPid());
        settings().setValue("JavaPath", entered);
        settings().setValue("OverrideJavaLocation", overridden);
        bool succeeded = true;
        QString failure;
        const QStringList lines = runCheck(&succeeded, &failure);
        QVERIFY(!succeeded);
        QCOMPARE(failure, QStringLiteral("Java path is not valid."));
        QCOMPARE(lines, QStringList{warning.arg(entered)});
    }

    void acceptsAJavaNamedOnTheSearchPath()
    {
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_dir->filePath("jdk/bin")) + ':' + oldPath);
        settings().setValue("JavaPath", "java");
        bool succeeded = false;
        const QStringList lines = runCheck(&succeeded);
        // PATH is restored before the first check, because a failing QVERIFY returns at once and
        // would leave the changed PATH to later tests.
        qputenv("PATH", oldPath);
        QVERIFY(succeeded);
        QCOMPARE(lines.first(), "Launcher|Java path is:\n  " + javaPath());
    }

    void failsWithoutTheCheckerProgram()
    {
        m_services->jarFiles.clear();
        bool succeeded = true;
        QString failure;
        const QStringList lines = runCheck(&succeeded, &failure);
        QVERIFY(!succeeded);
        const QString text = "Java checker library could not be found. Please check your installation.";
        QCOMPARE(failure, text);
        QCOMPARE(lines.last(), "Fatal|" + text);
    }

    void reportsWhatTheCheckerSaw_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QStringList>("tail");
        // The script's error text ends with a line break, which gives the empty "Error|" entry
        // after it.
        QTest::newRow("java cannot start")
            << QByteArray("echo 'Error: could not create the VM' >&2\nexit 1\n") << false
            << QStringList{"Error|Could not start java:", "Error|Error: could not create the VM", "Error|",
                           "Launcher|\nCheck your Java settings."};
        // Output that can't be understood only brings a warning: the step succeeds and the launch
        // may go on.
        QTest::newRow("unreadable output")
            << QByteArray("echo 'hello'\n") << true
            << QStringList{"Error|Java checker returned some invalid data we don't understand:", "Warning|hello",
                           "Warning|", "Launcher|\nMinecraft might not start properly."};
    }

    void reportsWhatTheCheckerSaw()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, succeeds);
        QFETCH(QStringList, tail);
        QVERIFY(FakeJava::write(javaPath(), script));
        bool succeeded = !succeeds;
        QString failure;
        const QStringList lines = runCheck(&succeeded, &failure);
        QCOMPARE(succeeded, succeeds);
        if (!succeeds)
            QCOMPARE(failure, QStringLiteral("Could not start java!"));
        // The first two lines are the path and "Checking Java version...", the same for both rows.
        QCOMPARE(lines.mid(2), tail);
        // Nothing was learnt, so the next launch checks again.
        QVERIFY(settings().value("JavaSignature").toString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(CheckJavaTest)
#include "CheckJavaTest.moc"
