/*
 * Fills a menu through LaunchMenu::fill() and checks its entries, their order and what triggering
 * them does. init() sets up two offline accounts, one profiler and one instance before filling the
 * menu, and passes a callback that stores each request in m_requests. Launch entries are checked
 * against those stored requests; profiler entries are checked against the instance's "Profiler"
 * setting and its change signal instead.
 */
#include "ui/mainwindow/LaunchMenu.h"

#include "core/settings/SettingsObject.h"
#include "java/tools/GenericProfilerFactory.h"
#include "minecraft/auth/AccountList.h"
#include "tests/common/ImageChecks.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"

#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// One call of the launch callback, kept with its arguments so that a test can compare them after
// triggering an action.
struct LaunchRequest {
    BaseInstance *instance = nullptr;
    LaunchMode mode = LaunchMode::Normal;
    MinecraftAccount::Ptr account;
};

// Searches this menu's own actions only, not those of its submenus, so account entries are looked
// up in the menu of "Launch &As". The text includes the mnemonic ampersand; null means no match.
QAction *actionNamed(const QMenu &menu, const QString &text)
{
    const auto actions = menu.actions();
    const auto found = std::find_if(actions.cbegin(), actions.cend(),
                                    [&text](const QAction *action) { return action->text() == text; });
    return found == actions.cend() ? nullptr : *found;
}

} // namespace

class LaunchMenuTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<InstanceFixture>();
        QVERIFY(m_fixture->isValid());
        m_accounts = std::make_unique<AccountList>();
        // The order of insertion fixes the rows that the test data refers to: Steve is row 0 and
        // Alex row 1.
        m_accounts->insertAccount(MinecraftAccount::makeOfflineAccount(QStringLiteral("Steve")));
        const auto alex = MinecraftAccount::makeOfflineAccount(QStringLiteral("Alex"));
        // The whole skin has one colour, so whichever part of it is drawn as the head comes out
        // dark green.
        alex->accountData().profile.skin.data = ImageChecks::filledPng(64, 64, Qt::darkGreen);
        m_accounts->insertAccount(alex);
        // The services get a plain pointer while the test keeps ownership, so the list has to last
        // as long as the menu and the instance that may use it.
        m_fixture->services().accountList = m_accounts.get();
        m_fixture->services().profilerFactories = {
            {QStringLiteral("generic"), std::make_shared<GenericProfilerFactory>()}};
        QVERIFY(m_fixture->writeInstance(QStringLiteral("instances"), QStringLiteral("pack")));
        const QString root = m_fixture->instanceRoot(QStringLiteral("instances"), QStringLiteral("pack"));
        m_instance = std::make_unique<TestInstance>(&m_fixture->global(), m_fixture->openSettings(root), root);
        m_requests.clear();
        m_menu = std::make_unique<QMenu>();
        // Comes last, once the accounts, the profiler and the instance it draws on are in place.
        LaunchMenu::fill(m_menu.get(), m_instance.get(),
                         [this](BaseInstance *instance, LaunchMode mode, const MinecraftAccount::Ptr &account) {
                             m_requests.append({instance, mode, account});
                         });
    }

    void cleanup()
    {
        // Taken down in the reverse order of use: the menu was filled for the instance, and the
        // instance uses the fixture's settings.
        m_menu.reset();
        m_instance.reset();
        m_accounts.reset();
        m_fixture.reset();
    }

    void buildsMenuInOrder()
    {
        QStringList texts;
        for (const QAction *action : m_menu->actions())
            texts << action->text();
        // Separators carry text too, so "Profilers" appears in this list as the heading over the
        // two profiler choices.
        QCOMPARE(texts, (QStringList{"&Launch", "Launch &Offline", "Launch &As", "Profilers", "&No Profiler", "Generic"}));
        QVERIFY(actionNamed(*m_menu, QStringLiteral("Profilers"))->isSeparator());
        QCOMPARE(actionNamed(*m_menu, QStringLiteral("&Launch"))->shortcuts(), QKeySequence::keyBindings(QKeySequence::Open));
        QCOMPARE(actionNamed(*m_menu, QStringLiteral("Launch &Offline"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    }

    void accountWithSkinShowsItsHead()
    {
        QAction *submenu = actionNamed(*m_menu, QStringLiteral("Launch &As"));
        QVERIFY(submenu && submenu->menu());
        const QAction *alex = actionNamed(*submenu->menu(), QStringLiteral("Alex"));
        QVERIFY(alex);
        // Samples the centre of the icon, away from any edge.
        QCOMPARE(alex->icon().pixmap(64, 64).toImage().pixelColor(32, 32), QColor(Qt::darkGreen));
    }

    void launchEntriesLaunch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asAccount");
        QTest::addColumn<int>("mode");
        // The row is resolved through m_accounts when the test runs, since the accounts are
        // created anew for each data row.
        QTest::addColumn<int>("account"); // row in the account list, -1: none
        QTest::newRow("launch") << "&Launch" << false << int(LaunchMode::Normal) << -1;
        QTest::newRow("offline") << "Launch &Offline" << false << int(LaunchMode::Offline) << -1;
        // Row 1 is Alex, whose entry is in the submenu and launches in normal mode.
        QTest::newRow("as the second account") << "Alex" << true << int(LaunchMode::Normal) << 1;
    }

    void launchEntriesLaunch()
    {
        QFETCH(QString, text);
        QFETCH(bool, asAccount);
        QFETCH(int, account);
        QAction *submenu = actionNamed(*m_menu, QStringLiteral("Launch &As"));
        QVERIFY(submenu && submenu->menu());
        // One entry for each account inserted in init().
        QCOMPARE(submenu->menu()->actions().size(), 2);
        QAction *action = actionNamed(asAccount ? *submenu->menu() : *m_menu, text);
        QVERIFY(action);

        action->trigger();
        // One trigger must give exactly one request; the checks below then read that request.
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_requests.first().instance, m_instance.get());
        // QTEST reads the expected value from the "mode" column itself, which is why that column
        // is not fetched above.
        QTEST(int(m_requests.first().mode), "mode");
        // Without a chosen account the request carries a null pointer, which leaves the choice to
        // whoever launches.
        QCOMPARE(m_requests.first().account, account < 0 ? MinecraftAccount::Ptr() : m_accounts->at(account));
    }

    void profilerChoiceIsExclusiveAndStored()
    {
        QAction *none = actionNamed(*m_menu, QStringLiteral("&No Profiler"));
        QAction *generic = actionNamed(*m_menu, QStringLiteral("Generic"));
        QVERIFY(none && generic);
        // Nothing has been chosen for this instance yet, so the menu starts on "&No Profiler".
        QVERIFY(none->isChecked());
        QSignalSpy changed(m_instance.get(), &BaseInstance::profilerChanged);

        generic->trigger();
        QVERIFY(generic->isChecked());
        QVERIFY(!none->isChecked());
        // The setting holds the key under which the profiler was registered, "generic", and not
        // the "Generic" shown in the menu.
        QCOMPARE(m_instance->settingsObject()->value(QStringLiteral("Profiler")).toString(), QStringLiteral("generic"));

        none->trigger();
        QVERIFY(!generic->isChecked());
        QCOMPARE(m_instance->settingsObject()->value(QStringLiteral("Profiler")).toString(), QString());
        // Two choices, two signals: one for taking the profiler and one for dropping it.
        QCOMPARE(changed.size(), 2);
        // Choosing a profiler only changes the setting; it must not start the game.
        QVERIFY(m_requests.isEmpty());
    }

private:
    std::unique_ptr<InstanceFixture> m_fixture;
    std::unique_ptr<AccountList> m_accounts;
    std::unique_ptr<TestInstance> m_instance;
    std::unique_ptr<QMenu> m_menu;
    QList<LaunchRequest> m_requests;
};

QTEST_MAIN(LaunchMenuTest)
#include "LaunchMenuTest.moc"
