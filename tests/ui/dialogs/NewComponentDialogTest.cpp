/*
 * Checks when the dialog for a new component allows OK and which uid it reports. The name yields a
 * proposed uid, shown as the placeholder of the uid field; a typed uid takes its place. OK needs a
 * name that is not blank and a uid that is well formed and not on the blacklist.
 */
#include "ui/dialogs/instance/NewComponentDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class NewComponentDialogTest : public QObject {
    Q_OBJECT

private slots:
    void okNeedsANameAndAFreeUsableUid_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typedUid");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<bool>("ok");
        // The proposal keeps the letters in lower case and drops spaces and digits: "My Mod 2"
        // becomes "mymod" behind the fixed prefix.
        QTest::newRow("proposed from the name")
            << "My Mod 2" << "" << "org.zephlor.custom.mymod" << "org.zephlor.custom.mymod" << true;
        // Without a letter there is no proposal. The placeholder falls back to "uid", uid() is
        // empty and OK stays off until a uid is typed, as in the next row.
        QTest::newRow("name without letters")
            << "12 !?" << "" << "" << "uid" << false;
        QTest::newRow("name without letters, uid typed")
            << "12 !?" << " com.example.lib " << "com.example.lib" << "uid" << true;
        QTest::newRow("uid the instance has") << "Game" << "net.minecraft" << "net.minecraft"
                                              << "org.zephlor.custom.game" << false;
        // Uids are compared with their case, so this one counts as free.
        QTest::newRow("same uid in another case") << "Game" << "Net.Minecraft" << "Net.Minecraft"
                                                  << "org.zephlor.custom.game" << true;
        QTest::newRow("blank name") << "   " << "com.example.lib" << "com.example.lib" << "uid" << false;
        QTest::newRow("uid leading out of the patches")
            << "Pack" << "../zlr-pack" << "../zlr-pack" << "org.zephlor.custom.pack" << false;
        QTest::newRow("uid with a slash") << "Pack" << "patches/x" << "patches/x" << "org.zephlor.custom.pack"
                                          << false;
        QTest::newRow("uid with an empty part") << "Pack" << "org..x" << "org..x" << "org.zephlor.custom.pack"
                                                << false;
    }

    void okNeedsANameAndAFreeUsableUid()
    {
        QFETCH(QString, name);
        QFETCH(QString, typedUid);
        QFETCH(QString, uid);
        QFETCH(QString, placeholder);
        QFETCH(bool, ok);
        NewComponentDialog dialog{QString(), QString()};
        // Given before the typing, so that the OK state after the last key already takes the taken
        // uids into account.
        dialog.setUidBlacklist({QStringLiteral("net.minecraft"), QStringLiteral("net.fabricmc.fabric-loader")});
        auto *nameBox = dialog.findChild<QLineEdit *>(QStringLiteral("nameTextBox"));
        auto *uidBox = dialog.findChild<QLineEdit *>(QStringLiteral("uidTextBox"));
        QTest::keyClicks(nameBox, name);
        QTest::keyClicks(uidBox, typedUid);
        QCOMPARE(uidBox->placeholderText(), placeholder);
        QCOMPARE(dialog.uid(), uid);
        QCOMPARE(dialog.name(), name.trimmed());
        QCOMPARE(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled(), ok);
    }

    void opensWithOkRefusedWithoutAName()
    {
        NewComponentDialog dialog{QString(), QString()};
        QVERIFY(!dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());
    }
};

QTEST_MAIN(NewComponentDialogTest)
#include "NewComponentDialogTest.moc"
