/*
 * Builds the menus of a MainWindow on fake services and checks their entries, order and check
 * marks, and what triggering an entry changes in the settings, accounts, groups or launches.
 * makeWindow() stores the selection, wires in the account list, themes and a recording launcher,
 * and shows the instances page so that the grid has a layout to click on. Most tests prepare
 * accounts, groups and settings first and make the window afterwards, so they check the state it
 * starts with. Menus are compared through entryNames(), and several tests address entries by
 * position, so adding or moving an entry affects them too.
 */
#include "ui/mainwindow/MainWindow.h"

#include "core/BuildInfo.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/auth/AccountList.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "tests/common/ImageChecks.h"
#include "tests/ui/MainWindowFakes.h"
#include "ui/instanceview/InstanceView.h"
#include "ui/instanceview/VisualGroup.h"
#include "ui/shell/VeltraneShellWidget.h"
#include "ui/themes/ThemeRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

// Reduces a menu to strings that can be compared in one go. The object name wins over the text, so
// named actions are matched whatever their label; entries without one appear by their raw text,
// mnemonic included, as in "&Create instance".
QStringList entryNames(const QList<QAction *> &actions)
{
    QStringList names;
    for (QAction *action : actions) {
        if (action->isSeparator())
            names << QStringLiteral("|");
        else
            names << (action->objectName().isEmpty() ? action->text() : action->objectName());
    }
    return names;
}

} // namespace

// QtTest calls init() and cleanup() around each test function and each data row, so every one
// begins with an empty account list and no recorded launches.
class MainWindowMenusTest : public QObject {
    Q_OBJECT

    MainWindowBench m_bench;
    // Lent as a raw pointer to the window and to the fixture's services, so it has to outlive both
    // uses.
    std::unique_ptr<AccountList> m_accounts;
    // Instance id and mode of each launch the window requested, in order; the fake launcher only
    // records them and starts nothing.
    QList<QPair<QString, LaunchMode>> m_launches;

    // Callers that pass a theme registry must declare it before the window, because locals are
    // destroyed in reverse order and the window keeps the raw pointer.
    std::unique_ptr<MainWindow> makeWindow(const QString &selected = {}, ThemeRegistry *themes = nullptr)
    {
        // Set before the window is constructed, which is how a test chooses the instance that is
        // current from the start; an empty string selects none.
        m_bench.fixture->global().setValue(QStringLiteral("SelectedInstance"), selected);
        MainWindowServices services = m_bench.services();
        services.accounts = m_accounts.get();
        services.themes = themes;
        // Captures the test object rather than the window, so the records outlast the window that
        // caused them.
        services.launch = [this](BaseInstance *instance, LaunchMode mode, const MinecraftAccount::Ptr &) {
            m_launches.append({instance->id(), mode});
        };
        auto window = std::make_unique<MainWindow>(services);
        // The grid lays itself out once it is on show with a size.
        auto *shell = window->findChild<VeltraneShellWidget *>();
        shell->setPage(VeltraneShellWidget::Instances);
        window->show();
        return window;
    }

    // The view belongs to the window and must not be used after it. findChild() gives null when
    // there is none, and the callers do not check for that.
    static InstanceView *viewOf(const MainWindow &window) { return window.findChild<InstanceView *>(); }

    // Looks an action up by its object name at any depth; a misspelt name gives null, which the
    // callers dereference.
    static QAction *action(const MainWindow &window, const char *name)
    {
        return window.findChild<QAction *>(QString::fromLatin1(name));
    }

    // Creates offline accounts "Player0", "Player1" and so on. None becomes the default by being
    // inserted; the row "ten, none default" relies on this.
    void addAccounts(int count)
    {
        for (int i = 0; i < count; ++i)
            m_accounts->insertAccount(MinecraftAccount::makeOfflineAccount(QStringLiteral("Player%1").arg(i)));
    }

private slots:
    void init()
    {
        // The default setup supplies the instance "alpha" that the tests select and group.
        QVERIFY(m_bench.setUp());
        m_accounts = std::make_unique<AccountList>();
        m_bench.fixture->services().accountList = m_accounts.get();
        m_launches.clear();
    }

    void cleanup()
    {
        // Cleared before the list is destroyed, so that the services are not left with a dangling
        // pointer.
        m_bench.fixture->services().accountList = nullptr;
        m_accounts.reset();
        m_bench.tearDown();
    }

    void instanceMenuNamesTheInstanceAsText()
    {
        const auto window = makeWindow(QStringLiteral("alpha"));
        // Renamed after the window exists but before the menu is created, so the menu has to read
        // the current name.
        window->selectedInstance()->assignName(QStringLiteral("Salt & Pepper"));
        InstanceView *view = viewOf(*window);
        const QPoint pos = view->visualRect(view->currentIndex()).center();
        // Makes sure the point really hits the instance; elsewhere the same call would build the
        // group menu instead.
        QVERIFY(view->indexAt(pos).isValid());
        // The caller owns the returned menu, hence the unique_ptr.
        const std::unique_ptr<QMenu> menu(window->createInstanceContextMenu(pos));
        QStringList names = entryNames(menu->actions());
        // An ampersand of the name is shown, not taken for a shortcut marker.
        QCOMPARE(names.takeFirst(), QStringLiteral("Salt && Pepper"));
        // The title is a disabled entry. It was taken out of the name list above, so the
        // comparison below starts with the separator.
        QVERIFY(!menu->actions().first()->isEnabled());
        QCOMPARE(names, (QStringList{"|", "actionRenameInstance", "actionChangeInstIcon", "|", "actionLaunchInstance",
                                     "actionKillInstance", "|", "actionEditInstance", "actionChangeInstGroup",
                                     "actionViewSelectedInstFolder", "actionExportInstance", "actionCopyInstance",
                                     "actionDeleteInstance", "actionCreateInstanceShortcut"}));
    }

    void groupMenuOffersTheGroup_data()
    {
        QTest::addColumn<QString>("place"); // "header" of the group "Mods", or "below" the last group
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("group"); // carried by "Create instance"; also the deleted group
        // Read at run time, so the expected title follows whatever name the build carries.
        const QString product = BuildInfo::current().displayName;
        QTest::newRow("group header") << "header"
                                      << QStringList{"Mods", "|", "&Create instance", "&Delete group", "&Rename group"}
                                      << "Mods";
        QTest::newRow("below the last group") << "below" << QStringList{product, "|", "&Create instance"} << "";
    }

    void groupMenuOffersTheGroup()
    {
        QFETCH(QString, place);
        QFETCH(QStringList, entries);
        QFETCH(QString, group);
        // Done before the window is made, so that the group is there when the grid is first laid
        // out.
        m_bench.instances->assignGroup(QStringLiteral("alpha"), QStringLiteral("Mods"));
        // Lets the delete question further down be answered with yes.
        m_bench.dialogs.answer = true;
        const auto window = makeWindow();
        InstanceView *view = viewOf(*window);
        view->indexAt(QPoint()); // lays the grid out
        const VisualGroup *mods = view->groupNamed(QStringLiteral("Mods"));
        QVERIFY(mods);
        // Two pixels below the header's top edge is still on the header. Two pixels above the
        // view's bottom edge is under the last group, as the few instances do not fill the view.
        const QPoint pos = place == "header" ? QPoint(view->width() / 2, mods->verticalPosition + 2)
                                             : QPoint(view->width() / 2, view->height() - 2);
        const std::unique_ptr<QMenu> menu(window->createInstanceContextMenu(pos));
        QCOMPARE(entryNames(menu->actions()), entries);

        // Position 2 is "Create instance" in both rows: 0 is the title and 1 the separator.
        menu->actions().at(2)->trigger();
        QCOMPARE(m_bench.dialogs.newInstanceRequests.size(), 1);
        // Only the header row goes on from here, since the menu below the last group has no entry
        // at position 3.
        if (!group.isEmpty()) {
            QCOMPARE(m_bench.dialogs.newInstanceRequests.first().group, group);
            menu->actions().at(3)->trigger();
            QCOMPARE(m_bench.dialogs.shown.last(),
                     QStringLiteral("ask Delete group: Are you sure you want to delete the group 'Mods'?"));
            QVERIFY(!m_bench.instances->groupNames().contains(QStringLiteral("Mods")));
        }
    }

    void themeMenuChecksTheStoredTheme_data()
    {
        QTest::addColumn<bool>("known"); // the stored theme is one of the registry's
        QTest::newRow("known theme") << true;
        QTest::newRow("unknown theme") << false;
    }

    void themeMenuChecksTheStoredTheme()
    {
        QFETCH(bool, known);
        ThemeRegistry themes;
        const QList<ITheme *> all = themes.widgetThemes();
        // The known case stores the second theme, so that a menu which simply checked its first
        // entry would fail.
        QVERIFY(all.size() >= 2);
        const QString stored = known ? all.at(1)->id() : QStringLiteral("no-such-theme");
        m_bench.fixture->global().setValue(QStringLiteral("ApplicationTheme"), stored);
        const auto window = makeWindow({}, &themes);
        QMenu *menu = action(*window, "actionChangeTheme")->menu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), all.size());
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(menu->actions().at(i)->text(), all.at(i)->name());
            // With an unknown stored id no entry may be checked, not even as a fallback.
            QCOMPARE(menu->actions().at(i)->isChecked(), known && i == 1);
        }
        menu->actions().first()->trigger();
        // Triggering must write the theme's id to the settings, not the name shown in the menu.
        QCOMPARE(m_bench.fixture->global().value(QStringLiteral("ApplicationTheme")).toString(), all.first()->id());
        QVERIFY(menu->actions().first()->isChecked());
    }

    void accountsMenuListsTheAccounts_data()
    {
        QTest::addColumn<int>("accounts");
        QTest::addColumn<int>("defaultRow"); // -1: none
        QTest::addColumn<bool>("microsoftLogin");
        QTest::newRow("no accounts") << 0 << -1 << false;
        QTest::newRow("two, second default") << 2 << 1 << true;
        // Ten accounts go one past the nine that get a shortcut.
        QTest::newRow("ten, none default") << 10 << -1 << true;
    }

    void accountsMenuListsTheAccounts()
    {
        QFETCH(int, accounts);
        QFETCH(int, defaultRow);
        QFETCH(bool, microsoftLogin);
        addAccounts(accounts);
        if (defaultRow >= 0)
            m_accounts->changeDefaultAccount(m_accounts->at(defaultRow));
        // Set before the window is made, because the account menu is read right after
        // construction.
        m_bench.host.microsoftLogin = microsoftLogin;
        const auto window = makeWindow();
        const QList<QAction *> entries = window->findChild<QMenu *>(QStringLiteral("accountsMenu"))->actions();

        QCOMPARE(entries.at(0)->text(), QStringLiteral("+ Add Microsoft Account"));
        QCOMPARE(entries.at(0)->isEnabled(), microsoftLogin);
        // Without a client id an offline account is offered beside it.
        const int first = microsoftLogin ? 2 : 3;
        // With a Microsoft login the accounts start at 2, after the add entry and the separator.
        // Without it the offline entry moves them to 3.
        QVERIFY(entries.at(first - 1)->isSeparator());
        // An empty list still takes up one row, the "no accounts" placeholder. The fixed tail
        // therefore starts at 3 + 1 = 4 without accounts, and at 2 + 10 = 12 with ten.
        const int listed = qMax(accounts, 1);
        for (int row = 0; row < accounts; ++row) {
            QAction *entry = entries.at(first + row);
            QCOMPARE(entry->text(), m_accounts->at(row)->labelWithStatus());
            // The entry carries the account's row in the list, not the account itself.
            QCOMPARE(entry->data(), QVariant(row));
            QCOMPARE(entry->isChecked(), row == defaultRow);
            // Row 0 gets Ctrl+1 and row 8 gets Ctrl+9; row 9 would need two digits and has none.
            QCOMPARE(entry->shortcut(),
                     row < 9 ? QKeySequence(QStringLiteral("Ctrl+%1").arg(row + 1)) : QKeySequence());
        }
        if (accounts == 0) {
            QCOMPARE(entries.at(first), action(*window, "actionNoAccountsAdded"));
            QVERIFY(!entries.at(first)->isEnabled());
        }
        QCOMPARE(entryNames(entries.mid(first + listed)),
                 (QStringList{"|", "actionNoDefaultAccount", "|", "actionManageSkins", "actionManageAccounts"}));
        // "No default" is itself a checkable choice, checked exactly when no account row is.
        QCOMPARE(action(*window, "actionNoDefaultAccount")->isChecked(), defaultRow < 0);
        // Offline accounts have no skins to manage.
        QVERIFY(!action(*window, "actionManageSkins")->isEnabled());
        // The accounts button offers the same entries.
        QCOMPARE(action(*window, "actionAccountsButton")->menu()->actions(), entries);
    }

    // Without a client id the greyed Microsoft entry says why, and an offline player can be
    // added from the menu as from the accounts page.
    void accountsMenuWithoutClientIdOffersAnOfflineAccount_data()
    {
        QTest::addColumn<QString>("name"); // empty: the question is cancelled
        QTest::newRow("named") << "Steve";
        QTest::newRow("cancelled") << "";
    }

    void accountsMenuWithoutClientIdOffersAnOfflineAccount()
    {
        QFETCH(QString, name);
        m_bench.host.microsoftLogin = false;
        const auto window = makeWindow();
        QMenu *menu = window->findChild<QMenu *>(QStringLiteral("accountsMenu"));
        const QList<QAction *> entries = menu->actions();
        QVERIFY(!entries.at(0)->isEnabled());
        QVERIFY2(entries.at(0)->toolTip().contains("client ID"), qPrintable(entries.at(0)->toolTip()));
        // QMenu hides the tool tips of its actions unless told otherwise, so without this flag the
        // explanation would not be seen.
        QVERIFY(menu->toolTipsVisible());
        QCOMPARE(entries.at(1)->text(), QStringLiteral("+ Add Offline Account"));
        QVERIFY(entries.at(1)->isEnabled());

        // nullopt stands for a cancelled question, which differs from a name that was confirmed.
        m_bench.dialogs.textAnswer = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
        entries.at(1)->trigger();
        // Holds in both rows: the question is asked even when it is then cancelled.
        QVERIFY(m_bench.dialogs.shown.contains("offline name"));
        QCOMPARE(m_accounts->count(), name.isEmpty() ? 0 : 1);
        if (!name.isEmpty()) {
            // The first account added through the menu becomes the default, unlike those inserted
            // directly by addAccounts().
            QCOMPARE(m_accounts->defaultAccount(), m_accounts->at(0));
            QCOMPARE(m_accounts->at(0)->accountType(), AccountType::Offline);
        }
    }

    void choosingAnAccountEntryChangesTheDefault()
    {
        m_bench.host.microsoftLogin = true; // the menu as a client id leaves it
        addAccounts(2);
        // The whole skin has one colour, so the icon check does not depend on which part of it is
        // cut out as the head.
        m_accounts->at(1)->accountData().profile.skin.data = ImageChecks::filledPng(64, 64, Qt::darkGreen);
        const auto window = makeWindow();
        QMenu *menu = window->findChild<QMenu *>(QStringLiteral("accountsMenu"));
        QAction *accountsButton = action(*window, "actionAccountsButton");
        QCOMPARE(accountsButton->text(), QStringLiteral("Accounts"));

        // Position 3 is the second account: the add entry, a separator and "Player0" come before
        // it.
        menu->actions().at(3)->trigger();
        QCOMPARE(m_accounts->defaultAccount(), m_accounts->at(1));
        QCOMPARE(accountsButton->text(), m_accounts->at(1)->labelWithStatus());
        // Its head is the button's icon.
        const QImage head = accountsButton->icon().pixmap(64, 64).toImage();
        QVERIFY(!head.isNull());
        QCOMPARE(head.pixelColor(4, 4), QColor(Qt::darkGreen));
        // Fetches the entries again instead of keeping the earlier pointer, which stays correct if
        // the menu was rebuilt in between.
        QVERIFY(menu->actions().at(3)->isChecked());

        // Undoes the choice; the button must return to its plain label rather than keep the old
        // account's name.
        action(*window, "actionNoDefaultAccount")->trigger();
        QVERIFY(!m_accounts->defaultAccount());
        QCOMPARE(accountsButton->text(), QStringLiteral("Accounts"));
        QVERIFY(action(*window, "actionNoDefaultAccount")->isChecked());
    }

    void launchMenuFollowsTheSelection()
    {
        const auto window = makeWindow(QStringLiteral("alpha"));
        QMenu *menu = action(*window, "actionLaunchInstance")->menu();
        QVERIFY(menu);
        QVERIFY(!menu->actions().isEmpty());
        // Only the instance is checked, not the mode, so the order of the launch modes can change
        // freely.
        menu->actions().first()->trigger();
        QCOMPARE(m_launches.size(), 1);
        QCOMPARE(m_launches.first().first, QStringLiteral("alpha"));

        // Without a current instance the launch menu must be emptied, or its old entries could
        // still start "alpha".
        viewOf(*window)->selectionModel()->clearCurrentIndex();
        QVERIFY(action(*window, "actionLaunchInstance")->menu()->actions().isEmpty());
    }

    void rebuildingMenusLeavesNothingBehind()
    {
        ThemeRegistry themes;
        addAccounts(3);
        const auto window = makeWindow(QStringLiteral("alpha"), &themes);
        InstanceView *view = viewOf(*window);
        const QPoint onInstance = view->visualRect(view->currentIndex()).center();
        // Runs each way of rebuilding a menu: settings closed, accounts changed, and a context
        // menu on an instance and on empty space. The context menus belong to the caller and are
        // deleted at once, so anything left afterwards was kept by the window.
        const auto rebuildAll = [&] {
            window->globalSettingsClosed();
            emit m_accounts->listChanged();
            delete window->createInstanceContextMenu(onInstance);
            delete window->createInstanceContextMenu(QPoint(1, view->height() - 2));
        };
        // One round before counting, so that objects created once on first use belong to the
        // baseline.
        rebuildAll();
        const qsizetype objects = window->findChildren<QObject *>().size();
        const qsizetype groups = window->findChildren<QActionGroup *>().size();
        // Three more rounds make a leak add up: one object left by each would raise the count by
        // three.
        for (int i = 0; i < 3; ++i)
            rebuildAll();
        // Action groups are also part of the total below; comparing them first gives a leaked
        // group a more telling failure.
        QCOMPARE(window->findChildren<QActionGroup *>().size(), groups);
        QCOMPARE(window->findChildren<QObject *>().size(), objects);
    }
};

QTEST_MAIN(MainWindowMenusTest)
#include "MainWindowMenusTest.moc"
