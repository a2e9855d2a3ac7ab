/*
 * Checks which entries an instance offers in its launch menu and how the choice of a profiler is
 * kept. MenuFixture supplies the accounts and profiler factories through the services and opens
 * one instance; the tests then call launchMenu() and pick entries by kind with entriesOf(). The
 * "Profiler" setting links the two profiler tests: one stores a key and looks at the entry that is
 * checked, the other selects a key and looks at what was stored.
 */
#include "minecraft/instances/LaunchMenuEntry.h"

#include "core/settings/SettingsObject.h"
#include "java/tools/GenericProfilerFactory.h"
#include "java/tools/JProfilerFactory.h"
#include "minecraft/auth/AccountList.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using EntryKind = LaunchMenuEntry::Kind;

// An instance with the named offline accounts and the tools "generic" (always usable) and
// "jprofiler" (not installed).
class MenuFixture {
public:
    // Creates the TestInstance directly, so no game creator has to be installed in InstanceFactory
    // for these tests.
    explicit MenuFixture(const QStringList &accountNames)
    {
        for (const QString &name : accountNames)
            m_accounts.insertAccount(MinecraftAccount::makeOfflineAccount(name));
        // The services get a plain pointer to the member, so the account list has to stay in place
        // as long as the menu is asked for.
        m_fixture.services().accountList = &m_accounts;
        m_fixture.services().profilerFactories = {
            {QStringLiteral("generic"), std::make_shared<GenericProfilerFactory>()},
            {QStringLiteral("jprofiler"), std::make_shared<JProfilerFactory>()},
        };
        const QString root = m_fixture.instanceRoot(QStringLiteral("instances"), QStringLiteral("pack"));
        // If the instance cannot be written, m_instance stays null and isValid() reports it.
        if (m_fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack")))
            m_instance = std::make_unique<TestInstance>(&m_fixture.global(), m_fixture.openSettings(root), root);
    }

    // To be checked before instance(), which dereferences the pointer without a test of its own.
    bool isValid() const { return m_fixture.isValid() && m_instance; }
    TestInstance &instance() { return *m_instance; }
    AccountList &accounts() { return m_accounts; }

private:
    // Members are destroyed from the last to the first, so the instance goes while the fixture
    // whose global settings it was given still exists. Keep this order.
    InstanceFixture m_fixture;
    AccountList m_accounts;
    std::unique_ptr<TestInstance> m_instance;
};

// Returns copies in menu order, so positions in the result can be compared with the order in which
// the menu offers them.
QList<LaunchMenuEntry> entriesOf(const QList<LaunchMenuEntry> &entries, EntryKind kind)
{
    QList<LaunchMenuEntry> found;
    std::copy_if(entries.cbegin(), entries.cend(), std::back_inserter(found),
                 [kind](const LaunchMenuEntry &entry) { return entry.kind == kind; });
    return found;
}

} // namespace

class LaunchMenuTest : public QObject {
    Q_OBJECT

private slots:
    // The rows lie on both sides of the point where a choice begins: none and one account add no
    // entries, two add one each.
    void offersLaunchModes_data()
    {
        QTest::addColumn<QStringList>("accounts");
        QTest::newRow("no account") << QStringList{};
        QTest::newRow("one account: nothing to choose") << QStringList{"Steve"};
        QTest::newRow("two accounts") << QStringList{"Steve", "Alex"};
    }

    // The first two launches are fixed, and entries for single accounts follow. With "Steve" and
    // "Alex" there are four: normal, offline, then Steve at index 2 and Alex at index 3.
    void offersLaunchModes()
    {
        QFETCH(QStringList, accounts);
        MenuFixture fixture(accounts);
        QVERIFY(fixture.isValid());
        const QList<LaunchMenuEntry> launches = entriesOf(fixture.instance().launchMenu(), EntryKind::Launch);

        // Guards the at(0) and at(1) below, which must not be called with an index out of range.
        QVERIFY(launches.size() >= 2);
        QCOMPARE(launches.at(0).text, QStringLiteral("&Launch"));
        QCOMPARE(launches.at(0).standardKey, QKeySequence::Open);
        QCOMPARE(launches.at(0).mode, LaunchMode::Normal);
        // No account is set on the two general entries; only those under "Launch &As" name one.
        QVERIFY(!launches.at(0).account);
        QCOMPARE(launches.at(1).text, QStringLiteral("Launch &Offline"));
        QCOMPARE(launches.at(1).shortcut, QKeySequence(QStringLiteral("Ctrl+Shift+O")));
        QCOMPARE(launches.at(1).mode, LaunchMode::Offline);
        QVERIFY(!launches.at(1).account);

        // Each further entry launches normally as one account, in the list's order.
        const QStringList expected = accounts.size() > 1 ? accounts : QStringList{};
        QStringList offered;
        for (qsizetype i = 2; i < launches.size(); ++i) {
            const LaunchMenuEntry &entry = launches.at(i);
            QCOMPARE(entry.submenu, QStringLiteral("Launch &As"));
            QCOMPARE(entry.mode, LaunchMode::Normal);
            // Two fixed entries come first, so the entry at 2 belongs to account 0 and the entry
            // at 3 to account 1.
            QCOMPARE(entry.account, fixture.accounts().at(int(i - 2)));
            // An offline account has no skin to draw a head from.
            QCOMPARE(entry.iconName, QStringLiteral("noaccount"));
            offered << entry.text;
        }
        // The loop passes without a single turn when account entries are lacking, so comparing the
        // whole list is what catches a missing one.
        QCOMPARE(offered, expected);
    }

    // Stored keys have to match a registered one exactly: "JProfiler" does not check the
    // "jprofiler" entry, and neither does a key that no factory has.
    void checksStoredProfiler_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("checked");
        QTest::newRow("none") << "" << "";
        QTest::newRow("jprofiler") << "jprofiler" << "jprofiler";
        QTest::newRow("generic") << "generic" << "generic";
        QTest::newRow("unknown key") << "yourkit" << "";
        QTest::newRow("differs in case") << "JProfiler" << "";
    }

    void checksStoredProfiler()
    {
        QFETCH(QString, stored);
        QFETCH(QString, checked);
        MenuFixture fixture({});
        QVERIFY(fixture.isValid());
        // Stored before the menu is built, because the entries are a snapshot and do not follow
        // later changes.
        fixture.instance().settingsObject()->setValue(QStringLiteral("Profiler"), stored);
        const QList<LaunchMenuEntry> entries = fixture.instance().launchMenu();

        const QList<LaunchMenuEntry> sections = entriesOf(entries, EntryKind::Section);
        // A failed comparison leaves the test, so first() below is not reached with an empty list.
        QCOMPARE(sections.size(), 1);
        QCOMPARE(sections.first().text, QStringLiteral("Profilers"));
        QStringList keys, checkedKeys, enabledKeys;
        for (const LaunchMenuEntry &entry : entriesOf(entries, EntryKind::Profiler)) {
            keys << entry.profilerKey;
            if (entry.checked)
                checkedKeys << entry.profilerKey;
            if (entry.enabled)
                enabledKeys << entry.profilerKey;
        }
        QCOMPARE(keys, (QStringList{"", "generic", "jprofiler"}));
        // The expected list has one element, so exactly one entry must be checked, whichever row
        // runs. "jprofiler" is checked when stored even though it is not enabled.
        QCOMPARE(checkedKeys, QStringList{checked});
        // JProfiler is not installed here: offered, but not to be chosen.
        QCOMPARE(enabledKeys, (QStringList{"", "generic"}));
    }

    void choosingProfilerStoresIt_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("a tool") << "generic";
        QTest::newRow("no profiler") << "";
    }

    // Selecting must both write the setting and announce the change, exactly once.
    void choosingProfilerStoresIt()
    {
        QFETCH(QString, key);
        MenuFixture fixture({});
        QVERIFY(fixture.isValid());
        TestInstance &instance = fixture.instance();
        // Starts from a key that neither row selects, so each row is a real change and a selection
        // that did nothing would be noticed.
        instance.settingsObject()->setValue(QStringLiteral("Profiler"), QStringLiteral("jprofiler"));
        // The spy records only what is emitted after it is connected, so it has to exist before
        // the selection.
        QSignalSpy changed(&instance, &BaseInstance::profilerChanged);

        instance.selectProfiler(key);
        QCOMPARE(changed.size(), 1);
        const QVariant stored = instance.settingsObject()->value(QStringLiteral("Profiler"));
        QCOMPARE(stored.toString(), key);
    }
};

// No menu is drawn: entries are compared as data, with icons by name, so a run without GUI is
// enough.
QTEST_GUILESS_MAIN(LaunchMenuTest)
#include "LaunchMenuTest.moc"
