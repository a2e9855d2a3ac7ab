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

    // The device pixels a window takes, as Qt hands them to the screen: its logical place and size
    // each multiplied by the scale and rounded. Cases are given by the screen's device area; the
    // logical area is what such a screen reports.
    void fittedWindowStaysWithinTheDevicePixels_data()
    {
        QTest::addColumn<QRect>("device");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QRect>("asked");
        QTest::addColumn<QSize>("decoration");
        QTest::addColumn<bool>("kept");
        const QRect laptop(0, 0, 1366, 768);
        QTest::newRow("larger than a laptop at 1.5") << laptop << 1.5 << QRect(0, 0, 1460, 860) << QSize() << false;
        QTest::newRow("as wide as the logical screen at 1.5") << laptop << 1.5 << QRect(0, 0, 911, 512) << QSize() << false;
        QTest::newRow("ending on the logical screen's edge at 1.5")
            << laptop << 1.5 << QRect(501, 301, 410, 211) << QSize() << false;
        QTest::newRow("with a title bar at 1.5") << laptop << 1.5 << QRect(0, 0, 911, 530) << QSize(0, 18) << false;
        QTest::newRow("beside a panel at 1.5")
            << QRect(61, 0, 1305, 768) << 1.5 << QRect(0, 0, 1460, 860) << QSize() << false;
        QTest::newRow("larger than a laptop at 1.25") << laptop << 1.25 << QRect(7, 3, 1200, 700) << QSize() << false;
        QTest::newRow("larger than an odd screen at 2")
            << QRect(0, 0, 1365, 767) << 2.0 << QRect(0, 0, 700, 400) << QSize() << false;
        QTest::newRow("ending on an odd screen's edge at 1.75")
            << QRect(0, 0, 1365, 767) << 1.75 << QRect(2, 2, 778, 436) << QSize() << false;
        QTest::newRow("fits at 1.5") << laptop << 1.5 << QRect(101, 51, 600, 400) << QSize(0, 18) << true;
        QTest::newRow("fits at 1") << laptop << 1.0 << QRect(0, 0, 1366, 768) << QSize() << true;
    }

    void fittedWindowStaysWithinTheDevicePixels()
    {
        QFETCH(QRect, device);
        QFETCH(qreal, scale);
        QFETCH(QRect, asked);
        QFETCH(QSize, decoration);
        QFETCH(bool, kept);
        const QRect available(device.topLeft() / scale, device.size() / scale);
        const QRect fit = WindowSettings::fitted(asked, decoration, available, scale);
        const QRect shown(fit.topLeft() * scale, fit.size() * scale);
        QVERIFY2(device.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4 takes %5,%6 %7x%8")
                                                        .arg(fit.x())
                                                        .arg(fit.y())
                                                        .arg(fit.width())
                                                        .arg(fit.height())
                                                        .arg(shown.x())
                                                        .arg(shown.y())
                                                        .arg(shown.width())
                                                        .arg(shown.height())));
        if (kept)
            QCOMPARE(fit, asked);
        // Fitting takes no more from the window than the device pixels ask: a logical pixel for
        // the rounding, and one for an edge the logical area leaves unsure (a panel's).
        QVERIFY2(fit.width() * scale > device.width() - 3 * scale || fit.width() == asked.width(),
                 qPrintable(QString::number(fit.width())));
        QVERIFY2(fit.height() * scale > device.height() - 3 * scale || fit.height() == asked.height(),
                 qPrintable(QString::number(fit.height())));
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
