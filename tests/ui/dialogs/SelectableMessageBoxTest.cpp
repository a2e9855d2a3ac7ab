#include "ui/dialogs/SelectableMessageBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

class SelectableMessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void buildsTheBoxAsAsked_data()
    {
        QTest::addColumn<bool>("withCheckBox");
        QTest::newRow("with check box") << true;
        QTest::newRow("without check box") << false;
    }

    void buildsTheBoxAsAsked()
    {
        QFETCH(bool, withCheckBox);
        QWidget parent;
        auto *checkBox = withCheckBox ? new QCheckBox("Don't ask again") : nullptr;
        const std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(
            &parent, "Delete", "Really <a href=\"https://example.invalid\">delete</a>?", QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, checkBox));
        QCOMPARE(box->parentWidget(), &parent);
        QCOMPARE(box->windowTitle(), QStringLiteral("Delete"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        QCOMPARE(box->checkBox(), checkBox);
        QVERIFY(!box->isVisible());
        // The text can be selected and copied, and its links followed.
        const Qt::TextInteractionFlags flags = box->textInteractionFlags();
        QVERIFY(flags.testFlag(Qt::TextSelectableByMouse));
        QVERIFY(flags.testFlag(Qt::LinksAccessibleByMouse));
        QVERIFY(flags.testFlag(Qt::LinksAccessibleByKeyboard));
    }
};

QTEST_MAIN(SelectableMessageBoxTest)
#include "SelectableMessageBoxTest.moc"
