#include "ui/widgets/DialogFocusReturn.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A window with two buttons, the second one focused, shown and active.
struct Opener {
    QWidget window;
    QPushButton *first = new QPushButton(QStringLiteral("First"), &window);
    QPushButton *second = new QPushButton(QStringLiteral("Second"), &window);

    Opener()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        second->setFocus();
    }
};

// A dialog of the window with a line edit that takes the focus while it is open.
QDialog *makeDialog(QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLineEdit(dialog));
    return dialog;
}

} // namespace

class DialogFocusReturnTest : public QObject {
    Q_OBJECT

    DialogFocusReturn m_filter;

private slots:
    void initTestCase() { qApp->installEventFilter(&m_filter); }
    void cleanupTestCase() { qApp->removeEventFilter(&m_filter); }

    // However the dialog ran, the keys go back to the control that opened it.
    void focusReturnsToTheOpener_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modal") << true;
        QTest::newRow("modeless") << false;
    }

    void focusReturnsToTheOpener()
    {
        QFETCH(bool, modal);
        Opener opener;
        QVERIFY(QTest::qWaitForWindowActive(&opener.window));
        QTRY_COMPARE(QApplication::focusWidget(), opener.second);

        QPointer<QDialog> dialog = makeDialog(&opener.window);
        dialog->setModal(modal);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog);
        dialog->reject();
        QTRY_VERIFY(!dialog);
        QTRY_COMPARE(QApplication::activeWindow(), &opener.window);
        QTRY_COMPARE(QApplication::focusWidget(), opener.second);
    }

    // A box the dialog's end opens keeps the keys; the opener gets them once the box closes.
    void aBoxOpenedAtTheEndKeepsTheFocus()
    {
        Opener opener;
        QVERIFY(QTest::qWaitForWindowActive(&opener.window));
        QPointer<QDialog> dialog = makeDialog(&opener.window);
        QPointer<QDialog> box;
        connect(dialog, &QDialog::finished, &opener.window, [&] {
            box = makeDialog(&opener.window);
            box->setModal(true);
            box->show();
        });
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        dialog->reject();
        QTRY_VERIFY(box && QApplication::activeWindow() == box);
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == box);
        box->reject();
        QTRY_COMPARE(QApplication::focusWidget(), opener.second);
    }
};

QTEST_MAIN(DialogFocusReturnTest)
#include "DialogFocusReturnTest.moc"
