/*
 * Works the dialog through its own widgets, found by object name or type. File names must appear
 * as written, the confirmation box stays disabled for a pause, and OK follows the box after it,
 * while Cancel can be used at once. The pause ends in the event loop, which QTRY_VERIFY keeps
 * running while it polls.
 */
#include "ui/dialogs/modpacks/UntrustedModsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

class UntrustedModsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void listsTheFilesAsPlainRows()
    {
        // The first name holds markup that must show up as literal characters.
        const QStringList mods{"mods/<b>evil</b>.jar", "mods/b.jar"};
        UntrustedModsDialog dialog(mods);
        auto *list = dialog.findChild<QListWidget *>("modList");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), mods.at(0));
        QCOMPARE(list->item(1)->text(), mods.at(1));
    }

    // Nothing but Cancel can be used until the pause is over; then OK follows the box.
    void confirmationWaitsForThePause()
    {
        // Short enough for a quick test, yet the checks right after show() are meant to run before
        // it ends.
        UntrustedModsDialog dialog({"mods/a.jar"}, nullptr, 100ms);
        auto *box = dialog.findChild<QCheckBox *>("confirmCheckbox");
        auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        dialog.show();
        QVERIFY(!box->isEnabled());
        QVERIFY(!ok->isEnabled());
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!box->isChecked());
        QVERIFY(!ok->isEnabled());

        QTRY_VERIFY(box->isEnabled());
        QVERIFY(!ok->isEnabled());
        box->click();
        QVERIFY(ok->isEnabled());
        box->click();
        QVERIFY(!ok->isEnabled());
        // The second click had cleared the box; OK ignores click() while disabled, so it is ticked
        // once more.
        box->click();
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void cancelWorksAtOnce()
    {
        UntrustedModsDialog dialog({"mods/a.jar"});
        dialog.show();
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    void pausesThreeSecondsByDefault()
    {
        // The dialog is not shown here, so the pause has to run from its construction.
        UntrustedModsDialog dialog({"mods/a.jar"});
        auto *box = dialog.findChild<QCheckBox *>("confirmCheckbox");
        QVERIFY(!box->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(box->isEnabled(), 5000);
    }
};

QTEST_MAIN(UntrustedModsDialogTest)
#include "UntrustedModsDialogTest.moc"
