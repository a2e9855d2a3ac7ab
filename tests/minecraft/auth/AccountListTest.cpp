/*
 * Exercises the account list as a file store, as an item model and as the scheduler of background
 * token refreshes. init() gives a test its own folder and pins the account clock, so expiry can be
 * worked out from a fixed time. Most tests set a storage path, read a fixture, change the list and
 * compare the file, the rows or the signals; changes to the list save by themselves. The refresh
 * tests instead follow the captured log lines, with the pauses of the schedule made short or long
 * as needed.
 */
#include "minecraft/auth/AccountList.h"

#include "minecraft/auth/UseClaim.h"
#include "tests/common/LogCapture.h"
#include "tests/common/PinnedFile.h"
#include "tests/common/TestFiles.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The pinned "now" of the accounts. Expiry times are set relative to it, so results do not depend
// on the day the tests run.
const QDateTime fixedNow(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
// QFile::permissions() reports the rights of the current user beside those of the owner, so an
// exact comparison needs both pairs.
const QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

// QFINDTESTDATA finds the data folder whether the test runs from the build or the source tree.
QByteArray accountFixture(const QString &name)
{
    return TestFiles::read(QFINDTESTDATA("data/" + name));
}

QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(TestFiles::read(path)).object();
}

// In row order, so a comparison checks the order as well as the content.
QStringList names(const AccountList &list)
{
    QStringList result;
    for (int row = 0; row < list.count(); ++row)
        result.append(list.at(row)->profileName());
    return result;
}

// Reads the file itself, in the order of its array, to show what was saved as opposed to what the
// list holds in memory. An entry without a profile name gives an empty string, so it still shows
// up in the result.
QStringList storedNames(const QString &path)
{
    QStringList result;
    const QJsonArray accounts = readJson(path).value("accounts").toArray();
    for (const QJsonValue &entry : accounts)
        result.append(entry.toObject().value("profile").toObject().value("name").toString());
    return result;
}

// An offline account whose game token expires that many hours after the fixed time.
MinecraftAccount::Ptr certainAccount(const QString &name, int hoursLeft)
{
    auto account = MinecraftAccount::makeOfflineAccount(name);
    // With Certain the schedule goes by the expiry time. The refresh test sets Assumed instead to
    // get an account refreshed regardless.
    account->accountData().validity = TokenValidity::Certain;
    // Counted from 12:00 on the fixed day: 2 hours left means 14:00, and -5 means 07:00, which has
    // already passed.
    account->accountData().gameToken.notAfter = fixedNow.addSecs(hoursLeft * 3600);
    return account;
}

} // namespace

class AccountListTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so no accounts file carries
    // over from one to the next.
    void init()
    {
        m_tempDir = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_tempDir->isValid(), qPrintable(m_tempDir->errorString()));
        m_dir.setPath(m_tempDir->path());
        m_path = m_dir.filePath("accounts.json");
        // The clock is set on the class and so applies to all accounts in the process; cleanup()
        // takes it off again.
        MinecraftAccount::setClock([] { return fixedNow; });
    }

    // Runs after failed tests too. Resetting the pointer deletes the folder with whatever the test
    // left in it.
    void cleanup()
    {
        MinecraftAccount::setClock({});
        m_tempDir.reset();
    }

    void loadsAccountsFile()
    {
        QVERIFY(TestFiles::write(m_path, accountFixture("accounts-v3.json")));
        AccountList list;
        list.setStoragePath(m_path);
        QVERIFY(list.readAccountsFile());
        QCOMPARE(names(list), QStringList({"Steve", "Alex"}));
        // The default account is restored from the file and is the same object as the row, not a
        // copy.
        QCOMPARE(list.defaultAccount(), list.at(0));
        const AccountRecord &steve = list.at(0)->accountData();
        QCOMPARE(steve.msaClientId, QString("client-steve"));
        // Stored tokens may have gone stale since they were written, so after loading they count
        // as assumed and not as certain.
        QCOMPARE(steve.validity, TokenValidity::Assumed);
        QCOMPARE(steve.profile.currentCape, QString("cape-1"));
        const AccountRecord &alex = list.at(1)->accountData();
        QCOMPARE(alex.type, AccountType::Offline);
        QCOMPARE(alex.gameToken.token, QString("0"));
        // Loading writes nothing.
        QCOMPARE(TestFiles::read(m_path), accountFixture("accounts-v3.json"));
    }

    void readsAndRewritesFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QString>("defaultName"); // empty: none
        QTest::addColumn<int>("droppedEntries");
        // The second entry with the same profile id is dropped without a warning, hence a count of
        // 0 here.
        QTest::newRow("duplicate profile ids: the first wins")
            << "duplicate-profile-ids.json" << QStringList({"First", "Alex"}) << "" << 0;
        QTest::newRow("two active entries: the later wins")
            << "two-active.json" << QStringList({"First", "Middle", "Last"}) << "Last" << 0;
        QTest::newRow("broken profile and unknown entries")
            << "broken-profile.json" << QStringList({"No Minecraft profile", "Alex"}) << "" << 2;
        QTest::newRow("fractional iat") << "fractional-iat.json" << QStringList({"Alex"}) << "" << 0;
    }

    void readsAndRewritesFixtures()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, loaded);
        QFETCH(QString, defaultName);
        QFETCH(int, droppedEntries);
        QVERIFY(TestFiles::write(m_path, accountFixture(file)));
        // An announcement covers one message and fails the test if that message does not come, so
        // this also pins the number of dropped entries.
        for (int i = 0; i < droppedEntries; ++i)
            QTest::ignoreMessage(QtWarningMsg, "Failed to load an account.");
        AccountList list;
        list.setStoragePath(m_path);
        QVERIFY(list.readAccountsFile());
        QCOMPARE(names(list), loaded);
        QCOMPARE(list.defaultAccount() ? list.defaultAccount()->profileName() : QString(), defaultName);

        QVERIFY(list.writeAccountsFile());
        const QJsonObject stored = readJson(m_path);
        QCOMPARE(stored.value("formatVersion").toInt(), 3);
        const QJsonArray accounts = stored.value("accounts").toArray();
        // Entries that were not loaded are gone from the file after a rewrite.
        QCOMPARE(accounts.size(), loaded.size());
        for (int row = 0; row < accounts.size(); ++row) {
            const QJsonObject entry = accounts.at(row).toObject();
            // Only the default account carries the "active" key; the others lack it altogether
            // instead of holding false.
            QCOMPARE(entry.contains("active"), list.at(row) == list.defaultAccount());
            // Times go back as whole seconds.
            if (entry.value("ygg").toObject().contains("iat"))
                QCOMPARE(entry.value("ygg").toObject().value("iat").toVariant().typeId(), QMetaType::LongLong);
        }
        // The fraction in the fixture's time is gone after the rewrite.
        if (file == "fractional-iat.json")
            QCOMPARE(accounts.at(0).toObject().value("ygg").toObject().value("iat").toInteger(), 1700000000);
    }

    // Covers the reasons for which an existing file cannot be used: another format version, broken
    // or unexpected JSON, or missing rights. In these cases it may hold accounts that another
    // version could still read, so it must not be lost.
    void unusableFileIsKeptUntilTheUserChangesAccounts_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<bool>("backupTaken");
        QTest::newRow("older format") << accountFixture("accounts-v2.json") << false << false;
        QTest::newRow("newer format") << accountFixture("accounts-newer.json") << false << false;
        QTest::newRow("not json") << QByteArray("{\"formatVersion\": 3, \"accounts\": [") << false << false;
        QTest::newRow("json array") << QByteArray("[]") << false << false;
        QTest::newRow("accounts not a list") << QByteArray(R"({"formatVersion": 3, "accounts": {"a": {}}})") << false
                                             << false;
        QTest::newRow("no accounts") << QByteArray(R"({"formatVersion": 3})") << false << false;
        // The content is fine here; only the missing read permission makes the file unusable.
        QTest::newRow("unreadable") << accountFixture("accounts-v3.json") << true << false;
        QTest::newRow("backup name taken") << accountFixture("accounts-newer.json") << false << true;
    }

    void unusableFileIsKeptUntilTheUserChangesAccounts()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, unreadable);
        QFETCH(bool, backupTaken);
        // Root reads files whatever their permission bits say, so the row could not fail as
        // intended.
        if (unreadable && geteuid() == 0)
            QSKIP("File rights do not keep root from reading");
        QVERIFY(TestFiles::write(m_path, content));
        if (unreadable)
            QVERIFY(QFile::setPermissions(m_path, QFileDevice::WriteOwner));
        const QString backup = m_dir.filePath("accounts-old.json");
        if (backupTaken)
            QVERIFY(TestFiles::write(backup, "an earlier backup"));

        // Started before reading, so that a warning given too early would be counted as well.
        LogCapture log;
        AccountList list;
        list.setStoragePath(m_path);
        QVERIFY(!list.readAccountsFile());
        QCOMPARE(list.count(), 0);
        // Neither a failed read nor a refresh round with no accounts may touch the file, which is
        // compared right below.
        list.fillQueue();
        // The rights come back so that the test can read the file itself.
        if (unreadable)
            QVERIFY(QFile::setPermissions(m_path, ownerOnly));
        QCOMPARE(TestFiles::read(m_path), content);

        // The first change by the user saves the list, and that save first moves the old file out
        // of the way.
        list.insertAccount(MinecraftAccount::makeOfflineAccount("Steve"));
        // A free name is used as it is. If accounts-old.json is taken, the copy becomes
        // accounts-old.json.1 and the earlier backup stays as it was.
        const QString keptAs = backupTaken ? backup + ".1" : backup;
        QCOMPARE(TestFiles::read(keptAs), content);
        if (backupTaken)
            QCOMPARE(TestFiles::read(backup), QByteArray("an earlier backup"));
        QCOMPARE(readJson(m_path).value("formatVersion").toInt(), 3);
        QCOMPARE(storedNames(m_path), QStringList({"Steve"}));
        const QStringList warnings = log.linesWith("it was kept as");
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.constFirst().contains(m_path));
        QVERIFY(warnings.constFirst().contains(keptAs));

        // Set aside once: from now on every change is saved in place.
        list.insertAccount(MinecraftAccount::makeOfflineAccount("Alex"));
        QCOMPARE(storedNames(m_path), QStringList({"Steve", "Alex"}));
        // The second insert must not make another backup, neither of the copy nor under the next
        // number.
        QVERIFY(!QFileInfo::exists(keptAs + ".1") && !QFileInfo::exists(backup + ".2"));
    }

    void failedSetAsideWritesNothing()
    {
        const QByteArray newer = accountFixture("accounts-newer.json");
        QVERIFY(TestFiles::write(m_path, newer));
        AccountList list;
        list.setStoragePath(m_path);
        QVERIFY(!list.readAccountsFile());
        LogCapture log;
        {
            // Keeps the file from being renamed until the end of this block, which makes setting
            // it aside fail.
            PinnedFile pin(m_path);
            if (!pin.pinned())
                QSKIP("This file system cannot keep the file from being renamed");
            // Announced twice because two saves are tried: one by the insert and one by the direct
            // call.
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("could not be renamed to"));
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("could not be renamed to"));
            list.insertAccount(MinecraftAccount::makeOfflineAccount("Steve"));
            QVERIFY(!list.writeAccountsFile());
        }
        // If the old file cannot be kept, nothing is written over it, and no temporary file is
        // left beside it.
        QCOMPARE(TestFiles::read(m_path), newer);
        QVERIFY(log.linesWith("Writing account list to").isEmpty());
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"accounts.json"}));

        // Once the file can move, the next change sets it aside and saves.
        list.changeDefaultAccount(list.at(0));
        QCOMPARE(TestFiles::read(m_dir.filePath("accounts-old.json")), newer);
        QCOMPARE(storedNames(m_path), QStringList({"Steve"}));
    }

    void folderInTheWayIsReportedNotDeleted()
    {
        // Writing a file below accounts.json turns that path into a folder.
        QVERIFY(TestFiles::write(m_dir.filePath("accounts.json/inside.txt"), "somebody's file"));
        AccountList list;
        list.setStoragePath(m_path);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("because it is a folder"));
        QVERIFY(!list.readAccountsFile());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("because a folder is in its place"));
        list.insertAccount(MinecraftAccount::makeOfflineAccount("Steve"));
        QCOMPARE(TestFiles::read(m_dir.filePath("accounts.json/inside.txt")), QByteArray("somebody's file"));
        // A folder is not set aside like an unusable file; it stays where it is and the save is
        // given up.
        QVERIFY(!QFileInfo::exists(m_dir.filePath("accounts-old.json")));
    }

    void missingFileStartsEmptyAndSavesOwnerOnly()
    {
        AccountList list;
        // The folder "new" does not exist yet; the first save has to create it.
        list.setStoragePath(m_dir.filePath("new/accounts.json"));
        {
            // A first start has no file yet: that is no failure worth a warning.
            LogCapture capture;
            QVERIFY(!list.readAccountsFile());
            QCOMPARE(capture.messages(QtWarningMsg) + capture.messages(QtCriticalMsg), QStringList());
        }
        list.insertAccount(MinecraftAccount::makeOfflineAccount("Steve"));
        QCOMPARE(storedNames(m_dir.filePath("new/accounts.json")), QStringList({"Steve"}));
        QCOMPARE(QFile::permissions(m_dir.filePath("new/accounts.json")), ownerOnly);
        // Hidden files are listed too, so a leftover temporary or lock file would be noticed.
        QCOMPARE(QDir(m_dir.filePath("new")).entryList(QDir::Files | QDir::Hidden), QStringList({"accounts.json"}));
    }

    void rewrittenFileBecomesOwnerOnly()
    {
        QVERIFY(TestFiles::write(m_path, accountFixture("accounts-v3.json")));
        // Starts out readable for group and others, so the final check shows that a rewrite
        // narrows the rights instead of carrying them over.
        QVERIFY(QFile::setPermissions(m_path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        AccountList list;
        list.setStoragePath(m_path);
        QVERIFY(list.readAccountsFile());
        QVERIFY(list.writeAccountsFile());
        QCOMPARE(QFile::permissions(m_path), ownerOnly);
    }

    void modelShowsAccounts()
    {
        QVERIFY(TestFiles::write(m_path, accountFixture("accounts-v3.json")));
        AccountList list;
        list.setStoragePath(m_path);
        QVERIFY(list.readAccountsFile());
        // Set straight on the record, so the status column must read the current state and not a
        // copy taken on loading.
        list.at(1)->accountData().accountState = AccountState::Expired;

        QCOMPARE(list.data(list.index(0, 0)).toString(), QString("Steve"));
        QCOMPARE(list.data(list.index(0, 1)).toString(), QString("MSA"));
        QCOMPARE(list.data(list.index(0, 2)).toString(), QString("Unchecked"));
        QCOMPARE(list.data(list.index(1, 1)).toString(), QString("Offline"));
        QCOMPARE(list.data(list.index(1, 2)).toString(), QString("Expired"));
        // The check box in the first column stands for the default account. Other columns answer
        // no check state at all, as the line for row 1, column 1 shows.
        QCOMPARE(list.data(list.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(list.data(list.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!list.data(list.index(1, 1), Qt::CheckStateRole).isValid());
        QCOMPARE(list.data(list.index(0, 0), Qt::SizeHintRole).toSize(), QSize(0, 30));
        // Gives views the account object itself, from whichever column they ask.
        QCOMPARE(list.data(list.index(1, 2), AccountList::AccountObjectRole).value<MinecraftAccount::Ptr>(), list.at(1));
        // There are two rows, so row 2 gives an invalid index, and the model must answer that with
        // an empty value.
        QVERIFY(!list.data(list.index(2, 0)).isValid());
        QCOMPARE(list.headerData(0, Qt::Horizontal).toString(), QString("Username"));
        QCOMPARE(list.headerData(2, Qt::Vertical, Qt::ToolTipRole).toString(), QString("Current status of the account."));
        QCOMPARE(list.flags(list.index(0, 0)),
                 Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        QCOMPARE(list.indexOfProfileId("0f1e2d3c4b5a69788796a5b4c3d2e1f0"), 0);
        // The lookup minds case, so the same id in capitals is not found. The search by name below
        // works the same way.
        QCOMPARE(list.indexOfProfileId("0F1E2D3C4B5A69788796A5B4C3D2E1F0"), -1);
        QCOMPARE(list.accountNamed("Alex"), list.at(1));
        QVERIFY(!list.accountNamed("alex"));
    }

    void modelStaysConsistentThroughChanges()
    {
        QVERIFY(TestFiles::write(m_path, accountFixture("two-active.json")));
        AccountList list;
        // Attached before the list is read, so that the signals sent while loading are checked
        // too. It fails the test as soon as a signal and the row count disagree.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setStoragePath(m_path);
        QVERIFY(list.readAccountsFile());
        list.insertAccount(MinecraftAccount::makeOfflineAccount("Steve"));
        // The rows go from First, Middle, Last, Steve to Middle, First, Last, Steve; the next move
        // takes Steve up two rows to Middle, Steve, First, Last. Dropping row 2 then removes
        // First.
        list.shiftAccount(list.index(0), 1);
        list.shiftAccount(list.index(3), -2);
        QVERIFY(list.setData(list.index(0), Qt::Checked, Qt::CheckStateRole));
        list.dropAccount(list.index(2));
        list.insertAccount(MinecraftAccount::makeOfflineAccount("Last")); // replaces a row
        // A null account clears the default; the names and the file must still agree afterwards.
        list.changeDefaultAccount(nullptr);
        QCOMPARE(names(list), QStringList({"Middle", "Steve", "Last"}));
        QCOMPARE(storedNames(m_path), names(list));
    }

    void replacingAccountKeepsRowAndDefault()
    {
        QVERIFY(TestFiles::write(m_path, accountFixture("two-active.json")));
        AccountList list;
        list.setStoragePath(m_path);
        QVERIFY(list.readAccountsFile());
        // Holds on to the replaced account, so that it can still be changed after the list has let
        // go of it.
        const MinecraftAccount::Ptr old = list.at(2);
        const auto replacement = MinecraftAccount::makeOfflineAccount("Last");
        QSignalSpy defaultChanged(&list, &AccountList::defaultAccountChanged);
        QSignalSpy dataChanged(&list, &QAbstractItemModel::dataChanged);
        list.insertAccount(replacement);
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.at(2), replacement);
        QCOMPARE(list.defaultAccount(), replacement);
        // The new object takes over as default without a signal, since the default is still the
        // same profile; views learn of it through a single dataChanged.
        QCOMPARE(defaultChanged.count(), 0);
        QCOMPARE(dataChanged.count(), 1);

        // The old account is no longer the list's: its changes save nothing.
        const QByteArray saved = TestFiles::read(m_path);
        old->accountData().profile.name = "Renamed";
        // Claiming the old account makes it active in a way the list would react to if it were
        // still connected.
        UseClaim claim(old);
        QCOMPARE(TestFiles::read(m_path), saved);

        // Inserting the very same object again must not add a row.
        list.insertAccount(replacement);
        QCOMPARE(list.count(), 3);
    }

    void removingDefaultAnnouncesItFirst()
    {
        QVERIFY(TestFiles::write(m_path, accountFixture("accounts-v3.json")));
        AccountList list;
        list.setStoragePath(m_path);
        QVERIFY(list.readAccountsFile());
        QStringList events;
        connect(&list, &AccountList::defaultAccountChanged, this, [&] { events.append("default"); });
        connect(&list, &QAbstractItemModel::rowsRemoved, this, [&] { events.append("removed"); });
        list.dropAccount(list.index(0));
        // The default is cleared before the row goes, so a listener to the first signal never
        // finds a default that is no longer in the list.
        QCOMPARE(events, QStringList({"default", "removed"}));
        QVERIFY(!list.defaultAccount());
        QCOMPARE(storedNames(m_path), QStringList({"Alex"}));
        QVERIFY(!readJson(m_path).value("accounts").toArray().at(0).toObject().contains("active"));
    }

    void defaultMustBeARow()
    {
        AccountList list;
        list.insertAccount(MinecraftAccount::makeOfflineAccount("Steve"));
        QSignalSpy defaultChanged(&list, &AccountList::defaultAccountChanged);
        // An account that is not a row is ignored: the default stays empty and no signal is sent.
        list.changeDefaultAccount(MinecraftAccount::makeOfflineAccount("Stranger"));
        QVERIFY(!list.defaultAccount());
        list.changeDefaultAccount(list.at(0));
        // Setting the same default again is no change, so the count is 1 after both calls.
        list.changeDefaultAccount(list.at(0));
        QCOMPARE(defaultChanged.count(), 1);
        // Unchecking the default in a view clears it, which is the second signal.
        QVERIFY(list.setData(list.index(0), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!list.defaultAccount());
        QCOMPARE(defaultChanged.count(), 2);
    }

    void shiftsOnlyWithinTheList()
    {
        AccountList list;
        list.insertAccount(MinecraftAccount::makeOfflineAccount("A"));
        list.insertAccount(MinecraftAccount::makeOfflineAccount("B"));
        list.insertAccount(MinecraftAccount::makeOfflineAccount("C"));
        // Moves past either end are ignored without a message.
        list.shiftAccount(list.index(2), 1);
        list.shiftAccount(list.index(0), -1);
        QCOMPARE(names(list), QStringList({"A", "B", "C"}));
        // A move by 0 has the same start and target row, which the list reports as an error
        // instead of ignoring it.
        QTest::ignoreMessage(QtCriticalMsg, "AccountList: failed to move account from 1 to 1 (3 accounts in total)");
        list.shiftAccount(list.index(1), 0);
        // The move counts final rows: A goes from 0 to 2 and gives B, C, A. Moving it back by one
        // gives B, A, C.
        list.shiftAccount(list.index(0), 2);
        QCOMPARE(names(list), QStringList({"B", "C", "A"}));
        list.shiftAccount(list.index(2), -1);
        QCOMPARE(names(list), QStringList({"B", "A", "C"}));
    }

    void countsActivity()
    {
        AccountList list;
        const auto account = MinecraftAccount::makeOfflineAccount("Steve");
        list.insertAccount(account);
        QSignalSpy activity(&list, &AccountList::activityChanged);
        QSignalSpy listActivity(&list, &AccountList::listActivityChanged);

        // The list counts as active from beginLogin() on, before the flow has even started.
        const AuthFlow::Ptr flow = account->beginLogin();
        QVERIFY(list.isActive());
        // For an offline account the flow ends within start(), so the list is idle again right
        // after the call. The two signals are one for each change.
        flow->start();
        QVERIFY(!list.isActive());
        QCOMPARE(activity.count(), 2);
        QCOMPARE(listActivity.count(), 2);

        QTest::ignoreMessage(QtWarningMsg, "Activity count would become below zero");
        // An end without a beginning is warned about and must not push the count below zero, or
        // the next login would go unnoticed.
        emit account->activityChanged(false);
        QVERIFY(!list.isActive());

        // An account removed while its flow runs does not leave the list busy for good.
        account->beginLogin();
        QVERIFY(list.isActive());
        list.dropAccount(list.index(0));
        QVERIFY(!list.isActive());
        // Two from the first login, one from the second and one from removing its account. The
        // stray end added none.
        QCOMPARE(activity.count(), 4);
    }

    void refreshesDefaultFirstThenWhatExpires()
    {
        LogCapture log;
        AccountList list;
        // The first value is the pause between rounds, the second the pause between accounts. One
        // hour keeps a second round out of the test.
        list.setRefreshIntervals(1h, 1ms);
        list.insertAccount(certainAccount("Fresh", 20));
        list.insertAccount(certainAccount("Expiring", 2));
        const auto assumed = certainAccount("Default", 0);
        // Assumed tokens are due whatever their expiry says.
        assumed->accountData().validity = TokenValidity::Assumed;
        list.insertAccount(assumed);
        list.changeDefaultAccount(assumed);

        list.fillQueue();
        QTRY_COMPARE(log.linesWith("RefreshSchedule: Processing account").size(), 2);
        QTRY_VERIFY(!log.linesWith("RefreshSchedule: Background account refresh succeeded").isEmpty());
        const QStringList processed = log.linesWith("RefreshSchedule: Processing account");
        // Default is the last row but comes first. Expiring has 2 hours left and is due; Fresh
        // with 20 hours is left alone.
        QVERIFY(processed.at(0).contains("Default"));
        QVERIFY(processed.at(1).contains("Expiring"));
        QCOMPARE(list.at(0)->accountState(), AccountState::Unchecked); // never touched
        QCOMPARE(assumed->accountState(), AccountState::Ready);
    }

    void refreshRoundsFollowTheirIntervals()
    {
        LogCapture log;
        AccountList list;
        // With 300 ms between rounds and 50 ms between accounts, the third line cannot come before
        // 400 ms have passed.
        list.setRefreshIntervals(300ms, 50ms);
        list.insertAccount(certainAccount("One", 1));
        list.insertAccount(certainAccount("Two", 1));
        QElapsedTimer clock;
        clock.start();
        list.fillQueue();
        // Both accounts keep needing a refresh (their expiry stays put): a second round comes.
        QTRY_COMPARE_WITH_TIMEOUT(log.linesWith("RefreshSchedule: Processing account").size(), 3, 5000);
        // Two pauses between accounts, then the pause between rounds.
        QVERIFY(clock.elapsed() >= 2 * 50 + 300);
    }

    void requestedRefreshRunsOnceWhateverTheTokens()
    {
        LogCapture log;
        AccountList list;
        // Both pauses are an hour, so anything processed in this test comes from the direct calls.
        list.setRefreshIntervals(1h, 1h);
        const auto fresh = certainAccount("Fresh", 20);
        list.insertAccount(fresh);
        list.requestRefresh(fresh->internalId());
        // Checked without waiting: the request is handled at once, although the token still has 20
        // hours left.
        QCOMPARE(log.linesWith("RefreshSchedule: Processing account").size(), 1);
        QCOMPARE(fresh->accountState(), AccountState::Ready);

        // An id that is not in the list gives a log line and nothing else.
        list.requestRefresh("no-such-account");
        QCOMPARE(log.linesWith("not found.").size(), 1);
        // The earlier request does not linger, and the token is not due, so this round processes
        // no account.
        list.fillQueue();
        QCOMPARE(log.linesWith("RefreshSchedule: Processing account").size(), 1);
    }

    void stoppedRefreshLetsTheScheduleGoOn()
    {
        LogCapture log;
        AccountList list;
        list.setRefreshIntervals(1h, 1ms);
        const auto account = certainAccount("Stopped", 1);
        list.insertAccount(account);
        list.insertAccount(certainAccount("Next", 1));
        // The user's own sign-in of the account is what the schedule gets to watch; it is stopped.
        const AuthFlow::Ptr login = account->beginLogin();
        // The abort fires as soon as the flow starts, which happens from within fillQueue(); the
        // test never starts the login itself.
        connect(login.get(), &Task::started, this, [login] { login->abort(); });
        list.fillQueue();
        QCOMPARE(log.linesWith("RefreshSchedule: Background account refresh failed").size(), 1);
        // The failure must not end the round: the next account follows after the 1 ms pause.
        QTRY_COMPARE(log.linesWith("RefreshSchedule: Processing account").size(), 2);
        QVERIFY(log.linesWith("RefreshSchedule: Processing account").at(1).contains("Next"));
    }

    void accountInUseIsNotRefreshed()
    {
        LogCapture log;
        AccountList list;
        // Five hours past its expiry, so the claim alone keeps this account from being refreshed.
        const auto expired = certainAccount("Playing", -5);
        list.insertAccount(expired);
        UseClaim claim(expired);
        list.fillQueue();
        QVERIFY(log.linesWith("RefreshSchedule: Processing account").isEmpty());
    }

    void tokensNeverReachLogOrModel()
    {
        QVERIFY(TestFiles::write(m_path, accountFixture("accounts-v3.json")));
        LogCapture log;
        {
            // The list is destroyed at the end of this block, so lines logged on its way out are
            // part of the search as well.
            AccountList list;
            list.setRefreshIntervals(1h, 1ms);
            list.setStoragePath(m_path);
            QVERIFY(list.readAccountsFile());
            list.fillQueue();
            // The shared beginning of the line matches success and failure alike, since either
            // outcome will do as long as both accounts were handled.
            QTRY_COMPARE(log.linesWith("RefreshSchedule: Background account refresh").size(), 2);
            list.requestRefresh(list.at(0)->internalId());
            QVERIFY(list.writeAccountsFile());
            list.insertAccount(MinecraftAccount::makeOfflineAccount("Steve"));

            for (int row = 0; row < list.count(); ++row) {
                QVERIFY(!list.at(row)->errorString().contains("SECRET"));
                QVERIFY(!list.at(row)->labelWithStatus().contains("SECRET"));
                for (int column = 0; column < list.columnCount(); ++column) {
                    // Goes through the standard roles up to and including Qt::UserRole, for each
                    // cell, so a role that gives away a token is found whichever column it is in.
                    for (int role = 0; role <= Qt::UserRole; ++role) {
                        const QVariant value = list.data(list.index(row, column), role);
                        QVERIFY2(!value.toString().contains("SECRET"), qPrintable(value.toString()));
                    }
                }
            }
        }
        // An empty log would pass the search below without proving anything.
        QVERIFY(!log.lines().isEmpty());
        // The saved file still holds them: only the log and the views must not.
        QVERIFY(TestFiles::read(m_path).contains("SECRET-MSA-REFRESH-steve"));
        const QStringList leaks = log.linesWith("SECRET");
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join('\n')));
    }

private:
    // A pointer, because the folder is made anew in init() and deleted in cleanup(), while the
    // test object lives through all tests.
    std::unique_ptr<QTemporaryDir> m_tempDir;
    QDir m_dir;
    QString m_path;
};

QTEST_MAIN(AccountListTest)
#include "AccountListTest.moc"
