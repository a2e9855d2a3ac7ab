#include "ui/dialogs/ChooseOfflineNameDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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
        QTest::newRow("too short") << "ab" << false << false;
        QTest::newRow("longest") << "abcdefghijklmnop" << false << true;
        QTest::newRow("too long") << "abcdefghijklmnopq" << false << false;
        QTest::newRow("space") << "Steve Two" << false << false;
        QTest::newRow("non-ASCII letter") << "Stéve" << false << false;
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
        auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("usernameTextBox"));
        auto *allow = dialog.findChild<QCheckBox *>(QStringLiteral("allowInvalidUsernames"));
        QVERIFY(field && allow);
        // Filled before the check box changes, as the caller fills the proposal first.
        dialog.setUsername(name);
        allow->setChecked(allowInvalid);
        QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QCOMPARE(ok->isEnabled(), okEnabled);
        QCOMPARE(dialog.getUsername(), name);

        // Typing changes the verdict as well.
        field->setText(QStringLiteral("x"));
        QCOMPARE(ok->isEnabled(), allowInvalid);
    }
};

QTEST_MAIN(ChooseOfflineNameDialogTest)
#include "ChooseOfflineNameDialogTest.moc"
