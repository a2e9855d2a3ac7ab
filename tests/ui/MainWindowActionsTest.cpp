/*
 * Drives a real MainWindow through its named actions, keys and view signals, then checks what
 * reached the recording host, the scripted dialogs, the instance list and the disk. init() builds
 * a new bench with the instances alpha and beta before each data row, and cleanup() takes it down
 * after it. A test puts its answers and settings into the bench first, builds the window with
 * makeWindow(), triggers something and compares the records. The window is a local of the test
 * function, so it is gone before cleanup() releases the services it points to. ScriptedTask
 * supplies the tasks whose ending the task tests need to know beforehand.
 */
#include "ui/mainwindow/MainWindow.h"

#include "core/settings/SettingsObject.h"
#include "core/tasks/Task.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "tests/minecraft/instances/ScriptedInstancePrompter.h"
#include "tests/ui/MainWindowFakes.h"
#include "ui/instanceview/InstanceView.h"
#include "ui/instanceview/NoReturnTextEdit.h"

#include <QAction>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {

// Ends as it is told when started.
class ScriptedTask : public Task {
public:
    // The data tables carry these values as int, and the tests cast them back to End when they
    // build the task.
    enum class End { Succeed, Fail, Abort, Run };
    explicit ScriptedTask(End end, QStringList warnings = {}) : m_end(end), m_warnings(std::move(warnings)) {}

protected:
    void executeTask() override
    {
        // The warnings go in before the ending is emitted, so they are already on the task when a
        // listener reacts to its end.
        for (const QString &warning : m_warnings)
            addWarning(warning);
        // Set ahead of the branches, so that the task already allows aborting when the last one
        // calls abort() on itself.
        setAbortable(true);
        if (m_end == End::Succeed)
            emitSucceeded();
        else if (m_end == End::Fail)
            emitFailed(QStringLiteral("broken"));
        else if (m_end == End::Abort)
            abort();
    }

private:
    End m_end;
    QStringList m_warnings;
};

} // namespace

class MainWindowActionsTest : public QObject {
    Q_OBJECT

    MainWindowBench m_bench;
    // Target folder of the trash function that init() installs. It is set again for each row,
    // because each bench has a new data folder.
    QString m_bin;

    // The selection has to be in the settings before the window is constructed, since the window
    // takes its first selection from there. An empty id gives a window with nothing selected. The
    // caller owns the window and must let it go before the bench is torn down.
    std::unique_ptr<MainWindow> makeWindow(const QString &selected = {})
    {
        m_bench.fixture->global().setValue(QStringLiteral("SelectedInstance"), selected);
        return std::make_unique<MainWindow>(m_bench.services());
    }

    // The name has to be the object name of an action below the window, as findChild() gives null
    // for anything else.
    static bool enabled(const MainWindow &window, const char *name)
    {
        return window.findChild<QAction *>(QString::fromLatin1(name))->isEnabled();
    }

    // Looks the id up in the list on each call, so a test need not keep a pointer across a step
    // that changes the list.
    BaseInstance *instance(const char *id) const { return m_bench.instances->findInstance(QString::fromLatin1(id)); }

    // Asks the disk and not the list, so the delete and undo tests see what really happened to the
    // files.
    bool folderExists(const char *id) const
    {
        return QDir(m_bench.fixture->instanceRoot(QStringLiteral("instances"), QString::fromLatin1(id))).exists();
    }

private slots:
    // Qt Test calls this before each data row, and a failed check in here keeps that row's test
    // function from running.
    void init()
    {
        QVERIFY(m_bench.setUp());
        // A trash of our own: the desktop's is not the test's to fill.
        m_bin = m_bench.fixture->path(QStringLiteral("bin"));
        // The folder must be there before the first delete, because QDir::rename() does not create
        // the parent of its target.
        QVERIFY(QDir().mkpath(m_bin));
        // The result says whether the folder was moved, and the second parameter hands back where
        // it went. For ".../instances/alpha" that is the bin path plus "/alpha". The bin path is
        // captured by value, so the function does not depend on this object's member.
        m_bench.instances->setMoveToTrash([bin = m_bin](const QString &path, QString *pathInTrash) {
            const QString target = bin + QLatin1Char('/') + QFileInfo(path).fileName();
            *pathInTrash = target;
            return QDir().rename(path, target);
        });
    }

    // A failed check returns early from the test function and still destroys its window, so the
    // window is gone by now in that case too.
    void cleanup() { m_bench.tearDown(); }

    void actionsFollowTheSelection_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("state"); // "idle", "running", "broken"
        QTest::addColumn<bool>("launch");
        QTest::addColumn<bool>("kill");
        // The launch and kill values of this row are not compared, as the test looks at those two
        // actions only when something is selected.
        QTest::newRow("nothing selected") << "" << "idle" << false << false;
        QTest::newRow("idle") << "alpha" << "idle" << true << false;
        QTest::newRow("running") << "alpha" << "running" << false << true;
        QTest::newRow("broken") << "alpha" << "broken" << false << false;
    }

    void actionsFollowTheSelection()
    {
        QFETCH(QString, selected);
        QFETCH(QString, state);
        QFETCH(bool, launch);
        QFETCH(bool, kill);
        const auto window = makeWindow(selected);
        // Without a selection this is null and the state column has no effect.
        if (BaseInstance *chosen = window->selectedInstance()) {
            // The window follows the instance's own signals, without being told.
            if (state == "running")
                chosen->setRunning(true);
            if (state == "broken") {
                // The flag is set before the signal, so a window that refreshes on
                // profilerChanged() already reads the new value.
                chosen->setBroken(true);
                emit chosen->profilerChanged();
            }
        }
        const bool any = !selected.isEmpty();
        QCOMPARE(window->findChild<QToolBar *>(QStringLiteral("instanceToolBar"))->isEnabled(), any);
        // These follow the selection alone. In the running row actionDeleteInstance is still
        // enabled, and the refusal comes only when it is triggered, as deleteAsksAndTrashes()
        // checks.
        for (const char *name : {"actionEditInstance", "actionChangeInstGroup", "actionViewSelectedInstFolder",
                                 "actionExportInstance", "actionDeleteInstance", "actionCopyInstance",
                                 "actionCreateInstanceShortcut"})
            QVERIFY2(enabled(*window, name) == any, name);
        if (any) {
            QCOMPARE(enabled(*window, "actionLaunchInstance"), launch);
            QCOMPARE(enabled(*window, "actionKillInstance"), kill);
        }
        // The running state is taken back while window and instance still exist. The check is for
        // the row with nothing selected.
        if (window->selectedInstance())
            window->selectedInstance()->setRunning(false);
    }

    void launchesOnlyWhatCanStart_data()
    {
        QTest::addColumn<QString>("trigger"); // "action" or "double click"
        QTest::addColumn<QString>("state");   // "idle", "running", "preparing"
        QTest::addColumn<bool>("editOnDoubleClick");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("action, idle") << "action" << "idle" << false << QStringList{"launch alpha"};
        QTest::newRow("action, running") << "action" << "running" << false << QStringList{};
        QTest::newRow("double click, idle") << "double click" << "idle" << false << QStringList{"launch alpha"};
        QTest::newRow("double click, running") << "double click" << "running" << false << QStringList{};
        QTest::newRow("double click, launch being prepared") << "double click" << "preparing" << false
                                                             << QStringList{};
        // The blank at the end is the separator FakeHost puts before the page id, which is empty
        // here. The instance is running, which shows that a running instance can still be opened
        // for editing.
        QTest::newRow("double click edits") << "double click" << "running" << true << QStringList{"window alpha "};
    }

    void launchesOnlyWhatCanStart()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, state);
        QFETCH(bool, editOnDoubleClick);
        QFETCH(QStringList, calls);
        // Stored before the window is built, so the test does not depend on the window noticing a
        // later change.
        m_bench.fixture->global().setValue(QStringLiteral("EditInstanceOnDoubleClick"), editOnDoubleClick);
        const auto window = makeWindow(QStringLiteral("alpha"));
        BaseInstance *alpha = instance("alpha");
        if (state == "running")
            alpha->setRunning(true);
        if (state == "preparing")
            alpha->holdForLaunch();
        // The two triggers test different guards. QAction::trigger() does nothing on a disabled
        // action, so the running row relies on the action's enabled state. The activated signal
        // goes past that state, so the window itself has to turn the launch down.
        if (trigger == "action") {
            window->findChild<QAction *>(QStringLiteral("actionLaunchInstance"))->trigger();
        } else {
            auto *view = window->findChild<InstanceView *>();
            // Emitting the signal with the current index spares the test a visible window and the
            // position of the cell.
            emit view->activated(view->selectionModel()->currentIndex());
        }
        // The whole list is compared, so a second launch or an unexpected extra request fails the
        // row as well.
        QCOMPARE(m_bench.host.calls, calls);
        if (state == "running")
            alpha->setRunning(false);
        // Pairs with holdForLaunch() above, so the hold does not outlast the row.
        if (state == "preparing")
            alpha->releaseLaunchHold();
    }

    void deleteAsksAndTrashes_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("linked");       // beta uses alpha's files
        QTest::addColumn<bool>("trashWorks");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("undoable");
        QTest::addColumn<QString>("firstBox");
        // The expected text has no "ask" in front because this is a plain message box. The answer
        // is set to yes, so it cannot be a declined question that keeps the folder.
        QTest::newRow("running is refused") << true << true << false << true << false << false
                                            << "Cannot Delete Running Instance";
        QTest::newRow("declined") << false << false << false << true << false << false << "ask Confirm Deletion";
        QTest::newRow("trashed") << false << true << false << true << true << true << "ask Confirm Deletion";
        // When the move to the trash fails the folder still goes, but there is nothing left to
        // undo.
        QTest::newRow("no trash: deleted for good") << false << true << false << false << true << false
                                                    << "ask Confirm Deletion";
        // The first question is answered with yes and the folder stays all the same, because the
        // question about linked instances comes after it.
        QTest::newRow("linked, kept") << false << true << true << true << false << false << "ask Confirm Deletion";
    }

    void deleteAsksAndTrashes()
    {
        QFETCH(bool, running);
        QFETCH(bool, confirm);
        QFETCH(bool, linked);
        QFETCH(bool, trashWorks);
        QFETCH(bool, deleted);
        QFETCH(bool, undoable);
        QFETCH(QString, firstBox);
        if (linked) {
            // The setting holds a JSON array as text. With alpha's id in it, beta counts as using
            // alpha's files.
            instance("beta")->settingsObject()->setValue(QStringLiteral("linkedInstances"),
                                                         QStringLiteral("[\"alpha\"]"));
        }
        // Replaces the function from init() by one that reports failure and leaves the folder
        // where it is.
        if (!trashWorks)
            m_bench.instances->setMoveToTrash([](const QString &, QString *) { return false; });
        // Has to exist before the key is pressed and until kinds() is read below, as it records
        // the question about linked instances.
        ScriptedInstancePrompter prompter;
        m_bench.dialogs.answer = confirm;
        const auto window = makeWindow(QStringLiteral("alpha"));
        if (running)
            instance("alpha")->setRunning(true);
        // The Delete key on the grid is the action.
        QTest::keyClick(window->findChild<InstanceView *>(), Qt::Key_Delete);
        // Checked first because first() must not be called on an empty list.
        QVERIFY(!m_bench.dialogs.shown.isEmpty());
        QVERIFY2(m_bench.dialogs.shown.first().startsWith(firstBox), qPrintable(m_bench.dialogs.shown.first()));
        // The question has to name the instance in quotes, followed by a full stop and a line
        // break.
        if (confirm && !running)
            QVERIFY(m_bench.dialogs.shown.first().contains("\"alpha\".\n"));
        QCOMPARE(prompter.kinds().contains(ScriptedInstancePrompter::Kind::LinkedInstances), linked);
        QCOMPARE(!folderExists("alpha"), deleted);
        // With a failing trash, deleted is true and trashWorks false, so the bin must not hold the
        // folder although it is gone from the instances.
        QCOMPARE(QDir(m_bin).exists(QStringLiteral("alpha")), deleted && trashWorks);
        QCOMPARE(enabled(*window, "actionUndoTrashInstance"), undoable);
        QCOMPARE(window->selectedInstance() == nullptr, deleted);
        // The stored selection has to be emptied too, or the next window would start with an id
        // that no longer exists.
        if (deleted)
            QVERIFY(m_bench.fixture->global().value(QStringLiteral("SelectedInstance")).toString().isEmpty());
        // The instance can still be looked up here, since deletion is refused in the only running
        // row.
        if (running)
            instance("alpha")->setRunning(false);
    }

    // Goes through the trash function of init(): the delete moves the folder into the bin, the
    // undo has to bring it back. Only one deletion was made, so the undo action must be disabled
    // again afterwards.
    void undoBringsTheTrashedInstanceBack()
    {
        m_bench.dialogs.answer = true;
        const auto window = makeWindow(QStringLiteral("alpha"));
        window->findChild<QAction *>(QStringLiteral("actionDeleteInstance"))->trigger();
        QVERIFY(!folderExists("alpha"));
        window->findChild<QAction *>(QStringLiteral("actionUndoTrashInstance"))->trigger();
        QVERIFY(folderExists("alpha"));
        QVERIFY(!enabled(*window, "actionUndoTrashInstance"));
    }

    void f5ReloadsTheList()
    {
        const auto window = makeWindow();
        // Written after the list was loaded and the window built, so the first load cannot have
        // found it.
        QVERIFY(m_bench.fixture->writeInstance(QStringLiteral("instances"), QStringLiteral("gamma"), "name=gamma\n"));
        QTest::keyClick(window->findChild<InstanceView *>(), Qt::Key_F5);
        QVERIFY(m_bench.instances->findInstance(QStringLiteral("gamma")));
    }

    void renameEditsTheSelectedCell_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::newRow("selected") << "alpha";
        QTest::newRow("nothing selected") << "";
    }

    void renameEditsTheSelectedCell()
    {
        QFETCH(QString, selected);
        const auto window = makeWindow(selected);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *view = window->findChild<InstanceView *>();
        QTest::keyClick(view, Qt::Key_F2);
        // The editor of a cell is a child widget of the view, so finding one means that F2 started
        // editing. With nothing selected none may appear.
        QCOMPARE(view->findChild<NoReturnTextEdit *>() != nullptr, !selected.isEmpty());
    }

    void taskRunnerReportsTheEnd_data()
    {
        QTest::addColumn<int>("end");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("failed") << int(ScriptedTask::End::Fail) << QStringList{} << QStringList{"Error: broken"};
        // Several warnings end up in one box, joined by line breaks, and not in a box each.
        QTest::newRow("warned") << int(ScriptedTask::End::Succeed) << QStringList{"one", "two"}
                                << QStringList{"Warnings: one\ntwo"};
        QTest::newRow("clean") << int(ScriptedTask::End::Succeed) << QStringList{} << QStringList{};
        QTest::newRow("aborted") << int(ScriptedTask::End::Abort) << QStringList{} << QStringList{};
    }

    void taskRunnerReportsTheEnd()
    {
        QFETCH(int, end);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, shown);
        const auto window = makeWindow();
        // The task lives on the stack, so executeTaskWithDialog() must neither delete it nor
        // return before it has ended.
        ScriptedTask task(ScriptedTask::End(end), warnings);
        window->executeTaskWithDialog(window.get(), &task);
        QVERIFY(task.isFinished());
        QCOMPARE(m_bench.dialogs.shown, shown);
    }

    void startedTasksAreReleased_data()
    {
        QTest::addColumn<int>("end");
        QTest::newRow("succeeded") << int(ScriptedTask::End::Succeed);
        QTest::newRow("failed") << int(ScriptedTask::End::Fail);
        QTest::newRow("aborted") << int(ScriptedTask::End::Abort);
    }

    void startedTasksAreReleased()
    {
        QFETCH(int, end);
        const auto window = makeWindow();
        // The task has no parent and startTask() takes it over. QPointer turns null when the
        // object is destroyed, which is how the test sees the release without touching a dead
        // pointer.
        QPointer<Task> task(new ScriptedTask(ScriptedTask::End(end)));
        // Called by name through the meta-object, so the method has to stay invokable with a Task
        // pointer. invokeMethod() returns false if no such method is found.
        QVERIFY(QMetaObject::invokeMethod(window.get(), "startTask", Q_ARG(Task *, task.data())));
        // Retries while events are processed, so a deletion that is deferred to the event loop
        // counts too.
        QTRY_VERIFY(task.isNull());
    }

    void newInstanceStoresTheChoice_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }

    void newInstanceStoresTheChoice()
    {
        QFETCH(bool, accepted);
        SettingsObject &settings = m_bench.fixture->global();
        settings.setValue(QStringLiteral("LastUsedGroupForNewInstance"), QStringLiteral("Old"));
        // When cancelled, dialogs.newInstance stays an empty optional, which is what the dialog
        // then returns.
        if (accepted) {
            NewInstanceChoice choice;
            choice.group = QStringLiteral("Modded");
            choice.instanceRoot = m_bench.fixture->path(QStringLiteral("instances"));
            m_bench.dialogs.newInstance = choice;
        }
        const auto window = makeWindow();
        window->findChild<QAction *>(QStringLiteral("actionAddInstance"))->trigger();
        QCOMPARE(m_bench.dialogs.newInstanceRequests.size(), 1);
        QCOMPARE(m_bench.dialogs.newInstanceRequests.first().group, QStringLiteral("Old"));
        QCOMPARE(settings.value(QStringLiteral("LastUsedGroupForNewInstance")).toString(),
                 accepted ? QStringLiteral("Modded") : QStringLiteral("Old"));
        // After cancelling, the value is still the empty default that the bench registered.
        QCOMPARE(settings.value(QStringLiteral("LastUsedInstDirForNewInstance")).toString(),
                 accepted ? m_bench.fixture->path(QStringLiteral("instances")) : QString());
    }

    void copyMakesANewInstance_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("copied") << true;
        QTest::newRow("cancelled") << false;
    }

    void copyMakesANewInstance()
    {
        QFETCH(bool, accepted);
        m_bench.instances->assignGroup(QStringLiteral("alpha"), QStringLiteral("Modded"));
        if (accepted) {
            CopyInstanceChoice choice;
            // The blanks around the name have to be trimmed, as the list is searched for "Copied"
            // below.
            choice.name = QStringLiteral("  Copied  ");
            choice.group = QStringLiteral("Modded");
            m_bench.dialogs.copy = choice;
        }
        const auto window = makeWindow(QStringLiteral("alpha"));
        window->findChild<QAction *>(QStringLiteral("actionCopyInstance"))->trigger();
        QCOMPARE(m_bench.dialogs.copySources, QStringList{"alpha"});
        // The names are collected from all rows because the test does not know the id the copy
        // gets.
        QStringList names;
        for (int row = 0; row < m_bench.instances->rowCount(); ++row)
            names << m_bench.instances->instanceAt(row)->instanceName();
        QCOMPARE(names.contains(QStringLiteral("Copied")), accepted);
        QVERIFY2(m_bench.dialogs.shown.isEmpty(), qPrintable(m_bench.dialogs.shown.join('\n')));
    }
};

// Supplies main() with an application object and runs the private slots. The moc include has to
// follow the class, since a Q_OBJECT class defined in a .cpp file needs its generated code there.
QTEST_MAIN(MainWindowActionsTest)
#include "MainWindowActionsTest.moc"
