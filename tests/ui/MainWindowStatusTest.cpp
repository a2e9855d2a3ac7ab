/*
 * Builds a real MainWindow on the fakes held by MainWindowBench and checks what it reports to the
 * user: play time, folder notices, cat toggle, news, account text, update action and stored
 * layout. A test either prepares settings and fake flags before the window is built, or changes
 * them afterwards and then calls the slot or emits the signal that makes the window read them
 * again. Results are read from the widgets, from the settings, or from the lists in which the fake
 * host and dialogs log their calls. The functions ending in _data supply the rows that the
 * function of the same name fetches by column name.
 */
#include "ui/mainwindow/MainWindow.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/auth/AccountList.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestHttpServer.h"
#include "tests/ui/MainWindowFakes.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

// The bench is a member, so the test functions share it; init and cleanup run around each data
// row, not once per function, which is why a row may change settings without restoring them.
class MainWindowStatusTest : public QObject {
    Q_OBJECT

    MainWindowBench m_bench;

    std::unique_ptr<MainWindow> makeWindow(AccountList *accounts = nullptr)
    {
        // A local copy of the services, so putting the account list in here affects this window
        // alone. The caller keeps the list and declares it before the window, so the window is
        // destroyed first.
        MainWindowServices services = m_bench.services();
        services.accounts = accounts;
        return std::make_unique<MainWindow>(services);
    }

    static QAction *action(const MainWindow &window, const char *name)
    {
        // Searches the window's whole child tree by object name and gives null when no action has
        // that name, so the names used in the tests have to match the ones the window sets.
        return window.findChild<QAction *>(QString::fromLatin1(name));
    }

    // The news tool bar's own button: a plain one, no action's and not the bar's extension.
    static QToolButton *newsButton(const MainWindow &window)
    {
        const auto *bar = window.findChild<QToolBar *>(QStringLiteral("newsToolBar"));
        // findChildren also returns objects of derived classes, so the type alone would let the
        // bar's extension button through. The exact class name keeps it out, and the defaultAction
        // check drops the buttons the bar makes for its actions.
        for (QToolButton *button : bar->findChildren<QToolButton *>()) {
            if (!button->defaultAction() && qstrcmp(button->metaObject()->className(), "QToolButton") == 0)
                return button;
        }
        return nullptr;
    }

    static QLabel *playTimeLabel(const MainWindow &window)
    {
        // The label is found by position: the first label in the status bar holds the instance
        // text, the second the play time. With fewer than two labels value(1) gives null, which
        // the caller checks.
        return window.statusBar()->findChildren<QLabel *>().value(1);
    }

    SettingsObject &settings() { return m_bench.fixture->global(); }

private slots:
    void init() { QVERIFY(m_bench.setUp()); }

    void cleanup() { m_bench.tearDown(); }

    void playTimeLabelShowsTheTotal_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("withoutDays");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing played") << 0 << false << true << "Total playtime: 0s";
        // 3725 s is 1 h, 2 min and 5 s; the seconds are dropped once there are hours.
        QTest::newRow("hours") << 3725 << false << true << "Total playtime: 1h 2min";
        // 90061 s is 86400 + 3600 + 60 + 1, so one of each unit; the next row folds the day into
        // the hours, 24 + 1 = 25.
        QTest::newRow("days") << 90061 << false << true << "Total playtime: 1d 1h 1min";
        QTest::newRow("days left out") << 90061 << true << true << "Total playtime: 25h 1min";
        // A hidden label still gets its new text. Below an hour the minutes are written even when
        // they are zero.
        QTest::newRow("hidden, still current") << 59 << false << false << "Total playtime: 0min 59s";
    }

    void playTimeLabelShowsTheTotal()
    {
        QFETCH(int, total);
        QFETCH(bool, withoutDays);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        const auto window = makeWindow();
        m_bench.fixture->playTime().setValue(QStringLiteral("TotalPlayTime"), total);
        settings().setValue(QStringLiteral("ShowGameTimeWithoutDays"), withoutDays);
        settings().setValue(QStringLiteral("ShowGlobalGameTime"), shown);
        // The values above were changed after the window was built, so this call is what brings
        // them into the label.
        window->globalSettingsClosed();
        QLabel *label = playTimeLabel(*window);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        // The window is never shown here, so isVisible would be false in all rows. isHidden tells
        // only whether the label itself was hidden.
        QCOMPARE(!label->isHidden(), shown);
    }

    void installLocationWarnings_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("notices"); // the start of each notice's text, in order
        const QString temp = QDir::tempPath();
        const QString bang = QStringLiteral("Your instance folder contains '!'");
        const QString rar = QStringLiteral("Your instance folder contains 'Rar$'");
        // The notice names the system's temporary folder, not the instance folder. The store app
        // row expects this same text although its path lies elsewhere.
        const QString inTemp = QStringLiteral("Your instance folder is in a temporary folder: '%1'!").arg(temp);
        QTest::newRow("plain folder") << "/srv/games/instances" << QStringList{};
        QTest::newRow("temporary folder") << temp + "/game/instances" << QStringList{inTemp};
        QTest::newRow("store app folder") << "/srv/Packages/TempState/instances" << QStringList{inTemp};
        QTest::newRow("unextracted archive") << "/srv/Rar$EXa1.2/instances" << QStringList{rar};
        // Two rules in one row: the archive marker is matched without regard to case, and its
        // notice replaces the one about the temporary folder.
        QTest::newRow("archive in the temporary folder, other case") << temp + "/rAR$x/instances" << QStringList{rar};
        QTest::newRow("bang") << "/srv/wow!/instances" << QStringList{bang};
        // Unlike the archive marker, the '!' does not suppress the temporary folder notice; both
        // appear, the '!' first.
        QTest::newRow("bang in the temporary folder") << temp + "/wow!/instances" << QStringList{bang, inTemp};
        // Only the folder itself and what is inside it are temporary.
        QTest::newRow("beside the temporary folder") << temp + "data/instances" << QStringList{};
    }

    void installLocationWarnings()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, notices);
        settings().setValue(QStringLiteral("InstanceDir"), folder);
        const auto window = makeWindow();
        window->checkInstallLocation();
        const QStringList shown = m_bench.host.calls;
        // Comparing the sizes first ends the test on a mismatch, so the index used in the loop
        // below is valid for both lists. For a plain folder both are empty and neither loop runs.
        QCOMPARE(shown.size(), notices.size());
        for (qsizetype i = 0; i < shown.size(); ++i)
            QVERIFY2(shown.at(i).startsWith("notice: " + notices.at(i)), qPrintable(shown.at(i)));
        for (const QString &notice : shown) {
            // A logged notice has the form "notice: text | informative text". Section 1 onwards is
            // all that follows the first separator, and it has to contain a line break tag.
            const QString informative = notice.section(QStringLiteral(" | "), 1);
            QVERIFY2(informative.contains("<br/>"), qPrintable(notice));
        }
    }

    void catFollowsItsSettings_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("cat");
        QTest::addColumn<bool>("shown");
        QTest::newRow("cats offered, cat on") << true << true << true;
        QTest::newRow("cats offered, cat off") << true << false << false;
        // The stored "on" does not survive: building the window with cats not offered unchecks the
        // action and writes false back to TheCat.
        QTest::newRow("cats not offered, cat on") << false << true << false;
        QTest::newRow("cats not offered, cat off") << false << false << false;
    }

    void catFollowsItsSettings()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, cat);
        QFETCH(bool, shown);
        settings().setValue(QStringLiteral("EnableCat"), enabled);
        settings().setValue(QStringLiteral("TheCat"), cat);
        const auto window = makeWindow();
        QAction *catAction = action(*window, "actionCAT");
        QCOMPARE(catAction->isVisible(), enabled);
        QCOMPARE(catAction->isChecked(), shown);
        QCOMPARE(settings().value(QStringLiteral("TheCat")).toBool(), shown);
        // The remaining steps toggle the action by hand, which the user can do only while it is
        // offered.
        if (!enabled)
            return;
        // In the row that starts with the cat off this turns it on, so the steps below take away a
        // cat that is really there. In the other row it is already off by then.
        catAction->toggle();
        QCOMPARE(settings().value(QStringLiteral("TheCat")).toBool(), !shown);
        // Cats no longer offered: the next settings change takes the cat away.
        settings().setValue(QStringLiteral("EnableCat"), false);
        window->globalSettingsClosed();
        QVERIFY(!catAction->isVisible());
        QVERIFY(!catAction->isChecked());
        QCOMPARE(settings().value(QStringLiteral("TheCat")).toBool(), false);
    }

    void newsFollowsTheFeed()
    {
        // Network manager, cache and server are locals declared before the window, so they outlive
        // it: locals are destroyed in reverse order.
        QNetworkAccessManager network;
        HttpMetaCache cache(m_bench.fixture->path(QStringLiteral("metacache")));
        cache.registerBase(QStringLiteral("feed"), m_bench.fixture->path(QStringLiteral("cache/feed")));
        m_bench.fixture->services().networkManager = &network;
        m_bench.fixture->services().cache = &cache;
        TestHttpServer server;
        QVERIFY2(server.isListening(), qPrintable(server.errorString()));
        // A two-entry Atom feed. The first title decodes to "First & foremost", and the button is
        // expected to carry its text with the ampersand doubled.
        const QByteArray feed =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><feed xmlns=\"http://www.w3.org/2005/Atom\">"
            "<entry><id>1</id><title>First &amp; foremost</title><content type=\"html\">&lt;p&gt;Hello&lt;/p&gt;"
            "</content></entry><entry><id>2</id><title>Second</title><content>Hi</content></entry></feed>";
        server.on(QStringLiteral("/feed.xml"), TestHttpReply::ok(feed));

        MainWindowServices services = m_bench.services();
        services.network = &network;
        services.newsFeedUrl = server.url(QStringLiteral("/feed.xml")).toString();
        const auto window = std::make_unique<MainWindow>(services);
        QToolButton *button = newsButton(*window);
        QVERIFY(button);
        QAction *moreNews = action(*window, "actionMoreNews");
        // No event loop has run since the window was built, so the reply cannot have been handled
        // yet and the loading state can be checked without a race.
        QCOMPARE(button->text(), QStringLiteral("Loading news..."));
        QVERIFY(!button->isEnabled());
        QVERIFY(!moreNews->isVisible());

        // Spins the event loop until the feed has been fetched and parsed; the checks below rely
        // on that.
        QTRY_VERIFY(button->isEnabled());
        // The title's ampersand is shown, not taken for a shortcut marker.
        QCOMPARE(button->text(), QStringLiteral("First && foremost"));
        QVERIFY(moreNews->isVisible());
        // The button's click is logged with "toggled", the menu entry's trigger without it, so the
        // order of these two calls has to match the expected list.
        button->click();
        moreNews->trigger();
        QCOMPARE(m_bench.dialogs.shown, (QStringList{"news 2 toggled", "news 2"}));
        // The fixture outlives this function, so the addresses of the two locals have to be taken
        // out of its services before they go.
        m_bench.fixture->services().networkManager = nullptr;
        m_bench.fixture->services().cache = nullptr;
    }

    void noNewsDisablesTheButton()
    {
        const auto window = makeWindow();
        QToolButton *button = newsButton(*window);
        QVERIFY(button);
        // Without a feed this text is there right after construction, so unlike in the feed test
        // nothing has to be waited for.
        QCOMPARE(button->text(), QStringLiteral("No news available."));
        QVERIFY(!button->isEnabled());
        QVERIFY(!action(*window, "actionMoreNews")->isVisible());
    }

    void accountDisplayFollowsTheDefault_data()
    {
        QTest::addColumn<QString>("profile"); // empty: no profile name
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<QString>("text");
        QTest::newRow("named") << "Steve" << false << "Steve";
        QTest::newRow("in use") << "Steve" << true << "Steve (in use)";
        QTest::newRow("no profile name") << "" << false << "";
    }

    void accountDisplayFollowsTheDefault()
    {
        QFETCH(QString, profile);
        QFETCH(bool, inUse);
        QFETCH(QString, text);
        AccountList accounts;
        const MinecraftAccount::Ptr account = MinecraftAccount::makeOfflineAccount(profile);
        accounts.insertAccount(account);
        accounts.changeDefaultAccount(account);
        if (inUse)
            account->acquireUse();
        const auto window = makeWindow(&accounts);
        // Emitted by hand to make the window build the account text again, with the use mark set
        // above taken into account.
        emit accounts.listActivityChanged();
        // An account without a profile name has no fixed text to expect; the button then has to
        // show the account's own status label, which is asked for here.
        const QString expected = text.isEmpty() ? account->labelWithStatus() : text;
        QCOMPARE(action(*window, "actionAccountsButton")->text(), expected);
        if (inUse)
            account->releaseUse();
    }

    void addingAMicrosoftAccountMakesItTheDefault_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("cancelled") << false;
    }

    void addingAMicrosoftAccountMakesItTheDefault()
    {
        QFETCH(bool, signedIn);
        AccountList accounts;
        const MinecraftAccount::Ptr old = MinecraftAccount::makeOfflineAccount(QStringLiteral("Old"));
        accounts.insertAccount(old);
        accounts.changeDefaultAccount(old);
        // This is the account the fake sign-in hands back. In the cancelled row it is left unset,
        // and the old account has to remain the only one and the default.
        if (signedIn)
            m_bench.dialogs.signedIn = MinecraftAccount::makeOfflineAccount(QStringLiteral("Fresh"));
        // Has to be set before the window is built, as the test expects the add entry to be
        // enabled from the start.
        m_bench.host.microsoftLogin = true;
        const auto window = makeWindow(&accounts);
        // The entry is picked by position, so it has to stay first in the accounts menu.
        QAction *add = window->findChild<QMenu *>(QStringLiteral("accountsMenu"))->actions().first();
        QVERIFY(add->isEnabled());
        add->trigger();
        QCOMPARE(m_bench.dialogs.shown, QStringList{"sign in"});
        QCOMPARE(accounts.count(), signedIn ? 2 : 1);
        QCOMPARE(accounts.defaultAccount(), signedIn ? m_bench.dialogs.signedIn : old);
        QCOMPARE(action(*window, "actionAccountsButton")->text(), signedIn ? QStringLiteral("Fresh") : QStringLiteral("Old"));
    }

    void updateCheckAsksTheUpdater_data()
    {
        QTest::addColumn<bool>("program");
        QTest::addColumn<bool>("updater");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QStringList>("calls");
        // The missing program decides here even though an updater object exists: a warning is
        // logged and the host is not called.
        QTest::newRow("no updater program") << false << true << "Updater not set up. Cannot check for updates."
                                            << QStringList{};
        QTest::newRow("no updater") << true << false << "Updater not available." << QStringList{};
        QTest::newRow("updater") << true << true << "Checking for updates." << QStringList{"update check"};
    }

    void updateCheckAsksTheUpdater()
    {
        QFETCH(bool, program);
        QFETCH(bool, updater);
        QFETCH(QString, log);
        QFETCH(QStringList, calls);
        m_bench.host.updater = program;
        m_bench.host.updaterObject = updater;
        const auto window = makeWindow();
        // Has to come before the call. The test fails if the message does not arrive with this
        // exact text and level, which is a warning without a program and a debug message
        // otherwise.
        QTest::ignoreMessage(program ? QtDebugMsg : QtWarningMsg, qPrintable(log));
        // Called by name through the meta-object, which also reaches a slot that is not public;
        // the result is false if there is no such slot.
        QVERIFY(QMetaObject::invokeMethod(window.get(), "checkForUpdates"));
        QCOMPARE(m_bench.host.calls, calls);
    }

    void updateActionFollowsOnlyAPresentUpdater_data()
    {
        QTest::addColumn<bool>("program");
        QTest::newRow("updater program") << true;
        QTest::newRow("no updater program") << false;
    }

    void updateActionFollowsOnlyAPresentUpdater()
    {
        QFETCH(bool, program);
        m_bench.host.updater = program;
        const auto window = makeWindow();
        QAction *update = action(*window, "actionCheckUpdate");
        const bool before = update->isEnabled();
        // Asks for the opposite of the present state, so a call that is ignored can be told from
        // one that works. Without an updater program it has to be ignored.
        window->setUpdateActionEnabled(!before);
        QCOMPARE(update->isEnabled(), program ? !before : before);
    }

    void closingStoresTheLayout()
    {
        const auto window = makeWindow();
        QSignalSpy closing(window.get(), &MainWindow::isClosing);
        QVERIFY(window->close());
        QCOMPARE(closing.size(), 1);
        // State and geometry are stored as Base64 text. They are decoded and given back to the
        // same window, whose restore functions return false for data they do not recognise, so an
        // empty or damaged value fails the test.
        const QByteArray state =
            QByteArray::fromBase64(settings().value(QStringLiteral("MainWindowState")).toString().toLatin1());
        const QByteArray geometry =
            QByteArray::fromBase64(settings().value(QStringLiteral("MainWindowGeometry")).toString().toLatin1());
        QVERIFY(window->restoreState(state));
        QVERIFY(window->restoreGeometry(geometry));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it; without it the meta-object code is missing at link time.
QTEST_MAIN(MainWindowStatusTest)
#include "MainWindowStatusTest.moc"
