#include "ui/WindowSettings.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>

// Windows the application shows keep to their screen, whatever size their code or a stored
// geometry asks for.
class WindowSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { WindowSettings::keepWindowsOnScreen(qApp); }

    // Sizes and places relative to the screen's free area: a dialog sized for a large screen, one
    // placed past the screen's corner, and one that fits and stays as asked.
    void shownWindowKeepsToTheScreen_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("place");
        QTest::addColumn<bool>("kept");
        QTest::newRow("larger than the screen") << QSizeF(1.3, 1.5) << QPointF(0, 0) << false;
        QTest::newRow("past the screen's corner") << QSizeF(0.5, 0.5) << QPointF(0.8, 0.8) << false;
        QTest::newRow("fits") << QSizeF(0.5, 0.5) << QPointF(0.1, 0.1) << true;
    }

    void shownWindowKeepsToTheScreen()
    {
        QFETCH(QSizeF, size);
        QFETCH(QPointF, place);
        QFETCH(bool, kept);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize asked(int(available.width() * size.width()), int(available.height() * size.height()));
        const QPoint at(available.left() + int(available.width() * place.x()),
                        available.top() + int(available.height() * place.y()));
        QDialog dialog;
        dialog.resize(asked);
        dialog.move(at);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(available.contains(dialog.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                .arg(dialog.frameGeometry().x())
                                .arg(dialog.frameGeometry().y())
                                .arg(dialog.frameGeometry().width())
                                .arg(dialog.frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
        if (kept) {
            QCOMPARE(dialog.size(), asked);
            QCOMPARE(dialog.pos(), at);
        }
    }

    // A geometry stored on a larger screen comes back within this one.
    void restoredGeometryKeepsToTheScreen()
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget large;
        large.setGeometry(QRect(available.topLeft(), available.size() * 2));
        const QByteArray stored = large.saveGeometry();
        QWidget window;
        QVERIFY(WindowSettings::restoreBytes(&window, stored));
        QVERIFY2(window.width() <= available.width() && window.height() <= available.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));
        QVERIFY(!WindowSettings::restoreBytes(&window, QByteArray("not a geometry")));
    }
};

QTEST_MAIN(WindowSettingsTest)
#include "WindowSettingsTest.moc"
