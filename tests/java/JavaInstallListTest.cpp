/*
 * Runs Java detection over a temporary folder of scripts and checks which installs the list keeps,
 * in what order, and what its roles return. Each test gets a new fixture, writes its scripts below
 * the Java folder, creates a list, asks it for a load task and waits for that task to end before
 * it reads the rows. The tests also cover a second request during a running detection, an absent
 * folder, a missing checker jar and missing settings, and in each of these the detection must
 * still succeed.
 */
#include "java/JavaInstall.h"
#include "java/JavaInstallList.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/java/FakeJava.h"
#include "tests/java/JavaFolderFixture.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <memory>

// Detection over the launcher's own Java folder, filled with stand-in javas.
class JavaInstallListTest : public QObject {
    Q_OBJECT

private:
    // Made anew for each test, so the javas one test writes are not found by the next.
    std::unique_ptr<JavaFolderFixture> m_env;

    QString javaFolder() const { return m_env->javaFolder(); }

    // Waits for the detection to end; false when it did not end in time.
    static bool waitForLoad(JavaInstallList &list, const Task::Ptr &task)
    {
        TaskEndRecorder recorder(task.get());
        if (!QTest::qWaitFor([&recorder] { return recorder.ended(); }, 10000))
            return false;
        // Asks for more than an end: success and the end must be reported once each, in this
        // order, and the list must be ready. A detection that fails therefore gives false as well.
        return recorder.events == QStringList({"succeeded", "finished"}) && list.isReady();
    }

private slots:
    void init()
    {
        m_env = std::make_unique<JavaFolderFixture>(
            QList<QPair<const char *, QVariant>>{{"NumberOfConcurrentTasks", 2}});
        QVERIFY2(m_env->error().isEmpty(), qPrintable(m_env->error()));
    }

    // Removes the temporary folder and its scripts after each test, not only when the next one
    // begins.
    void cleanup() { m_env.reset(); }

    void keepsWorkingJavasSorted()
    {
        // The three working javas lie at different depths, in bin, in jre/bin and directly in the
        // runtime's folder, and all three must be found.
        QVERIFY(FakeJava::write(javaFolder() + "/temurin-17/bin/java", FakeJava::printing("amd64", "17.0.2", "Eclipse")));
        QVERIFY(FakeJava::write(javaFolder() + "/legacy/jre/bin/java", FakeJava::printing("amd64", "1.8.0_292", "Oracle")));
        QVERIFY(FakeJava::write(javaFolder() + "/arm/java", FakeJava::printing("aarch64", "21", "Azul")));
        // This script and the next fail in different ways: one exits with an error, the other ends
        // normally but prints nothing that describes a Java. Both must be left out.
        QVERIFY(FakeJava::write(javaFolder() + "/broken/bin/java", "exit 1\n"));
        QVERIFY(FakeJava::write(javaFolder() + "/garbage/bin/java", "echo nonsense\n"));
        // The script's text describes a working Java 11, but it is written with the plain file
        // helper instead of FakeJava::write, and the list must not contain it.
        QVERIFY(TestFiles::write(javaFolder() + "/notexec/bin/java", FakeJava::printing("amd64", "11", "X")));

        JavaInstallList list(nullptr, true);
        // Watches the model from here on and fails the test when the rows change without the
        // signals a view relies on.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(list.status(), JavaInstallList::Status::NotLoaded);
        const Task::Ptr task = list.createLoadTask(false);
        QVERIFY(task);
        QCOMPARE(list.status(), JavaInstallList::Status::Loading);
        QVERIFY(waitForLoad(list, task));
        QCOMPARE(list.status(), JavaInstallList::Status::Loaded);

        // Architecture first, then version.
        const QStringList expectedPaths{
            javaFolder() + "/arm/java",
            javaFolder() + "/legacy/jre/bin/java",
            javaFolder() + "/temurin-17/bin/java",
        };
        // Three of the six files remain. "aarch64" comes before "amd64", so Java 21 is first, and
        // within amd64 1.8.0_292 comes before 17.0.2. Equal sizes also keep the loop from reading
        // past the expected paths.
        QCOMPARE(list.rowCount(), expectedPaths.size());
        for (int row = 0; row < list.rowCount(); ++row) {
            const QModelIndex index = list.index(row);
            QCOMPARE(list.data(index, BaseVersionList::PathRole).toString(), expectedPaths[row]);
            // The role hands out the base type, so the cast has to succeed before the fields of a
            // Java install can be read.
            const auto install = std::dynamic_pointer_cast<JavaInstall>(
                list.data(index, BaseVersionList::BaseVersionRole).value<BaseVersion::Ptr>());
            QVERIFY(install);
            QCOMPARE(install->path, expectedPaths[row]);
            QCOMPARE(list.data(index, BaseVersionList::VersionRole).toString(), install->version.text);
            QCOMPARE(list.data(index, BaseVersionList::VersionIdRole).toString(), install->version.text);
            QCOMPARE(list.data(index, BaseVersionList::ArchitectureRole).toString(), install->arch);
            QCOMPARE(list.data(index, BaseVersionList::RecommendedRole), QVariant(false));
            // The value falls as the row rises, 0, -1, -2 here, so sorting by this role in
            // descending order keeps the order of the list.
            QCOMPARE(list.data(index, BaseVersionList::SortRole).toInt(), -row);
            QVERIFY(!list.data(index, BaseVersionList::TypeRole).isValid());
            QVERIFY(install->is64Bit);
        }
    }

    void oneDetectionAtATime()
    {
        QVERIFY(FakeJava::write(javaFolder() + "/a/bin/java", FakeJava::printing("amd64", "17", "X")));
        JavaInstallList list(nullptr, true);
        const Task::Ptr first = list.createLoadTask(false);
        // While the first detection runs, a second request must return the same task and not start
        // another.
        QCOMPARE(list.createLoadTask(false), first);
        QVERIFY(waitForLoad(list, first));
        QCOMPARE(list.rowCount(), 1);

        // A later call probes anew and finds what changed.
        QVERIFY(FakeJava::write(javaFolder() + "/b/bin/java", FakeJava::printing("amd64", "21", "X")));
        const Task::Ptr second = list.createLoadTask(false);
        QVERIFY(second);
        // The variable still holds the ended task, so a new task cannot have the same address and
        // the comparison tells the two apart.
        QVERIFY(second != first);
        QVERIFY(waitForLoad(list, second));
        // Two rows and not three: the second result replaces the first, although /a is found both
        // times.
        QCOMPARE(list.rowCount(), 2);
    }

    void nothingToProbeGivesAnEmptyLoadedList()
    {
        JavaInstallList list(nullptr, true); // the Java folder does not exist
        const Task::Ptr task = list.createLoadTask(false);
        // Finding nothing counts as success, so the task must still end with "succeeded" and leave
        // the list ready.
        QVERIFY(waitForLoad(list, task));
        QCOMPARE(list.rowCount(), 0);
    }

    void missingCheckerProgramStillEnds()
    {
        QVERIFY(FakeJava::write(javaFolder() + "/a/bin/java", FakeJava::printing("amd64", "17", "X")));
        // The java written above works, but without the jar it cannot be checked. The detection
        // must then end with an empty list instead of waiting or failing.
        m_env->services().jarFiles.clear();
        JavaInstallList list(nullptr, true);
        const Task::Ptr task = list.createLoadTask(false);
        QVERIFY(waitForLoad(list, task));
        QCOMPARE(list.rowCount(), 0);
    }

    void unsetConcurrencyStillRuns()
    {
        QVERIFY(FakeJava::write(javaFolder() + "/a/bin/java", FakeJava::printing("amd64", "17", "X")));
        // Only the pointer in the services is cleared; the fixture still owns the settings. With
        // no number of tasks to read, the detection must still probe the one java.
        m_env->services().settings = nullptr;
        JavaInstallList list(nullptr, true);
        const Task::Ptr task = list.createLoadTask(false);
        QVERIFY(waitForLoad(list, task));
        QCOMPARE(list.rowCount(), 1);
    }
};

QTEST_GUILESS_MAIN(JavaInstallListTest)

#include "JavaInstallListTest.moc"
