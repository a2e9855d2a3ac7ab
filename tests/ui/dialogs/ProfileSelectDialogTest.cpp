/*
 * Tests which account a ProfileSelectDialog returns after OK, Cancel or a double click, and what
 * its list shows. Each test makes its own AccountList before the dialog that gets a pointer to it,
 * so the list is destroyed last. The last test needs no dialog: it puts HideCheckboxProxyModel
 * straight on an account list and changes the list beneath it.
 */
#include "ui/dialogs/accounts/ProfileSelectDialog.h"

#include "minecraft/auth/AccountList.h"
#include "ui/dialogs/HideCheckboxProxyModel.h"

#include <QAbstractItemModelTester>
#include <QDialogButtonBox>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace {

// The tests count on the accounts keeping this order: with "Alex" and "Steve", row 0 is "Alex" and
// row 1 is "Steve".
void fill(AccountList &accounts, const QStringList &names)
{
    for (const QString &name : names)
        accounts.insertAccount(MinecraftAccount::makeOfflineAccount(name));
}

} // namespace

class ProfileSelectDialogTest : public QObject {
    Q_OBJECT

private slots:
    void okWithAnEmptyListChoosesNothing()
    {
        AccountList accounts;
        ProfileSelectDialog dialog(QStringLiteral("Which account would you like to use?"),
                                   ProfileSelectDialog::ShowGlobalDefault, &accounts);
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog.selectedAccount());
        QVERIFY(!dialog.isVisible());
    }

    void okTakesTheSelectedAccount_data()
    {
        QTest::addColumn<int>("row"); // -1: the first row, as the dialog opens
        QTest::newRow("as opened") << -1;
        QTest::newRow("second row") << 1;
    }

    void okTakesTheSelectedAccount()
    {
        QFETCH(int, row);
        AccountList accounts;
        fill(accounts, {QStringLiteral("Alex"), QStringLiteral("Steve")});
        ProfileSelectDialog dialog(QString(), ProfileSelectDialog::NoFlags, &accounts);
        auto *view = dialog.findChild<QListView *>(QStringLiteral("view"));
        QVERIFY(view);
        // For -1 the view is left alone, so that the dialog's own first selection is what gets
        // tested.
        if (row >= 0)
            view->setCurrentIndex(view->model()->index(row, 0));
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        // qMax turns -1 into 0: the untouched dialog must return "Alex", and row 1 must return
        // "Steve".
        QCOMPARE(dialog.selectedAccount(), accounts.at(qMax(row, 0)));
    }

    void cancelChoosesNothing()
    {
        AccountList accounts;
        // With an account in the list, a null result must come from Cancel and not from an empty
        // list.
        fill(accounts, {QStringLiteral("Alex")});
        ProfileSelectDialog dialog(QString(), ProfileSelectDialog::NoFlags, &accounts);
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(!dialog.selectedAccount());
    }

    void doubleClickConfirmsTheAccount()
    {
        AccountList accounts;
        fill(accounts, {QStringLiteral("Alex"), QStringLiteral("Steve")});
        ProfileSelectDialog dialog(QString(), ProfileSelectDialog::ShowGlobalDefault, &accounts);
        // The dialog has to be on screen here, as the click position is taken from the laid out
        // rows.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *view = dialog.findChild<QListView *>(QStringLiteral("view"));
        QVERIFY(view);
        const QPoint second = view->visualRect(view->model()->index(1, 0)).center();
        // The view accepts a double click only on the item pressed last, so a single click goes
        // first. Both go to the viewport, because visualRect gives viewport coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(dialog.selectedAccount(), accounts.at(1));
        QTRY_VERIFY(!dialog.isVisible());
    }

    void listShowsNoDefaultMarks()
    {
        AccountList accounts;
        fill(accounts, {QStringLiteral("Alex"), QStringLiteral("Steve")});
        // Without a default account, the absence of a mark would show nothing.
        accounts.changeDefaultAccount(accounts.at(0));
        ProfileSelectDialog dialog(QString(), ProfileSelectDialog::NoFlags, &accounts);
        auto *view = dialog.findChild<QListView *>(QStringLiteral("view"));
        QVERIFY(view);
        const QModelIndex first = view->model()->index(0, 0);
        // The value must be invalid, not just unchecked: for Qt::Unchecked the standard delegate
        // still draws an empty box.
        QVERIFY(!first.data(Qt::CheckStateRole).isValid());
        QCOMPARE(first.data(Qt::DisplayRole).toString(), QStringLiteral("Alex"));
    }

    void proxyIsAConsistentModel()
    {
        AccountList accounts;
        HideCheckboxProxyModel proxy;
        proxy.setSourceModel(&accounts);
        // Attached while the list is empty, so that it follows the signals of each later insert,
        // move and removal. In QtTest mode an inconsistency fails this test.
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(accounts, {QStringLiteral("Alex"), QStringLiteral("Steve"), QStringLiteral("Zuri")});
        accounts.shiftAccount(accounts.index(0, 0), 1);
        accounts.dropAccount(accounts.index(2, 0));
        // Three accounts went in, the move keeps their number and one was dropped.
        QCOMPARE(proxy.rowCount(), 2);
    }
};

QTEST_MAIN(ProfileSelectDialogTest)
#include "ProfileSelectDialogTest.moc"
