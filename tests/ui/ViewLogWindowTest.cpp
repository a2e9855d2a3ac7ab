/*
 * Checks the life of the launcher log window: constructing it already shows it as a top-level
 * window with its page opened, and closing it closes the page, signals once and deletes the
 * window. A second case checks its height and its place over the window handed to the constructor.
 */
#include "ui/ViewLogWindow.h"

#include "ui/pages/instance/logs/OtherLogsPage.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class ViewLogWindowTest : public QObject {
    Q_OBJECT

private slots:
    void pageIsOpenedOnceAndClosedOnce()
    {
        QWidget parent;
        // The window deletes itself after closing, so a QPointer is used: it turns null when that
        // has happened.
        QPointer<ViewLogWindow> window = new ViewLogWindow(&parent);
        QVERIFY(window->isWindow());
        QVERIFY(!window->parentWidget());
        QVERIFY(window->isVisible());
        OtherLogsPage *page = window->page();
        QCOMPARE(page->id(), QStringLiteral("launcher-logs"));
        QVERIFY(page->isOpened);

        QSignalSpy closing(window.data(), &ViewLogWindow::isClosing);
        QVERIFY(window->close());
        QVERIFY(!page->isOpened);
        QCOMPARE(closing.size(), 1);
        QTRY_VERIFY(!window);
    }

    // It opens over the window it came from at a readable size, not small at the screen's corner.
    void opensOverTheWindowItCameFrom()
    {
        QWidget mainWindow;
        mainWindow.setGeometry(40, 30, 700, 520);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        QPointer<ViewLogWindow> window = new ViewLogWindow(&mainWindow);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY2(window->height() >= 400, qPrintable(QString::number(window->height())));
        // The Manhattan length adds both axes: centres 30 apart across and 20 apart down give 50,
        // which passes.
        const QPoint offset = window->frameGeometry().center() - mainWindow.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() < 60, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        delete window.data();
    }
};

QTEST_MAIN(ViewLogWindowTest)
#include "ViewLogWindowTest.moc"
