#include "ui/ViewLogWindow.h"

#include "ui/pages/instance/OtherLogsPage.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class ViewLogWindowTest : public QObject {
    Q_OBJECT

private slots:
    void pageIsOpenedOnceAndClosedOnce()
    {
        QWidget parent;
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
};

QTEST_MAIN(ViewLogWindowTest)
#include "ViewLogWindowTest.moc"
