/*
 * Drives a real InstanceWindow for one test instance and checks its buttons, its closing and its
 * size. init() builds the fixture, its settings and the instance; open() then creates the window
 * with launch and kill callbacks that only record what was asked. Tests on closing pass a
 * FakePageProvider, whose pages write "apply" and "close" entries to m_journal, so the order of
 * events can be compared as a list. Other tests use the instance's own pages. The window may
 * delete itself after closing, so it is held through a QPointer.
 */
#include "ui/InstanceWindow.h"

#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "tests/ui/pages/FakePage.h"
#include "tests/ui/widgets/HiddenBarActions.h"
#include "ui/WindowSettings.h"
#include "ui/pages/PageContainer.h"

#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// The text is compared with its mnemonic ampersand, so "&Kill" matches and "Kill" does not.
// Returns null when no button has that text.
QAbstractButton *buttonNamed(const QWidget &window, const QString &text)
{
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class InstanceWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<InstanceFixture>();
        QVERIFY(m_fixture->isValid());
        // Both keys start out empty, so a test can tell by a non-empty value that the window has
        // stored its state or geometry.
        m_fixture->global().registerSettingKey("ConsoleWindowState", QString());
        m_fixture->global().registerSettingKey("ConsoleWindowGeometry", QString());
        QVERIFY(m_fixture->writeInstance("instances", "pack", "name=Pack\n"));
        const QString root = m_fixture->instanceRoot("instances", "pack");
        m_instance =
            std::make_unique<TestInstance>(&m_fixture->global(), m_fixture->openSettings(root), root);
        m_journal.clear();
        m_launches.clear();
        m_kills = 0;
        m_killStarts = true;
    }

    void cleanup()
    {
        // The QPointer is null if the window has already deleted itself, and deleting null does
        // nothing. The window goes before the instance it was given, and the instance before the
        // fixture whose settings it uses.
        delete m_window.data();
        m_instance.reset();
        m_fixture.reset();
    }

    void showsTheInstancePagesWithTheLogFirst()
    {
        open();
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Console window for Pack"));
        QCOMPARE(m_window->selectedPage()->id(), QStringLiteral("console"));
        QVERIFY(m_window->getPage("settings"));
        // Each page's container is the window's page container, which forwards closing requests.
        QCOMPARE(m_window->getPage("settings")->container, m_window->container());
    }

    void buttonsFollowTheRunningState_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("stopped") << false;
        QTest::newRow("running at opening") << true;
    }

    void buttonsFollowTheRunningState()
    {
        QFETCH(bool, running);
        // The state is set before the window exists, so this covers the state read at opening;
        // runningGameBringsTheLogToFront() covers a change while it is open.
        m_instance->setRunning(running);
        open();
        QCOMPARE(launchButton()->isHidden(), running);
        QCOMPARE(launchButton()->isEnabled(), !running);
        // Launch and Restart replace each other: exactly one of them is hidden in either state.
        // Kill is checked only for being enabled.
        QCOMPARE(restartButton()->isHidden(), !running);
        QCOMPARE(restartButton()->isEnabled(), running);
        QCOMPARE(killButton()->isEnabled(), running);
        QVERIFY(launchButton()->menu());
        QVERIFY(!launchButton()->menu()->isEmpty());
    }

    void launchGoesThroughTheProgramsLaunch()
    {
        open();
        launchButton()->click();
        QCOMPARE(m_launches, QList<LaunchMode>{LaunchMode::Normal});
    }

    void runningGameBringsTheLogToFront()
    {
        open();
        // Leaving the log page first makes the switch back to "console" visible as an effect of
        // the instance starting.
        QVERIFY(m_window->selectPage("notes"));
        m_instance->setRunning(true);
        QCOMPARE(m_window->selectedPage()->id(), QStringLiteral("console"));
        QVERIFY(!restartButton()->isHidden());
    }

    void restartKillsOnceAndLaunchesAgain_data()
    {
        QTest::addColumn<bool>("killStarts");
        QTest::newRow("kill started") << true;
        QTest::newRow("kill not started") << false;
    }

    void restartKillsOnceAndLaunchesAgain()
    {
        QFETCH(bool, killStarts);
        // The value the kill callback will return, so it has to be set before the button is
        // pressed.
        m_killStarts = killStarts;
        m_instance->setRunning(true);
        open();
        restartButton()->click();
        QCOMPARE(m_kills, 1);
        // A kill that started leaves Restart disabled until the game stops. One that did not start
        // leaves it enabled, so the user can try again.
        QCOMPARE(restartButton()->isEnabled(), !killStarts);
        // A second press while the first kill is under way asks for nothing more.
        if (restartButton()->isEnabled())
            restartButton()->click();
        // With a started kill the second press is not possible and the count stays 1; with a
        // failed one the second press asks again and makes it 2.
        QCOMPARE(m_kills, killStarts ? 1 : 2);

        m_instance->setRunning(false);
        QVERIFY(m_launches.isEmpty()); // after the stop is wound up, not within its report
        // The relaunch is queued, and this delivers it.
        QCoreApplication::processEvents();
        // After a kill that never started no restart is pending, so the instance stopping later
        // launches nothing.
        QCOMPARE(m_launches.size(), killStarts ? 1 : 0);
        QVERIFY(!launchButton()->isHidden());
    }

    void ctrlKKillsOnlyARunningInstance_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("running") << true;
        QTest::newRow("stopped") << false;
    }

    void ctrlKKillsOnlyARunningInstance()
    {
        QFETCH(bool, running);
        m_instance->setRunning(running);
        open();
        m_window->activateWindow();
        // Shortcuts work only in the active window, so the key has to wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTest::keyClick(m_window, Qt::Key_K, Qt::ControlModifier);
        // A shortcut presses the button at once and clicks it a moment later.
        QCOMPARE(killButton()->isDown(), running);
        QTRY_COMPARE(m_kills, running ? 1 : 0);
    }

    void refusingPageKeepsTheWindowOpen()
    {
        FakePageProvider pages({"console", "notes"}, &m_journal);
        open(&pages);
        QSignalSpy closing(m_window, &InstanceWindow::isClosing);
        // One refusing page is enough to stop the closing, even though it is not the page shown.
        pages.made["notes"]->refuses = true;
        // The three ways to close are tried in turn: the window itself, its Close button and a
        // request from a page's container.
        QVERIFY(!m_window->close());
        buttonNamed(*m_window, "Close")->click();
        QVERIFY(!pages.made["console"]->container->requestClose());
        QVERIFY(m_window->isVisible());
        QCOMPARE(closing.size(), 0);
        QVERIFY(pages.made["console"]->isOpened);
        // Geometry is stored only by a closing that goes through, so a refused one leaves the
        // setting empty.
        QVERIFY(m_fixture->global().value("ConsoleWindowGeometry").toString().isEmpty());

        pages.made["notes"]->refuses = false;
        // Drops whatever opening and the refused attempts recorded, so that the list below holds
        // just the closing that succeeds.
        m_journal.clear();
        QVERIFY(m_window->close());
        QCOMPARE(closing.size(), 1);
        // Both pages apply, in page order, but only the shown page gets a close: "notes" was never
        // opened.
        QCOMPARE(m_journal, (QStringList{"apply:console", "apply:notes", "close:console"}));
        QVERIFY(!m_fixture->global().value("ConsoleWindowGeometry").toString().isEmpty());
        QVERIFY(!m_fixture->global().value("ConsoleWindowState").toString().isEmpty());
    }

    // However the window is closed, each page applies once and the shown page closes once.
    void closingAppliesAndClosesOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << "button";
        QTest::newRow("page asks") << "page";
    }

    void closingAppliesAndClosesOnce()
    {
        QFETCH(QString, how);
        FakePageProvider pages({"console", "notes"}, &m_journal);
        open(&pages);
        QSignalSpy closing(m_window, &InstanceWindow::isClosing);
        m_journal.clear();
        if (how == "button")
            buttonNamed(*m_window, "Close")->click();
        else
            QVERIFY(pages.made["notes"]->container->requestClose());
        QCOMPARE(closing.size(), 1);
        QCOMPARE(m_journal, (QStringList{"apply:console", "apply:notes", "close:console"}));
        // The window is deleted later from the event loop, which QTRY_VERIFY keeps running; the
        // QPointer then turns null.
        QTRY_VERIFY(!m_window);
    }

    void vanishedInstanceClosesWithoutApplying()
    {
        FakePageProvider pages({"console", "notes"}, &m_journal);
        open(&pages);
        // The refusal must have no effect: the instance is gone, so the window closes without
        // asking the pages to apply.
        pages.made["notes"]->refuses = true;
        QSignalSpy closing(m_window, &InstanceWindow::isClosing);
        m_journal.clear();
        m_instance->setStatus(BaseInstance::Status::Vanished);
        QCOMPARE(closing.size(), 1);
        // The shown page is still closed and the geometry below is still stored; only the applying
        // is left out.
        QCOMPARE(m_journal, QStringList{"close:console"});
        QVERIFY(!m_fixture->global().value("ConsoleWindowGeometry").toString().isEmpty());
    }

    void escapeClosesLikeTheCloseButton()
    {
        FakePageProvider pages({"console", "notes"}, &m_journal);
        open(&pages);
        QSignalSpy closing(m_window, &InstanceWindow::isClosing);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        m_journal.clear();
        QTest::keyClick(m_window, Qt::Key_Escape);
        // The key press may take effect through the event loop, so the signal is waited for rather
        // than expected at once.
        QTRY_COMPARE(closing.size(), 1);
        QCOMPARE(m_journal, (QStringList{"apply:console", "apply:notes", "close:console"}));
    }

    // With nothing stored the console opens over the window it came from, big enough to read.
    void firstOpeningIsOverTheMainWindow()
    {
        QWidget mainWindow;
        mainWindow.setGeometry(40, 30, 700, 520);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        // The new window is to be placed over the one active at that moment, so the main window
        // has to be active before open() is called.
        QApplication::setActiveWindow(&mainWindow);
        QTRY_COMPARE(QApplication::activeWindow(), &mainWindow);
        open();
        QVERIFY2(m_window->height() >= 400, qPrintable(QString::number(m_window->height())));
        QVERIFY(m_window->frameGeometry().intersects(mainWindow.frameGeometry()));
        // The distance is the sum of both offsets: centres 30 and 20 pixels apart give 50 and
        // pass, 40 and 30 give 70 and fail.
        const QPoint offset = m_window->frameGeometry().center() - mainWindow.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() < 60, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    void reopenedWindowHasTheLastSize()
    {
        // Within the screen and wide enough for the log page's controls, so the window takes it
        // as it is.
        const QSize size(777, 517);
        open();
        m_window->resize(size);
        QTRY_COMPARE(m_window->size(), size);
        QVERIFY(m_window->close());
        // open() overwrites m_window, so the first window has to be gone by then or cleanup()
        // could no longer delete it.
        QTRY_VERIFY(!m_window);
        open();
        QCOMPARE(m_window->size(), size);
    }

    // A 1366x768 screen at 150 % leaves 911x512 for windows: the real pages, the longest among
    // them included, scroll in a window that small instead of making it taller than the screen.
    void smallestSizeFitsASmallScreen()
    {
        open();
        m_window->layout()->activate();
        // Takes the larger of the hint and the explicit minimum for width and for height
        // separately, since either can keep the window from shrinking. Activating the layout first
        // brings the hint up to date.
        const QSize least = m_window->minimumSizeHint().expandedTo(m_window->minimumSize());
        QVERIFY2(least.width() <= 911 && least.height() <= 512,
                 qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
    }

    // A page wider than the window would scroll sideways and cut its controls off at the side:
    // the window takes the width the page needs where the screen has room, for the page shown
    // over a narrower saved size as for a page switched to. Where the screen has no room, the
    // window stays on it and the page scrolls.
    void widensForAPageWiderThanIt_data()
    {
        QTest::addColumn<QString>("pageId");
        // 0: the instance's own pages, as they are.
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<bool>("room");
        QTest::newRow("log page over a narrower saved size") << "console" << 0 << true;
        QTest::newRow("page switched to") << "notes" << 600 << true;
        QTest::newRow("page wider than the screen") << "notes" << 5000 << false;
    }

    void widensForAPageWiderThanIt()
    {
        QFETCH(QString, pageId);
        QFETCH(int, pageWidth);
        QFETCH(bool, room);
        // This widget is never shown; it only supplies a saved geometry 560 pixels wide, as if the
        // console had last been closed that narrow.
        QWidget earlier;
        earlier.resize(560, 480);
        WindowSettings::writeBytes(QStringLiteral("ConsoleWindowGeometry"), earlier.saveGeometry());
        FakePageProvider fakes({"console", "notes"}, &m_journal);
        open(pageWidth ? &fakes : nullptr);
        if (pageWidth) {
            // The width is set after opening, while "console" is shown, so it is the switch to
            // "notes" that has to widen the window.
            fakes.made.value(pageId)->setMinimumWidth(pageWidth);
            QVERIFY(m_window->selectPage(pageId));
        }
        const auto *page = dynamic_cast<QWidget *>(m_window->selectedPage());
        // A scroll area holds its widget inside a viewport, so the area is the page's grandparent.
        const auto *area = qobject_cast<QScrollArea *>(page->parentWidget()->parentWidget());
        QVERIFY(area);
        const QRect screen = m_window->screen()->availableGeometry();
        // What the page needs is the larger of its layout's hint and its set minimum. A fake page
        // set to 600 needs at least 600, more than the 560 of the saved window.
        const int needs = page->minimumSizeHint().expandedTo(page->minimumSize()).width();
        // Captures by reference and reads the widths when called, so a failure message shows the
        // sizes at the time it is put together.
        const auto shown = [&] {
            return QStringLiteral("%1 wide in a window of %2, the page needs %3")
                .arg(area->viewport()->width())
                .arg(m_window->width())
                .arg(needs);
        };
        // With room, the viewport must reach the needed width, so nothing scrolls sideways. For
        // the page 5000 wide, the window including its frame must be just as wide as the screen's
        // available area.
        if (room)
            QTRY_VERIFY2(area->viewport()->width() >= needs, qPrintable(shown()));
        else
            QTRY_VERIFY2(m_window->frameGeometry().width() == screen.width(), qPrintable(shown()));
        QVERIFY2(screen.contains(m_window->frameGeometry()), qPrintable(shown()));
    }

    // A window shorter than a page's bar of actions, as a 1366x768 screen at 150 % gives, scrolls
    // the bar: none of its buttons hides in the bar's extension menu.
    void shortWindowKeepsEveryActionOnThePagesBar_data()
    {
        QTest::addColumn<QString>("pageId");
        for (const char *pageId : {"version", "worlds", "screenshots"})
            QTest::newRow(pageId) << pageId;
    }

    void shortWindowKeepsEveryActionOnThePagesBar()
    {
        QFETCH(QString, pageId);
        open();
        QVERIFY(m_window->selectPage(pageId));
        auto *page = dynamic_cast<QWidget *>(m_window->selectedPage());
        auto *bar = page->findChild<QToolBar *>();
        QVERIFY(bar);
        // The page sits directly in its scroll area's viewport, whose height is what the page gets
        // to show itself in.
        const QWidget *viewport = page->parentWidget();
        QTRY_VERIFY(viewport->isVisible());
        // Takes away the viewport's height and gives back half the bar's: a window of 600 with a
        // viewport of 500 and a bar of 300 becomes 250, which leaves the viewport 150.
        m_window->resize(m_window->width(), m_window->height() - viewport->height() + bar->sizeHint().height() / 2);
        // Confirms that the window really became too short for the bar; otherwise the check on
        // hidden actions would prove nothing.
        QTRY_VERIFY2(viewport->height() < bar->sizeHint().height(), qPrintable(QString::number(m_window->height())));
        const QStringList hidden = hiddenBarActions(*bar);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
    }

private:
    // Opens the window on the test's instance and waits until it is exposed. Anything the window
    // reads at creation, such as the running state or stored geometry, has to be set before. Null
    // pages stand for the instance's own.
    void open(BasePageProvider *pages = nullptr)
    {
        InstanceWindowServices services;
        // Anything asked for another instance counts as nothing.
        services.launch = [this](BaseInstance *instance, LaunchMode mode, const MinecraftAccount::Ptr &) {
            if (instance == m_instance.get())
                m_launches.append(mode);
        };
        // The return value tells the window whether a kill has started. The attempt is counted
        // either way, which is how a failed kill still shows in m_kills.
        services.kill = [this](BaseInstance *instance) {
            if (instance != m_instance.get())
                return false;
            ++m_kills;
            return m_killStarts;
        };
        m_window = new InstanceWindow(m_instance.get(), std::move(services), pages);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // Looked up anew on each call, so no pointer outlives a window. The cast relies on the Launch
    // button being a QToolButton, which the tests need for its menu.
    QToolButton *launchButton() const
    {
        return static_cast<QToolButton *>(buttonNamed(*m_window, "&Launch"));
    }
    QAbstractButton *restartButton() const { return buttonNamed(*m_window, "&Restart"); }
    QAbstractButton *killButton() const { return buttonNamed(*m_window, "&Kill"); }

    std::unique_ptr<InstanceFixture> m_fixture;
    std::unique_ptr<TestInstance> m_instance;
    // Turns null when the window deletes itself after closing, which tests wait for and cleanup()
    // relies on.
    QPointer<InstanceWindow> m_window;
    QStringList m_journal;
    QList<LaunchMode> m_launches;
    int m_kills = 0;
    // What the kill callback answers; init() sets it back to true for each test.
    bool m_killStarts = true;
};

QTEST_MAIN(InstanceWindowTest)
#include "InstanceWindowTest.moc"
