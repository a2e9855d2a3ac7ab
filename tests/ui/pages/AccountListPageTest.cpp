/*
 * Drives the account page through its real actions and list view, with an account list in memory
 * behind it. A test fills an AccountList, puts the page on top of it, selects rows or triggers
 * actions by object name, and then checks the list, the enabled actions or the default account.
 * Dialogs are replaced by callbacks given through setPrompts, so they have to be set before an
 * action that asks something is triggered. The services are built anew around each test, and the
 * list is declared before the page that points to it, so the page is destroyed first.
 */
#include "ui/pages/global/AccountListPage.h"

#include "core/AppServices.h"
#include "minecraft/auth/AccountList.h"
#include "tests/common/TestServices.h"
#include "tests/ui/widgets/HiddenBarActions.h"
#include "ui/widgets/versions/VersionListView.h"
#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

// The order counts: enabledActions reports names in this order and QCOMPARE compares the lists
// element by element, so the expected lists in the data rows have to keep it too.
const QStringList stateActions = {"actionRefresh", "actionRemove", "actionSetDefault",
                                  "actionNoDefault", "actionMoveUp", "actionMoveDown"};

// One account per letter: "m" a Microsoft account, "o" an offline one, "a" a Microsoft account
// whose login runs.
void fillAccounts(AccountList &accounts, const QString &kinds)
{
    // One counter runs over both kinds, so a number tells the position in the list: "mo" gives the
    // profile id "profile-1" and then the offline player "Player2".
    int number = 0;
    for (const QChar kind : kinds) {
        ++number;
        if (kind == 'o') {
            accounts.insertAccount(MinecraftAccount::makeOfflineAccount(QStringLiteral("Player%1").arg(number)));
            continue;
        }
        // Each of these accounts needs an id of its own. An account signed in with a profile id
        // that is already listed replaces the old one, as firstAddedAccountBecomesTheDefault
        // shows.
        auto account = makeShared<MinecraftAccount>();
        account->accountData().profile.id = QStringLiteral("profile-%1").arg(number);
        if (kind == 'a')
            account->beginLogin(); // made and not started: the account counts as busy
        accounts.insertAccount(account);
    }
}

// Searches the page's whole object tree. An unknown name gives null, and most callers use the
// result at once, so a renamed action ends the test program instead of failing one check.
QAction *pageAction(AccountListPage &page, const QString &name)
{
    return page.findChild<QAction *>(name);
}

// Reads the live state of the actions at the moment of the call, so one result can be compared
// with a whole expected set: an action that is wrongly enabled fails the test just as a missing
// one does.
QStringList enabledActions(AccountListPage &page)
{
    QStringList enabled;
    for (const QString &name : stateActions)
        if (pageAction(page, name)->isEnabled())
            enabled << name;
    return enabled;
}

} // namespace

class AccountListPageTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and again before every data row, so no row sees
    // services that an earlier one has used.
    void init() { m_services = std::make_unique<TestServices>(); }
    // Runs after the test function has returned, when its local list and page are already gone, so
    // the services outlive both.
    void cleanup() { m_services.reset(); }

    void actionsFollowTheSelection_data()
    {
        // "kinds" is the string fillAccounts reads, the two row numbers count from 0, and
        // "enabled" is the full set of stateActions expected to be on.
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<int>("selected"); // -1: none
        QTest::addColumn<int>("defaultRow"); // -1: none
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("empty") << "" << -1 << -1 << QStringList();
        QTest::newRow("one, not selected") << "m" << -1 << -1 << QStringList();
        // Clearing the default needs a default account but no selected row, so this action alone
        // is on.
        QTest::newRow("one, not selected, default") << "m" << -1 << 0 << QStringList{"actionNoDefault"};
        QTest::newRow("one microsoft")
            << "m" << 0 << 0 << QStringList{"actionRefresh", "actionRemove", "actionSetDefault", "actionNoDefault"};
        QTest::newRow("first of three") << "mmm" << 0 << -1
                                        << QStringList{"actionRefresh", "actionRemove", "actionSetDefault",
                                                       "actionMoveDown"};
        QTest::newRow("middle of three") << "mmm" << 1 << -1
                                         << QStringList{"actionRefresh", "actionRemove", "actionSetDefault",
                                                        "actionMoveUp", "actionMoveDown"};
        QTest::newRow("last of three") << "mmm" << 2 << -1
                                       << QStringList{"actionRefresh", "actionRemove", "actionSetDefault",
                                                      "actionMoveUp"};
        // An offline account has no login to refresh. Clearing the default is on because of row 0,
        // although row 1 is selected, and row 1 is the last of two, so it can only go up.
        QTest::newRow("offline") << "mo" << 1 << 0
                                 << QStringList{"actionRemove", "actionSetDefault", "actionNoDefault",
                                                "actionMoveUp"};
        // While its login runs, an account can be neither refreshed, removed nor made the default.
        // Moving stays possible, here only upwards from the last row.
        QTest::newRow("login running") << "ma" << 1 << -1 << QStringList{"actionMoveUp"};
    }

    void actionsFollowTheSelection()
    {
        QFETCH(QString, kinds);
        QFETCH(int, selected);
        QFETCH(int, defaultRow);
        QFETCH(QStringList, enabled);
        AccountList accounts;
        fillAccounts(accounts, kinds);
        // The page is made before the default and the selection are set. The states checked below
        // are therefore right only if the page follows later changes of the list and the view, not
        // just what it found when it was built.
        AccountListPage page(&accounts, AppServices::SupportsMSA);
        auto *view = page.findChild<VersionListView *>(QStringLiteral("listView"));
        QVERIFY(view);
        if (defaultRow >= 0)
            accounts.changeDefaultAccount(accounts.at(defaultRow));
        // The index comes straight from the account list, so the test relies on the view showing
        // that list with no proxy model in between.
        if (selected >= 0)
            view->setCurrentIndex(accounts.index(selected, 0));
        QCOMPARE(enabledActions(page), enabled);
        // Skins belong to a game profile: only a Microsoft account that is not busy has them.
        QCOMPARE(pageAction(page, "actionManageSkins")->isEnabled(), enabled.contains("actionRefresh"));
        // The "no default" action doubles as an indicator: it is checked exactly while no account
        // is the default. It can be checked and disabled at once, as in the "empty" row.
        QCOMPARE(pageAction(page, "actionNoDefault")->isChecked(), defaultRow < 0);
        QVERIFY(pageAction(page, "actionAddMicrosoft")->isEnabled());
        if (kinds.isEmpty())
            QVERIFY(view->currentEmptyText().startsWith(QStringLiteral("Welcome to Veltrane Client!")));
    }

    void firstAddedAccountBecomesTheDefault()
    {
        AccountList accounts;
        AccountListPage page(&accounts, AppServices::SupportsMSA);
        // A queue of coming sign-ins. Each trigger of the add action takes the first entry, and an
        // empty queue answers with null, which stands for a cancelled dialog. The callback holds
        // the queue by reference, so accounts added later still reach it.
        QList<MinecraftAccount::Ptr> signIns;
        // The callbacks are given by position: Microsoft sign-in, name of an offline player,
        // question before a removal. The last one answers no and is not needed here.
        page.setPrompts({[&signIns](QWidget *) { return signIns.isEmpty() ? nullptr : signIns.takeFirst(); },
                         [](QWidget *) { return std::optional<QString>(QStringLiteral("Offline_1")); },
                         [](QWidget *) { return false; }});
        const auto microsoft = [](const QString &profileId) {
            auto account = makeShared<MinecraftAccount>();
            account->accountData().profile.id = profileId;
            return account;
        };
        QAction *add = pageAction(page, "actionAddMicrosoft");

        add->trigger(); // cancelled
        QCOMPARE(accounts.count(), 0);
        QVERIFY(!accounts.defaultAccount());

        // The test keeps its own pointer, because the checks below compare which account object is
        // the default, not just its profile id.
        const MinecraftAccount::Ptr first = microsoft("one");
        signIns << first;
        add->trigger();
        QCOMPARE(accounts.defaultAccount(), first);

        // Signed in again: the new account replaces the old one and stays the default.
        const MinecraftAccount::Ptr again = microsoft("one");
        signIns << again;
        add->trigger();
        QCOMPARE(accounts.count(), 1);
        QCOMPARE(accounts.defaultAccount(), again);

        // A new profile id adds a row, and the default stays where it is: only an account added
        // while there is no default takes that place.
        signIns << microsoft("two");
        add->trigger();
        QCOMPARE(accounts.count(), 2);
        QCOMPARE(accounts.defaultAccount(), again);

        // The offline account goes to the end of the list, which is why it is looked up at row 2.
        pageAction(page, "actionAddOffline")->trigger();
        QCOMPARE(accounts.count(), 3);
        QCOMPARE(accounts.at(2)->profileName(), QStringLiteral("Offline_1"));
        QCOMPARE(accounts.at(2)->accountType(), AccountType::Offline);
        QCOMPARE(accounts.defaultAccount(), again);
    }

    void manageSkinsOpensForTheSelectedAccount()
    {
        AccountList accounts;
        fillAccounts(accounts, "mm");
        AccountListPage page(&accounts, AppServices::SupportsMSA);
        QList<MinecraftAccount::Ptr> opened;
        // Only the skin callback is filled in and the others stay empty, so this test must not
        // trigger an action that asks for a sign-in, a name or a removal.
        AccountListPage::Prompts prompts;
        prompts.manageSkins = [&opened](QWidget *, const MinecraftAccount::Ptr &account) { opened << account; };
        page.setPrompts(prompts);
        // Row 1 is selected rather than row 0, so a page that simply took the first account would
        // fail.
        page.findChild<VersionListView *>(QStringLiteral("listView"))->setCurrentIndex(accounts.index(1, 0));
        pageAction(page, "actionManageSkins")->trigger();
        QCOMPARE(opened, QList<MinecraftAccount::Ptr>{accounts.at(1)});
    }

    void offlineAccountAddedFirstBecomesTheDefault()
    {
        AccountList accounts;
        AccountListPage page(&accounts, AppServices::SupportsMSA);
        // The sign-in callback answers null and is only there to fill its position. The offline
        // name is the one that matters.
        page.setPrompts({[](QWidget *) { return MinecraftAccount::Ptr(); },
                         [](QWidget *) { return std::optional<QString>(QStringLiteral("Steve")); },
                         [](QWidget *) { return false; }});
        pageAction(page, "actionAddOffline")->trigger();
        QCOMPARE(accounts.count(), 1);
        QCOMPARE(accounts.defaultAccount(), accounts.at(0));
        // Being the default does not make the offline account active: isActive() still has to be
        // false after it was added.
        QVERIFY(!accounts.at(0)->isActive());
    }

    // Without a client id no Microsoft account can be signed in: the page then offers the
    // offline player, so a new user always has a way to add an account.
    void addActionsFollowClientId_data()
    {
        // The capabilities are a set of flags passed as an int, and 0 means that none is set.
        // shortPageKeepsEveryActionOnItsBar uses the same rows, so a change here changes that test
        // as well.
        QTest::addColumn<int>("capabilities");
        QTest::addColumn<QString>("shownAdd");
        QTest::newRow("client id set") << int(AppServices::SupportsMSA) << "actionAddMicrosoft";
        QTest::newRow("no client id") << 0 << "actionAddOffline";
    }

    void addActionsFollowClientId()
    {
        QFETCH(int, capabilities);
        QFETCH(QString, shownAdd);
        AccountList accounts;
        fillAccounts(accounts, "m");
        AccountListPage page(&accounts, capabilities);
        page.show();
        // isVisible() is true only when all parents are shown too, so the bar's buttons can be
        // judged only after the page is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *bar = page.findChild<WideBar *>(QStringLiteral("toolBar"));
        QVERIFY(bar);
        // An entry without an action has no name to read and is passed over. The widget is looked
        // up by barAction, the action that sits on the bar, while the name comes from the page's
        // own action.
        for (const WideBar::BarEntry &entry : bar->entries()) {
            if (!entry.action || !entry.action->objectName().startsWith("actionAdd"))
                continue;
            QCOMPARE(bar->widgetForAction(entry.barAction)->isVisible(), entry.action->objectName() == shownAdd);
        }
        const bool microsoft = capabilities & AppServices::SupportsMSA;
        // Without the flag the tool tip has to mention the client ID, so the user can see why the
        // sign-in cannot be used.
        QCOMPARE(pageAction(page, "actionAddMicrosoft")->toolTip().contains("client ID"), !microsoft);
        // The welcome of an empty list names the button that is there.
        AccountListPage emptyPage(nullptr, capabilities);
        const QString welcome =
            emptyPage.findChild<VersionListView *>(QStringLiteral("listView"))->currentEmptyText();
        QCOMPARE(welcome.contains("Add Microsoft Account"), microsoft);
        QCOMPARE(welcome.contains("Add Offline"), !microsoft);

        auto *view = page.findChild<VersionListView *>(QStringLiteral("listView"));
        // Sends the view's signal directly instead of a right click. The lines below run only if
        // the handler returns with the menu still alive, so it has to open the menu without
        // waiting for a choice.
        emit view->customContextMenuRequested(QPoint(4, 4));
        auto *menu = page.findChild<QMenu *>();
        QVERIFY(menu);
        QStringList visible;
        // The menu may hold both add actions. What counts is that just the one matching the
        // capabilities is visible, the same rule as for the bar.
        for (const QAction *action : menu->actions())
            if (action->isVisible() && action->objectName().startsWith("actionAdd"))
                visible << action->objectName();
        QCOMPARE(visible, QStringList{shownAdd});
        menu->close();
    }

    // A page shorter than its bar, as the main window gives it on a 1366x768 screen at 150 % with
    // a big font, scrolls the bar: none of its buttons hides in the bar's extension menu.
    void shortPageKeepsEveryActionOnItsBar_data() { addActionsFollowClientId_data(); }

    void shortPageKeepsEveryActionOnItsBar()
    {
        QFETCH(int, capabilities);
        AccountList accounts;
        fillAccounts(accounts, "mo");
        AccountListPage page(&accounts, capabilities);
        auto *bar = page.findChild<WideBar *>(QStringLiteral("toolBar"));
        QVERIFY(bar);
        // Half of the height the bar asks for cannot hold all its buttons. The size is set before
        // show(), so the page is already short when it first appears.
        page.resize(600, bar->sizeHint().height() / 2);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The names are collected and joined into the failure message, so a failed run tells which
        // buttons were lost.
        const QStringList hidden = hiddenBarActions(*bar);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
    }

    // A page made where no account list exists (a window test, say) shows an empty list.
    void pageWithoutAccountListStaysEmpty()
    {
        // A null list is allowed: the page has to come up, be shown and keep the actions that need
        // an account disabled.
        AccountListPage page(nullptr, int(AppServices::SupportsMSA));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(!pageAction(page, "actionRemove")->isEnabled());
        QVERIFY(!pageAction(page, "actionSetDefault")->isEnabled());
    }

    void removalAsksFirst()
    {
        AccountList accounts;
        fillAccounts(accounts, "mo");
        AccountListPage page(&accounts, AppServices::SupportsMSA);
        // Both variables are captured by reference, so the test can change the answer between two
        // triggers and count how often it was asked.
        bool answer = false;
        int asked = 0;
        page.setPrompts({{}, {}, [&](QWidget *) {
                             ++asked;
                             return answer;
                         }});
        page.findChild<VersionListView *>()->setCurrentIndex(accounts.index(1, 0));
        // Held to prove which account is left: a count of 1 alone would also be true if the wrong
        // row had been removed.
        const MinecraftAccount::Ptr kept = accounts.at(0);
        pageAction(page, "actionRemove")->trigger();
        QCOMPARE(accounts.count(), 2);
        answer = true;
        // The same row is still selected after the refusal. The page has to ask again, so the
        // count of questions reaches 2.
        pageAction(page, "actionRemove")->trigger();
        QCOMPARE(asked, 2);
        QCOMPARE(accounts.count(), 1);
        QCOMPARE(accounts.at(0), kept);
    }

    void activatedRowBecomesTheDefault()
    {
        AccountList accounts;
        fillAccounts(accounts, "mm");
        AccountListPage page(&accounts, AppServices::SupportsMSA);
        auto *view = page.findChild<VersionListView *>();
        view->setCurrentIndex(accounts.index(1, 0));
        // Return on the current row activates it as a double click would, which tests the way
        // through the view instead of the action.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(accounts.defaultAccount(), accounts.at(1));
        QVERIFY(!pageAction(page, "actionNoDefault")->isChecked());
        pageAction(page, "actionNoDefault")->trigger();
        QVERIFY(!accounts.defaultAccount());
        QVERIFY(pageAction(page, "actionNoDefault")->isChecked());
        // Clearing the default must leave the selection alone: this trigger works on row 1, which
        // was selected at the start.
        pageAction(page, "actionSetDefault")->trigger();
        QCOMPARE(accounts.defaultAccount(), accounts.at(1));
    }

    void movingKeepsTheSelectionAndItsActions()
    {
        AccountList accounts;
        fillAccounts(accounts, "mmo");
        const MinecraftAccount::Ptr moved = accounts.at(2);
        AccountListPage page(&accounts, AppServices::SupportsMSA);
        page.findChild<VersionListView *>()->setCurrentIndex(accounts.index(2, 0));
        // The second trigger works only if the selection moves along with the account. After the
        // first the offline account is in row 1. Had the selection stayed at row 2, the second
        // would swap the two again and put the account back at the end instead of in row 0.
        pageAction(page, "actionMoveUp")->trigger();
        pageAction(page, "actionMoveUp")->trigger();
        QCOMPARE(accounts.at(0), moved);
        QVERIFY(!pageAction(page, "actionMoveUp")->isEnabled());
        QVERIFY(pageAction(page, "actionMoveDown")->isEnabled());
        pageAction(page, "actionMoveDown")->trigger();
        QCOMPARE(accounts.at(1), moved);
    }

private:
    // Held by pointer so that init and cleanup can build and drop it around every single test.
    std::unique_ptr<TestServices> m_services;
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(AccountListPageTest)
#include "AccountListPageTest.moc"
