/*
 * Checks how MainWindow is wired together: its action table, menus, keys and stored toggles, and
 * above all how requests from the embedded VeltraneShellWidget reach the window's slots. The usual
 * path is to store a setting such as SelectedInstance, build the window on the MainWindowBench
 * fakes, emit a shell signal, and then read the shell's page and texts together with the calls
 * logged by the fake host and dialogs. The bench supplies two instances, alpha and beta, and some
 * tests mark the selected one as running through the window. KonamiCode and FrameHitTest are also
 * tested on their own, without a window. The last tests show the window for real, because focus
 * and geometry need that.
 */
#include "ui/mainwindow/MainWindow.h"

#include "core/BuildInfo.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "tests/ui/MainWindowFakes.h"
#include "tests/ui/OpenedUrls.h"
#include "ui/mainwindow/FrameHitTest.h"
#include "ui/mainwindow/KonamiCode.h"
#include "ui/mainwindow/MainWindowDialogs.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/icons/IconList.h"
#include "ui/instanceview/InstanceView.h"
#include "ui/instanceview/ListViewDelegate.h"
#include "ui/pages/PageContainer.h"
#include "tests/ui/pages/FakePage.h"
#include "ui/shell/VeltraneShellWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QStatusBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <QVBoxLayout>

#include <memory>

namespace {

// Renames "&Kill" and "No instance selected" of the window's context, and nothing else.
class KillTranslator : public QTranslator {
public:
    // A translator that has loaded no file counts as empty, and installTranslator then returns
    // false and sends no language change. Saying otherwise makes the installation take effect.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string means "not translated here", so Qt goes on to the next translator and in
        // the end to the source text.
        if (qstrcmp(context, "MainWindow") != 0)
            return {};
        if (qstrcmp(source, "&Kill") == 0)
            return QStringLiteral("&Beenden");
        if (qstrcmp(source, "No instance selected") == 0)
            return QStringLiteral("Keine Instanz");
        return {};
    }
};

QStringList actionNames(const QList<QAction *> &actions)
{
    // Turns a menu into a list that can be compared in one go, with "|" for a separator. An action
    // without an object name gives an empty string.
    QStringList names;
    for (QAction *action : actions)
        names << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
    return names;
}

} // namespace

// Like the status tests, this class shares one bench between its functions and has it set up and
// torn down around each data row.
class MainWindowTest : public QObject {
    Q_OBJECT

    MainWindowBench m_bench;

    std::unique_ptr<MainWindow> makeWindow() { return std::make_unique<MainWindow>(m_bench.services()); }

    static QAction *action(const MainWindow &window, const QString &name)
    {
        return window.findChild<QAction *>(name);
    }

    static VeltraneShellWidget *shellOf(const MainWindow &window)
    {
        // Looked up by type alone, which is enough as long as the window holds a single shell.
        return window.findChild<VeltraneShellWidget *>();
    }

    // One round of the controls Tab reaches, starting at the Home button, each named by its
    // object name, a nav button by its text as well.
    static QStringList tabWalk(QWidget *window)
    {
        QStringList walk;
        // Each step notes the focused widget and then sends it a Tab. The limit of 80 ends the
        // walk, since Tab goes round without end; it has to be large enough for Home to be met
        // twice.
        for (int step = 0; step < 80; ++step) {
            QWidget *focus = QApplication::focusWidget();
            if (!focus)
                break;
            QString name = focus->objectName();
            // The sidebar buttons share one object name, so the button text is added to tell them
            // apart, as in "veltraneNavButton Home".
            if (name == QLatin1String("veltraneNavButton"))
                name += QLatin1Char(' ') + qobject_cast<QAbstractButton *>(focus)->text();
            walk << name;
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        if (QApplication::focusWidget() == nullptr)
            QTest::keyClick(window, Qt::Key_Tab);
        // The walk may begin anywhere, so one round is cut out between two visits to Home. From
        // Settings, Home, Play, Settings, Home the result is Home, Play, Settings: home is 1,
        // again is 4, and three names are kept.
        const int home = walk.indexOf(QStringLiteral("veltraneNavButton Home"));
        const int again = walk.indexOf(QStringLiteral("veltraneNavButton Home"), home + 1);
        // Without two visits to Home there is no full round, and the raw walk is returned so that
        // a failing check can print it.
        return home < 0 || again < 0 ? walk : walk.mid(home, again - home);
    }

private slots:
    void init() { QVERIFY(m_bench.setUp()); }

    void cleanup() { m_bench.tearDown(); }

    void actionTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QKeySequence>>("shortcuts");
        QTest::addColumn<bool>("visible");
        // Whether the bug tracker and Discord entries are visible depends on the build's
        // addresses, so their rows take the expected value from there and hold for any build.
        const BuildInfo &build = BuildInfo::current();
        // The standard keys differ between platforms, so the expected list is asked from Qt
        // instead of being written out.
        QTest::newRow("add") << "actionAddInstance" << "Add Instanc&e..."
                             << QKeySequence::keyBindings(QKeySequence::New) << true;
        QTest::newRow("kill") << "actionKillInstance" << "&Kill" << QList<QKeySequence>{QKeySequence("Ctrl+K")}
                              << true;
        QTest::newRow("copy") << "actionCopyInstance" << "Cop&y..." << QList<QKeySequence>{QKeySequence("Ctrl+D")}
                              << true;
        // The lists are compared with their order: Backspace comes first, then the platform's own
        // delete keys.
        QTest::newRow("delete") << "actionDeleteInstance" << "Dele&te"
                                << QList<QKeySequence>{QKeySequence("Backspace")} +
                                       QKeySequence::keyBindings(QKeySequence::Delete)
                                << true;
        QTest::newRow("no default account") << "actionNoDefaultAccount" << "No Default Account"
                                            << QList<QKeySequence>{QKeySequence("Ctrl+0")} << true;
        // The action exists but is hidden, as the bench's host has no updater unless a test sets
        // one; updaterShowsTheUpdateAction covers the other case.
        QTest::newRow("update without updater") << "actionCheckUpdate" << "&Update..." << QList<QKeySequence>{}
                                                << false;
        QTest::newRow("path install") << "actionAddToPATH" << "Install to &PATH" << QList<QKeySequence>{} << false;
        // Visible only when EnableCat is on, which this test does not set.
        QTest::newRow("cat") << "actionCAT" << "&Meow" << QList<QKeySequence>{} << false;
        QTest::newRow("bug tracker") << "actionReportBug" << "Report a Bug or Suggest a Feature"
                                     << QList<QKeySequence>{} << !build.bugTrackerUrl.isEmpty();
        QTest::newRow("discord") << "actionDISCORD" << "&Discord Guild" << QList<QKeySequence>{}
                                 << !build.discordUrl.isEmpty();
        QTest::newRow("about names the product")
            << "actionAbout" << QStringLiteral("&About %1").arg(build.displayName) << QList<QKeySequence>{} << true;
    }

    void actionTable()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QList<QKeySequence>, shortcuts);
        QFETCH(bool, visible);
        const auto window = makeWindow();
        QAction *found = action(*window, name);
        QVERIFY2(found, qPrintable(name));
        QCOMPARE(found->text(), text);
        QCOMPARE(found->shortcuts(), shortcuts);
        // An action's visibility is a property of its own, so it can be read although the window
        // is never shown.
        QCOMPARE(found->isVisible(), visible);
    }

    void updaterShowsTheUpdateAction()
    {
        // Set before the window is built, because the action's visibility is checked right after
        // construction.
        m_bench.host.updater = true;
        const auto window = makeWindow();
        QVERIFY(action(*window, "actionCheckUpdate")->isVisible());
        QVERIFY(window->isUpdateActionEnabled());
    }

    void menusKeepTheirOrder()
    {
        const auto window = makeWindow();
        QStringList titles;
        for (QAction *menu : window->menuBar()->actions())
            titles << menu->text();
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&View", "F&olders", "&Accounts", "&Help"}));
        const auto menuNames = [&window](const char *name) {
            return actionNames(window->findChild<QMenu *>(QString::fromLatin1(name))->actions());
        };
        // The separators are part of the expected list, so moving an entry to another group fails
        // the test as well.
        QCOMPARE(menuNames("fileMenu"),
                 (QStringList{"actionAddInstance", "|", "actionLaunchInstance", "actionKillInstance", "|",
                              "actionEditInstance", "actionChangeInstGroup", "actionViewSelectedInstFolder",
                              "actionExportInstance", "actionCopyInstance", "actionDeleteInstance",
                              "actionCreateInstanceShortcut", "|", "actionSettings", "actionCloseWindow"}));
        // A menu's actions() includes hidden entries, so the update and PATH entries are listed
        // here although actionTable expects them to be invisible.
        QCOMPARE(menuNames("helpMenu"),
                 (QStringList{"actionClearMetadata", "actionReportBug", "actionViewLog", "actionAddToPATH", "|",
                              "actionMATRIX", "actionDISCORD", "actionREDDIT", "|", "actionMoreNews",
                              "actionCheckUpdate", "actionOpenWiki", "actionAbout"}));
        // The tool bar's own toggles come after the view menu's entries.
        const QStringList view = menuNames("viewMenu");
        QCOMPARE(view.mid(0, 6), (QStringList{"actionChangeTheme", "|", "actionCAT", "actionToggleStatusBar",
                                              "actionLockToolbars", "|"}));
        // Six entries of the window's own plus two tool bar toggles. The toggles are only counted,
        // not named.
        QCOMPARE(view.size(), 8);
        // Every bar and the menu bar stay hidden behind the dashboard.
        QVERIFY(window->menuBar()->isHidden());
        // isHidden is true only for a widget that was hidden itself. For the children of a window
        // that is not shown yet, isVisible would be false anyway and prove nothing.
        QVERIFY(window->statusBar()->isHidden());
        for (QToolBar *bar : window->findChildren<QToolBar *>())
            QVERIFY2(bar->isHidden(), qPrintable(bar->objectName()));
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    }

    void popupMenuOffersTheToggles()
    {
        const auto window = makeWindow();
        // createPopupMenu hands its menu over to the caller, so the unique_ptr has to delete it.
        const std::unique_ptr<QMenu> menu(window->createPopupMenu());
        const QList<QAction *> actions = menu->actions();
        auto *mainBar = window->findChild<QToolBar *>("mainToolBar");
        QVERIFY(!actions.contains(mainBar->toggleViewAction()));
        // The window's own toggles have to be the last two entries. What comes before them is left
        // open, except that the main tool bar must not offer to hide itself.
        QCOMPARE(actionNames(actions.mid(actions.size() - 2)),
                 (QStringList{"actionToggleStatusBar", "actionLockToolbars"}));
    }

    void retranslatesOnLanguageChange()
    {
        const auto window = makeWindow();
        KillTranslator translator;
        // Installing sends a language change to the application, which posts it on to the windows.
        // The new text therefore arrives only once the event loop runs, hence the waiting
        // comparison below.
        QVERIFY(QCoreApplication::installTranslator(&translator));
        QTRY_COMPARE(action(*window, "actionKillInstance")->text(), QStringLiteral("&Beenden"));
        // No waiting is needed from here on: the check above has shown that the window has handled
        // the language change. The instance text is the status bar's first label.
        QCOMPARE(window->findChild<QStatusBar *>()->findChildren<QLabel *>().first()->text(),
                 QStringLiteral("Keine Instanz"));
        // The product's name goes into the help entries again, and no account keeps "Accounts".
        QCOMPARE(action(*window, "actionAbout")->text(),
                 QStringLiteral("&About %1").arg(BuildInfo::current().displayName));
        QCOMPARE(action(*window, "actionAccountsButton")->text(), QStringLiteral("Accounts"));
        // Removing the translator sends another language change, so the source text has to come
        // back. This also takes the local object out of the application before it is destroyed.
        QCoreApplication::removeTranslator(&translator);
        QTRY_COMPARE(action(*window, "actionKillInstance")->text(), QStringLiteral("&Kill"));
    }

    void altTogglesTheMenuBar_data()
    {
        QTest::addColumn<bool>("menuBarInsteadOfToolBar");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("tool bar mode") << false << true;
        QTest::newRow("menu bar mode") << true << false;
    }

    void altTogglesTheMenuBar()
    {
        QFETCH(bool, menuBarInsteadOfToolBar);
        QFETCH(bool, toggles);
        m_bench.fixture->global().setValue(QStringLiteral("MenuBarInsteadOfToolBar"), menuBarInsteadOfToolBar);
        const auto window = makeWindow();
        // The bar starts out hidden in both modes; the setting decides only whether Alt may bring
        // it up.
        QVERIFY(window->menuBar()->isHidden());
        // Other keys never touch it.
        QTest::keyRelease(window.get(), Qt::Key_Control);
        QVERIFY(window->menuBar()->isHidden());
        // It is the release of Alt that toggles the bar, so the test sends no press.
        QTest::keyRelease(window.get(), Qt::Key_Alt);
        QCOMPARE(!window->menuBar()->isHidden(), toggles);
    }

    void toggleSettingsAreReadAndStored_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << "true" << true;
        QTest::newRow("off") << "false" << false;
        // A text that is no bool is read as off and logged as a warning; it does not keep the
        // window from starting.
        QTest::newRow("broken") << "sideways" << false;
    }

    void toggleSettingsAreReadAndStored()
    {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        SettingsObject &settings = m_bench.fixture->global();
        settings.setValue(QStringLiteral("StatusBarVisible"), stored);
        settings.setValue(QStringLiteral("ToolbarsLocked"), stored);
        // The warnings come when the window reads the settings, so they have to be announced
        // before it is built. One is expected for each of the two settings, and the test fails if
        // either is missing.
        if (stored == "sideways") {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("StatusBarVisible.*sideways"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ToolbarsLocked.*sideways"));
        }
        const auto window = makeWindow();
        QCOMPARE(action(*window, "actionToggleStatusBar")->isChecked(), on);
        QCOMPARE(action(*window, "actionLockToolbars")->isChecked(), on);
        QCOMPARE(!window->statusBar()->isHidden(), on);
        // Locked means not movable, hence the negation. One bar is checked here and another after
        // the toggle, which shows that the lock covers both.
        QCOMPARE(window->findChild<QToolBar *>("newsToolBar")->isMovable(), !on);

        action(*window, "actionToggleStatusBar")->toggle();
        action(*window, "actionLockToolbars")->toggle();
        QCOMPARE(!window->statusBar()->isHidden(), !on);
        QCOMPARE(window->findChild<QToolBar *>("mainToolBar")->isMovable(), on);
        // The toggles write proper values back, so in the broken row the unreadable text is
        // replaced by true.
        QCOMPARE(settings.value(QStringLiteral("StatusBarVisible")).toBool(), !on);
        QCOMPARE(settings.value(QStringLiteral("ToolbarsLocked")).toBool(), !on);
    }

    void konamiCountsOnlyAnUnbrokenSequence_data()
    {
        const QList<int> sequence{Qt::Key_Up,   Qt::Key_Up,    Qt::Key_Down, Qt::Key_Down, Qt::Key_Left,
                                  Qt::Key_Right, Qt::Key_Left, Qt::Key_Right, Qt::Key_B,    Qt::Key_A};
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("triggers");
        QTest::newRow("once") << sequence << 1;
        QTest::newRow("twice in a row") << sequence + sequence << 2;
        QList<int> broken = sequence;
        // Position 5 lies between the first Left and the first Right: five right keys, then the
        // wrong one. The keys after it contain no Up and so cannot start the sequence again.
        broken.insert(5, Qt::Key_X);
        QTest::newRow("wrong key in the middle") << broken << 0;
        // A broken attempt leaves nothing behind: the complete sequence that follows counts once.
        QTest::newRow("wrong key, then the whole sequence") << broken + sequence << 1;
        // The third Up breaks the sequence and does not start a new one.
        QTest::newRow("wrong key is no new start") << QList<int>{Qt::Key_Up, Qt::Key_Up} + sequence << 0;
    }

    void konamiCountsOnlyAnUnbrokenSequence()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, triggers);
        KonamiCode code;
        QSignalSpy triggered(&code, &KonamiCode::triggered);
        // In the row with two extra Ups, keys 1 and 2 match and key 3 resets the progress without
        // being counted. Key 4, an Up, is then the first match, and key 5, a Down where the second
        // Up is due, resets it again. No Up is left after that, so the count stays 0.
        for (int key : keys)
            code.input(key);
        QCOMPARE(triggered.size(), triggers);
    }

    void konamiInTheGridSwitchesTheHiddenMode()
    {
        const auto window = makeWindow();
        auto *view = window->findChild<InstanceView *>();
        auto *mainBar = window->findChild<QToolBar *>("mainToolBar");
        // The keys are sent to the grid itself, so this also checks that the window passes the
        // grid's key presses on to the sequence counter.
        const auto typeSequence = [view] {
            for (Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right,
                                Qt::Key_Left, Qt::Key_Right, Qt::Key_B, Qt::Key_A})
                QTest::keyPress(view, key);
        };
        typeSequence();
        QVERIFY(mainBar->styleSheet().contains("qlineargradient"));
        // The same sequence switches the mode off again, which has to leave the bar with no style
        // sheet at all.
        typeSequence();
        QVERIFY(mainBar->styleSheet().isEmpty());
    }

    void frameHitTest_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<int>("edges");
        const int none = 0;
        // All points are tested against a frame of 100 by 80. The right band begins at 100 - 6 =
        // 94, so 93 is outside.
        QTest::newRow("w-7 is outside") << QPoint(93, 40) << false << none;
        QTest::newRow("w-6 is inside") << QPoint(94, 40) << false << int(Qt::RightEdge);
        // x = 100 is one past the last pixel column, 99, and still counts as the right edge.
        QTest::newRow("right border itself") << QPoint(100, 40) << false << int(Qt::RightEdge);
        // The left band runs from 0 to 6 inclusive; -1 and 7 are both outside.
        QTest::newRow("left band end") << QPoint(6, 40) << false << int(Qt::LeftEdge);
        QTest::newRow("past the left band") << QPoint(7, 40) << false << none;
        QTest::newRow("negative is outside") << QPoint(-1, 40) << false << none;
        QTest::newRow("top left") << QPoint(0, 0) << false << int(Qt::TopEdge | Qt::LeftEdge);
        // Both bands apply at once: 97 is at least 94 and 77 is at least 80 - 6 = 74, so the two
        // edges are combined into a corner.
        QTest::newRow("bottom right") << QPoint(97, 77) << false << int(Qt::BottomEdge | Qt::RightEdge);
        QTest::newRow("h-7 is outside") << QPoint(40, 73) << false << none;
        QTest::newRow("middle") << QPoint(50, 40) << false << none;
        // A maximised window has no edge to drag, so points that hit a band in the rows above give
        // none here.
        QTest::newRow("maximised corner") << QPoint(0, 0) << true << none;
        QTest::newRow("maximised right") << QPoint(94, 40) << true << none;
    }

    void frameHitTest()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, maximised);
        QFETCH(int, edges);
        QCOMPARE(int(FrameHitTest::edgesAt(point, QSize(100, 80), maximised)), edges);
    }

    void selectedInstanceIsRestored_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("selected");
        QTest::newRow("existing") << "beta" << "beta";
        QTest::newRow("empty") << "" << "";
        // The bench has no instance called gamma, so a stored id that no longer exists ends in no
        // selection, just like an empty one.
        QTest::newRow("gone") << "gamma" << "";
    }

    void selectedInstanceIsRestored()
    {
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        m_bench.fixture->global().setValue(QStringLiteral("SelectedInstance"), stored);
        const auto window = makeWindow();
        // A null selection is turned into an empty string, so all rows can be compared by id.
        QCOMPARE(window->selectedInstance() ? window->selectedInstance()->id() : QString(), selected);
        QCOMPARE(action(*window, "actionEditInstance")->isEnabled(), !selected.isEmpty());
        QCOMPARE(action(*window, "actionDeleteInstance")->isEnabled(), !selected.isEmpty());
    }

    void shellRequestsReachTheirSlots_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("page"); // -1: the page stays Home
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("shown"); // the busy, log or news text that must appear
        // alpha is no managed instance: Play and repair ask before they change it, and are declined.
        QTest::newRow("play") << "playRequested" << -1 << QStringList{} << "";
        // This is the only row that reaches the host: the test marks alpha as running for it, and
        // the kill is logged with the id.
        QTest::newRow("stop") << "stopRequested" << -1 << QStringList{"kill alpha"} << "";
        QTest::newRow("edit") << "editInstanceRequested" << int(VeltraneShellWidget::InstanceSettings) << QStringList{}
                              << "Configure the selected Minecraft instance.";
        QTest::newRow("settings") << "settingsRequested" << int(VeltraneShellWidget::Settings) << QStringList{}
                                  << "Launcher, Minecraft, Java and appearance settings.";
        QTest::newRow("settings page") << "openSettingsPageRequested" << int(VeltraneShellWidget::Settings)
                                       << QStringList{} << "Launcher, Minecraft, Java and appearance settings.";
        QTest::newRow("accounts") << "accountsRequested" << int(VeltraneShellWidget::Profiles) << QStringList{}
                                  << "Manage Microsoft accounts used by Veltrane Client.";
        QTest::newRow("profiles") << "openProfilesRequested" << int(VeltraneShellWidget::Profiles) << QStringList{}
                                  << "Manage Microsoft accounts used by Veltrane Client.";
        QTest::newRow("mods") << "openModsRequested" << int(VeltraneShellWidget::Mods) << QStringList{}
                              << "Install, update, enable and remove mods for the selected Veltrane instance.";
        QTest::newRow("resource packs") << "openResourcePacksRequested" << int(VeltraneShellWidget::ResourcePacks)
                                        << QStringList{}
                                        << "Install and manage resource packs for the selected Veltrane instance.";
        QTest::newRow("servers") << "openServersRequested" << int(VeltraneShellWidget::Servers) << QStringList{}
                                 << "Manage multiplayer servers for the selected Veltrane instance.";
        QTest::newRow("repair") << "refreshClientRequested" << -1 << QStringList{} << "";
        // Refreshing fills the log text but leaves the page alone, while the two log requests
        // below also switch to the Logs page.
        QTest::newRow("refresh logs") << "refreshLogsRequested" << -1 << QStringList{}
                                      << "No Minecraft log is available yet for alpha";
        QTest::newRow("game console") << "openGameConsoleRequested" << int(VeltraneShellWidget::Logs)
                                      << QStringList{} << "No Minecraft log is available yet for alpha";
        QTest::newRow("launcher logs") << "launcherLogsRequested" << int(VeltraneShellWidget::Logs)
                                       << QStringList{} << "No Minecraft log is available yet for alpha";
        // This request ends in a dialog, so it leaves no trace in calls or page; the test counts
        // newInstanceRequests instead.
        QTest::newRow("add instance") << "addInstanceRequested" << -1 << QStringList{} << "";
    }

    void shellRequestsReachTheirSlots()
    {
        QFETCH(QString, signal);
        QFETCH(int, page);
        QFETCH(QStringList, calls);
        QFETCH(QString, shown);
        m_bench.fixture->global().setValue(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        const auto window = makeWindow();
        // Only the stop row needs a running instance. Has to happen before the signal is sent, as
        // the slots run during the call below.
        window->selectedInstance()->setRunning(signal == "stopRequested");
        VeltraneShellWidget *shell = shellOf(*window);
        // Emits the signal by its name, so one test body serves all rows. With no arguments
        // passed, the name must belong to a signal that can be sent without any. The direct
        // connection runs it before the call returns.
        QVERIFY(QMetaObject::invokeMethod(shell, signal.toLatin1().constData(), Qt::DirectConnection));
        QCOMPARE(m_bench.host.calls, calls);
        QCOMPARE(shell->currentPage(), page < 0 ? int(VeltraneShellWidget::Home) : page);
        if (!shown.isEmpty()) {
            // The expected text may be the busy line, the log or a page's label, so all of them
            // are joined and searched together; the joined text is printed on failure.
            QString texts = shell->busyText() + shell->findChild<QPlainTextEdit *>()->toPlainText();
            for (const QLabel *label : shell->findChildren<QLabel *>())
                texts += '\n' + label->text();
            QVERIFY2(texts.contains(shown), qPrintable(texts));
        }
        QCOMPARE(m_bench.dialogs.newInstanceRequests.size(), signal == "addInstanceRequested" ? 1 : 0);
        window->selectedInstance()->setRunning(false);
    }

    // The embedded settings are applied when the user leaves them; closing the program from
    // there is leaving them too.
    void closingFromTheSettingsViewKeepsTheEdits()
    {
        const auto window = makeWindow();
        VeltraneShellWidget *shell = shellOf(*window);
        QVERIFY(QMetaObject::invokeMethod(shell, "settingsRequested", Qt::DirectConnection));
        QCOMPARE(shell->currentPage(), int(VeltraneShellWidget::Settings));
        auto *box = shell->findChild<QCheckBox *>(QStringLiteral("editInstanceOnDoubleClick"));
        QVERIFY(box);
        // The box is set to the opposite of the stored value, so the final comparison cannot pass
        // on an untouched setting.
        const bool before = m_bench.fixture->global().value(QStringLiteral("EditInstanceOnDoubleClick")).toBool();
        box->setChecked(!before);
        // Nothing but closing happens after the edit; the test never goes to another page, so the
        // close itself has to apply it.
        QVERIFY(window->close());
        QCOMPARE(m_bench.fixture->global().value(QStringLiteral("EditInstanceOnDoubleClick")).toBool(), !before);
    }

    void shellIsTheFaceAndItsPlayReachesTheWindow()
    {
        m_bench.fixture->global().setValue(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        const auto window = makeWindow();
        VeltraneShellWidget *shell = shellOf(*window);
        QVERIFY(shell);
        QCOMPARE(shell->parentWidget(), window->centralWidget());
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        auto *play = shell->findChild<QPushButton *>(QStringLiteral("veltranePlayButton"));
        QVERIFY(play);
        play->click();
        // alpha is no managed instance: Play first offers to convert it.
        QCOMPARE(m_bench.dialogs.shown.size(), 1);
        QVERIFY2(m_bench.dialogs.shown.first().startsWith("ask Install Veltrane Client into this profile?"),
                 qPrintable(m_bench.dialogs.shown.first()));
        // The offer is not accepted, so the host must not have been asked to do anything, a launch
        // included.
        QCOMPARE(m_bench.host.calls, QStringList{});
    }

    void shellPagesWithRefusedEditsStay()
    {
        m_bench.fixture->global().setValue(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        // Declared before the window: the container closes its page when the window goes.
        QStringList journal;
        // The provider makes one fake page, "a", and logs into the journal.
        FakePageProvider provider({QStringLiteral("a")}, &journal);
        const auto window = makeWindow();
        VeltraneShellWidget *shell = shellOf(*window);
        // Puts the shell on the Servers page first, so that staying there can be told from never
        // having left Home.
        emit shell->openServersRequested();
        // A QPointer becomes null when its object is deleted, which is how the check below sees
        // whether the container survived.
        QPointer<PageContainer> pages = new PageContainer(&provider);
        // From now on the page refuses to give up its edits, so the container cannot be closed to
        // make room for another page.
        provider.made[QStringLiteral("a")]->refuses = true;
        shell->embeddedBodyLayout->addWidget(pages, 1);
        // Opening the servers page may have logged calls; only those of the refused request are of
        // interest.
        m_bench.host.calls.clear();
        emit shell->openSettingsPageRequested();
        // deleteLater takes effect only when deferred deletes are handled. Handling them here
        // makes sure that a container already marked for deletion is really gone before the
        // pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pages);
        // The container has to keep its place as the last item of the layout, and the shell must
        // stay on Servers although Settings was requested.
        QCOMPARE(shell->embeddedBodyLayout->indexOf(pages), shell->embeddedBodyLayout->count() - 1);
        QCOMPARE(shell->currentPage(), int(VeltraneShellWidget::Servers));
        QCOMPARE(m_bench.host.calls, QStringList{});
    }

    void recentInstancePlaySelectsAndPlays()
    {
        const auto window = makeWindow();
        emit shellOf(*window)->recentInstancePlayRequested(QStringLiteral("beta"));
        // Nothing was selected before, so the request itself must have selected beta; further down
        // the choice is expected in the settings too.
        QCOMPARE(window->selectedInstance()->id(), QStringLiteral("beta"));
        // Play went on with beta: it offers to convert that unmanaged instance.
        QCOMPARE(m_bench.dialogs.shown.size(), 1);
        QVERIFY2(m_bench.dialogs.shown.first().contains("not a Veltrane Client profile"),
                 qPrintable(m_bench.dialogs.shown.first()));
        QCOMPARE(m_bench.fixture->global().value(QStringLiteral("SelectedInstance")).toString(), QStringLiteral("beta"));
    }

    void folderRequestOpensTheSelectedInstance()
    {
        m_bench.fixture->global().setValue(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        const auto window = makeWindow();
        OpenedUrls opened;
        emit shellOf(*window)->openInstanceFolderRequested();
        QCOMPARE(opened.urls.size(), 1);
        // Canonical paths resolve symbolic links, so the two compare equal even when the temporary
        // folder is reached through a link.
        QCOMPARE(QFileInfo(opened.urls.first().toLocalFile()).canonicalFilePath(),
                 QFileInfo(m_bench.fixture->instanceRoot("instances", "alpha")).canonicalFilePath());
    }

    void moduleStatusIsClearedLater()
    {
        const auto window = makeWindow();
        VeltraneShellWidget *shell = shellOf(*window);
        emit shell->modulePreferenceChanged(QStringLiteral("fullbright"), true);
        // The signal is handled during the emit, so the text is there at once. Clearing it needs
        // the event loop, which the next line runs for up to three seconds.
        QVERIFY(!shell->busyText().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(shell->busyText().isEmpty(), 3000);
    }

    void selectorChangeAsksAndRefusesWhileRunning_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("shown"); // prefixes of the boxes, in order
        // Without an instance there is nothing to change, so not even a question appears, although
        // the answer would be yes.
        QTest::newRow("nothing selected") << "" << false << true << QStringList{};
        QTest::newRow("declined") << "alpha" << false << false << QStringList{"question"};
        // Accepting starts the change, which fails on this bench, so an error box follows the
        // question.
        QTest::newRow("accepted, then failed") << "alpha" << false << true << QStringList{"question", "error"};
        // A running instance is refused before the question: only the error appears.
        QTest::newRow("running instance") << "alpha" << true << true << QStringList{"error"};
    }

    void selectorChangeAsksAndRefusesWhileRunning()
    {
        QFETCH(QString, selected);
        QFETCH(bool, running);
        QFETCH(bool, answer);
        QFETCH(QStringList, shown);
        m_bench.fixture->global().setValue(QStringLiteral("SelectedInstance"), selected);
        // The answer the fake dialogs give to a question; it has to be set before the signal below
        // asks it.
        m_bench.dialogs.answer = answer;
        const auto window = makeWindow();
        if (running)
            window->selectedInstance()->setRunning(true);
        VeltraneShellWidget *shell = shellOf(*window);
        // Fills the selectors, with "stable" as the chosen entry, before the change is reported,
        // so that the question has a value to name.
        shell->setSelectors({}, {{QStringLiteral("stable"), QStringLiteral("Stable")}}, {}, QStringLiteral("stable"));
        emit shell->minecraftVersionChanged(QStringLiteral("1.21.1"));
        QStringList kinds;
        for (const QString &box : m_bench.dialogs.shown)
            kinds << box.section(u':', 0, 0);
        QCOMPARE(kinds, shown);
        // value(0) gives an empty string for the row that expects no box, so the list is not read
        // past its end.
        if (shown.value(0) == "question")
            QVERIFY(m_bench.dialogs.shown.first().contains("stable"));
        if (running)
            window->selectedInstance()->setRunning(false);
    }

    void logTimerRefreshesOnlyTheLogsPage()
    {
        const auto window = makeWindow();
        auto *timer = window->findChild<QTimer *>(QStringLiteral("logRefreshTimer"));
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        VeltraneShellWidget *shell = shellOf(*window);
        auto *logView = shell->findChild<QPlainTextEdit *>();
        for (int page : {int(VeltraneShellWidget::Home), int(VeltraneShellWidget::Instances),
                         int(VeltraneShellWidget::Mods)}) {
            // The text is set before the page is switched, so neither the switch nor the timer
            // tick may replace it.
            shell->setLogText(QStringLiteral("untouched"));
            shell->setPage(page);
            // Fires the timer by name instead of waiting a second. Since no event loop runs in
            // this test, real ticks cannot interfere.
            QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
            QCOMPARE(logView->toPlainText(), QStringLiteral("untouched"));
        }
        shell->setPage(VeltraneShellWidget::Logs);
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        // Any other text will do: it shows that the tick has replaced the placeholder once the
        // Logs page is up.
        QVERIFY(logView->toPlainText() != QStringLiteral("untouched"));
    }

    void logPreviewShowsTheGameLogsEnd()
    {
        m_bench.fixture->global().setValue(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        const auto window = makeWindow();
        const QString logPath = QDir(window->selectedInstance()->gameFolder()).filePath("logs/latest.log");
        // The instance has no log folder yet, and QFile does not create missing folders on
        // opening.
        QVERIFY(QDir().mkpath(QFileInfo(logPath).path()));
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write(QByteArray(100 * 1024, 'x') + "\n[Render thread/INFO]: Setting user: Steve\n");
        // Closing writes out what is still buffered, so the preview reads the complete file.
        log.close();
        window->refreshLogPreview();
        const QString shown = shellOf(*window)->findChild<QPlainTextEdit *>()->toPlainText();
        QVERIFY(shown.endsWith("Setting user: Steve\n"));
        // The filler is 102400 characters and the rest 43: a line break, 41 characters of text and
        // a final line break. The sum shows that a log of this size is displayed uncut.
        QCOMPARE(shown.size(), 100 * 1024 + 43);
    }

    void inPlaceRename_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("selected");
        // In PhysicalDir mode the folder takes the new name, and with it the instance's id; the
        // group has to follow to the new id.
        QTest::newRow("folder and group move") << "PhysicalDir" << "Modded" << "Renamed";
        QTest::newRow("folder moves without a group") << "PhysicalDir" << "" << "Renamed";
        // In MetadataOnly mode just the displayed name changes, so the id and the group stay with
        // alpha.
        QTest::newRow("folder stays") << "MetadataOnly" << "Modded" << "alpha";
    }

    void inPlaceRename()
    {
        QFETCH(QString, mode);
        QFETCH(QString, group);
        QFETCH(QString, selected);
        m_bench.fixture->global().setValue(QStringLiteral("InstRenamingMode"), mode);
        m_bench.fixture->global().setValue(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));
        if (!group.isEmpty())
            m_bench.instances->assignGroup(QStringLiteral("alpha"), group);
        const auto window = makeWindow();
        QSignalSpy reloaded(m_bench.instances.get(), &QAbstractItemModel::modelReset);
        // The name is set by hand before the signal is sent, so what the signal has to bring about
        // is the rest: the folder, the group and the selection.
        window->selectedInstance()->assignName(QStringLiteral("Renamed"));
        auto *delegate = qobject_cast<ListViewDelegate *>(window->findChild<InstanceView *>()->itemDelegate());
        QVERIFY(delegate);
        emit delegate->textChanged(QStringLiteral("alpha"), QStringLiteral("Renamed"));
        // A moved folder gives the instance a new id, so the selection has to be found again under
        // that id rather than be lost.
        QVERIFY(window->selectedInstance());
        QCOMPARE(window->selectedInstance()->id(), selected);
        QCOMPARE(m_bench.instances->groupNameOf(selected), group);
        // The group must have moved, not been copied: the old id may not keep an entry.
        if (selected != QLatin1String("alpha"))
            QVERIFY(m_bench.instances->groupNameOf(QStringLiteral("alpha")).isEmpty());
    }

    void gridListsTheInstances()
    {
        const auto window = makeWindow();
        auto *view = window->findChild<InstanceView *>();
        QVERIFY(view);
        // The grid's grandparent is the shell's page stack, which shows that the window's grid
        // sits inside a shell page and not beside the shell.
        QCOMPARE(view->parentWidget()->parentWidget(), shellOf(*window)->findChild<QStackedWidget *>());
        QStringList ids;
        // Rows are read through the view's own model, so the order checked is the one the user
        // sees.
        for (int row = 0; row < view->model()->rowCount(); ++row)
            ids << view->model()->index(row, 0).data(InstanceList::InstanceKeyRole).toString();
        QCOMPARE(ids, (QStringList{"alpha", "beta"}));
    }

    // Tab walks the main controls: the sidebar, the shown page's controls, then the account and
    // window buttons; on the Instances page the grid comes right after New Instance.
    void tabWalksTheMainControls()
    {
        const auto window = makeWindow();
        // Keyboard focus exists only in an active window, and focusWidget would otherwise be null
        // and end the walk at once. So the window is shown, activated and waited for first.
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        VeltraneShellWidget *shell = shellOf(*window);
        const QStringList homeWalk = tabWalk(window.get());
        const auto at = [&homeWalk](const QString &name) { return homeWalk.indexOf(name); };
        for (const char *raw : {"veltraneNavButton Instances", "veltraneNavButton Settings", "veltranePlayButton",
                                "veltraneProfileCombo", "veltraneRecentPlay", "veltraneTopAccountButton",
                                "veltraneCloseButton"}) {
            const QString name = QString::fromLatin1(raw);
            // tabWalk puts Home at index 0, so a control found later in the round has an index
            // above 0, and a missing one gives -1.
            QVERIFY2(at(name) > 0, qPrintable(name + " not in " + homeWalk.join(", ")));
        }
        QVERIFY(at("veltraneNavButton Instances") < at("veltranePlayButton"));
        QVERIFY(at("veltranePlayButton") < at("veltraneTopAccountButton"));
        QVERIFY(at("veltraneRecentPlay") < at("veltraneTopAccountButton"));
        QVERIFY(at("veltraneTopAccountButton") < at("veltraneCloseButton"));

        shell->setPage(VeltraneShellWidget::Instances);
        // Focus may start anywhere after the page switch; tabWalk cuts the round out at Home
        // again, so this does not matter.
        const QStringList instancesWalk = tabWalk(window.get());
        const int add = instancesWalk.indexOf("veltraneAccentButton");
        // value(add + 1) gives an empty string if the button is last in the walk, so the
        // comparison fails instead of reading past the end.
        QVERIFY2(add > 0 && instancesWalk.value(add + 1) == "instanceView", qPrintable(instancesWalk.join(", ")));
        // Tab skips hidden widgets, so controls of the Home page must not turn up while Instances
        // is shown.
        QVERIFY(!instancesWalk.contains("veltranePlayButton"));
    }

    // The window never asks for more than its screen holds (the test screen is smaller than the
    // design's size), so its close button and account button stay in reach.
    void windowFitsItsScreen()
    {
        const auto window = makeWindow();
        window->show();
        // The window has its real size and screen only once the platform has put it up.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QSize available = window->screen()->availableGeometry().size();
        // Takes the larger value in each direction separately: 800x300 and 600x500 would give
        // 800x500. Both the explicit minimum and the one the layout asks for can keep a window
        // from shrinking.
        const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
        QVERIFY2(least.width() <= available.width() && least.height() <= available.height(),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(least.width())
                                .arg(least.height())
                                .arg(available.width())
                                .arg(available.height())));
        // A small enough minimum does not yet mean a small enough window, so the size it really
        // opened with is checked too.
        QVERIFY(window->width() <= available.width() && window->height() <= available.height());
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
