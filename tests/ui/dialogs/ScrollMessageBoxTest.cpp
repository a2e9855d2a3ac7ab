/*
 * Opens a message box with a scrollable rich text and an optional check box, clicks its buttons
 * and reads back the outcome. The inner widgets are looked up by object name, so those names are
 * part of what is tested. The box is shown without a modal loop, which lets the test click and
 * then read result() in a straight line.
 */
#include "ui/dialogs/ScrollMessageBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

class ScrollMessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void showsOptionOnlyWhenNamed_data()
    {
        QTest::addColumn<QString>("optionText");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("checked");
        QTest::newRow("no option") << QString() << false << false;
        QTest::newRow("option left off") << "Disable unavailable mods" << false << false;
        QTest::newRow("option ticked") << "Disable unavailable mods" << true << true;
    }

    void showsOptionOnlyWhenNamed()
    {
        QFETCH(QString, optionText);
        QFETCH(bool, tick);
        QFETCH(bool, checked);
        ScrollMessageBox box(nullptr, QStringLiteral("Failed"), QStringLiteral("These failed:"),
                             QStringLiteral("<ul><li>a.jar</li><li>b.jar</li></ul>"), optionText);
        box.show();
        // The visibility check below means something only once the box is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto *option = box.findChild<QCheckBox *>(QStringLiteral("optionCheckBox"));
        // The check box exists in each row and is only hidden when there is no text for it, so
        // findChild has to find it even then.
        QCOMPARE(option->isVisible(), !optionText.isEmpty());
        QVERIFY(!option->isChecked());
        if (tick)
            option->click();
        QCOMPARE(box.windowTitle(), QStringLiteral("Failed"));
        // In plain text each list item becomes a line of its own, with no bullet or tag.
        QCOMPARE(box.findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText(),
                 QStringLiteral("a.jar\nb.jar"));
        box.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(box.result(), int(QDialog::Accepted));
        // Read after the box was accepted, so the choice must outlast its closing.
        QCOMPARE(box.optionChecked(), checked);
    }

    void cancelRejects()
    {
        ScrollMessageBox box(nullptr, QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("y"),
                             QStringLiteral("o"));
        auto *cancel =
            box.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        box.show();
        cancel->click();
        QCOMPARE(box.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(ScrollMessageBoxTest)
#include "ScrollMessageBoxTest.moc"
