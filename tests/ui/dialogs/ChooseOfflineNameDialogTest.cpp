/*
 * Checks that the OK button of the offline name dialog agrees with the name in the field and with
 * the check box that lifts the name rule. One data-driven test puts names in through
 * setUsername(), which keeps even a text that breaks the rule, while the other types them key by
 * key, so that refused characters never arrive. A last test ticks and unticks the box within one
 * dialog. Each run builds its own dialog and reaches the widgets through OfflineNameForm, whose
 * isValid() has to pass before the pointers are used.
 */
#include "ui/dialogs/accounts/ChooseOfflineNameDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Borrows the widgets from the dialog, which keeps owning them, so a form is declared after its
// dialog and must not outlive it.
struct OfflineNameForm {
    explicit OfflineNameForm(ChooseOfflineNameDialog &dialog)
        : field(dialog.findChild<QLineEdit *>(QStringLiteral("usernameTextBox"))),
          allow(dialog.findChild<QCheckBox *>(QStringLiteral("allowInvalidUsernames"))),
          ok(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok))
    {
    }
    bool isValid() const { return field && allow && ok; }

    QLineEdit *field;
    QCheckBox *allow;
    QPushButton *ok;
};

} // namespace

class ChooseOfflineNameDialogTest : public QObject {
    Q_OBJECT

private slots:
    void okFollowsTheNameRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowInvalid");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("plain") << "Steve_42" << false << true;
        QTest::newRow("shortest") << "abc" << false << true;
        // The length limits are tested from both sides: 2 letters fail and 3 pass, 16 pass and 17
        // fail.
        QTest::newRow("too short") << "ab" << false << false;
        QTest::newRow("longest") << "abcdefghijklmnop" << false << true;
        QTest::newRow("too long") << "abcdefghijklmnopq" << false << false;
        QTest::newRow("space") << "Steve Two" << false << false;
        QTest::newRow("non-ASCII letter") << "Stéve" << false << false;
        // A regular expression ending in $ can also match just before a final newline, so this row
        // demands that the whole text is matched.
        QTest::newRow("trailing newline") << "Steve\n" << false << false;
        QTest::newRow("invalid allowed") << "a b" << true << true;
        QTest::newRow("empty never") << "" << true << false;
    }

    void okFollowsTheNameRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, allowInvalid);
        QFETCH(bool, okEnabled);

        ChooseOfflineNameDialog dialog(QStringLiteral("Choose your offline mode player name"));
        OfflineNameForm form(dialog);
        QVERIFY(form.isValid());
        // Filled before the check box changes, as the caller fills the proposal first.
        dialog.setUsername(name);
        form.allow->setChecked(allowInvalid);
        QCOMPARE(form.ok->isEnabled(), okEnabled);
        QCOMPARE(dialog.username(), name);

        // Typing changes the verdict as well.
        form.field->clear();
        // One letter is below the minimum of three, so OK can be enabled now only if invalid names
        // are allowed. The "plain" row thus goes from enabled to disabled, and "empty never" from
        // disabled to enabled.
        QTest::keyClicks(form.field, QStringLiteral("x"));
        QCOMPARE(form.ok->isEnabled(), allowInvalid);
    }

    // What the user types goes through the name rule unless invalid names are allowed.
    void typingFollowsTheNameRule_data()
    {
        QTest::addColumn<bool>("allowInvalid");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("five letters") << false << "Steve" << "Steve" << true;
        // A name that is still too short must stay typeable, or no longer one could be reached;
        // only OK is held back.
        QTest::newRow("two letters") << false << "ab" << "ab" << false;
        QTest::newRow("space refused") << false << "Ste ve" << "Steve" << true;
        QTest::newRow("seventeenth refused") << false << "abcdefghijklmnopq" << "abcdefghijklmnop" << true;
        QTest::newRow("space allowed") << true << "Ste ve" << "Ste ve" << true;
        QTest::newRow("one letter allowed") << true << "a" << "a" << true;
    }

    void typingFollowsTheNameRule()
    {
        QFETCH(bool, allowInvalid);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, okEnabled);

        ChooseOfflineNameDialog dialog(QStringLiteral("Please enter your desired username"));
        OfflineNameForm form(dialog);
        QVERIFY(form.isValid());
        QVERIFY(!form.ok->isEnabled());
        // Set before typing, because each key is accepted or refused at the moment it arrives.
        form.allow->setChecked(allowInvalid);
        QTest::keyClicks(form.field, typed);
        QCOMPARE(dialog.username(), shown);
        QCOMPARE(form.ok->isEnabled(), okEnabled);
    }

    void untickingAllowInvalidDisablesOkForAnInvalidName()
    {
        ChooseOfflineNameDialog dialog(QStringLiteral("Please enter your desired username"));
        OfflineNameForm form(dialog);
        QVERIFY(form.isValid());
        form.allow->setChecked(true);
        QVERIFY(!form.ok->isEnabled()); // ticked with an empty name
        QTest::keyClicks(form.field, QStringLiteral("Ste ve"));
        QVERIFY(form.ok->isEnabled());
        // No key is pressed here, so the toggle itself has to judge the text again.
        form.allow->setChecked(false);
        QVERIFY(!form.ok->isEnabled());
        // The validator is back: the next space is refused again.
        form.field->clear();
        QTest::keyClicks(form.field, QStringLiteral("a b"));
        QCOMPARE(dialog.username(), QStringLiteral("ab"));
    }
};

QTEST_MAIN(ChooseOfflineNameDialogTest)
#include "ChooseOfflineNameDialogTest.moc"
