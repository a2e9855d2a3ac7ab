/*
 * Checks how FlowLayout breaks fixed-size items into rows, nested in a vertical layout as a window
 * would use it. The placed rectangles are compared pairwise and against the window's width, and
 * the height they take is compared with the height the layout announces for that width.
 */
#include "ui/widgets/FlowLayout.h"

#include <QTest>
#include <QVBoxLayout>

class FlowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // Ten buttons of 40 pixels in columns of several widths: each lies whole inside the column,
    // none overlaps another, they keep their order in reading order, and the column is as tall
    // as their rows.
    void itemsRunOnInRowsInsideTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        // Ten items and nine gaps need 10 * 40 + 9 * 4 = 436 pixels.
        QTest::newRow("all in one row") << 600 << 1;
        // Six items take 260 pixels and a seventh would need 304, so the rows hold six and four.
        QTest::newRow("two rows") << 300 << 2;
        QTest::newRow("one a row") << 45 << 10;
    }

    void itemsRunOnInRowsInsideTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, rows);
        QWidget window;
        auto *outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *flow = new FlowLayout;
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setSpacing(4);
        QList<QWidget *> items;
        for (int i = 0; i < 10; ++i) {
            auto *item = new QWidget(&window);
            item->setFixedSize(40, 20);
            flow->addWidget(item);
            items << item;
        }
        outer->addLayout(flow);
        outer->addStretch();
        // A larger minimum would keep the window from shrinking to the 45 pixels of the last row.
        QVERIFY(window.minimumSizeHint().width() <= 45);
        window.resize(width, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        int bottom = 0;
        for (int i = 0; i < items.size(); ++i) {
            const QRect placed = items[i]->geometry();
            QVERIFY2(placed.left() >= 0 && placed.right() < width, qPrintable(QString::number(i)));
            if (i > 0) {
                const QRect before = items[i - 1]->geometry();
                // right() is the last pixel inside the rectangle, so a neighbour must start
                // strictly beyond it.
                QVERIFY2(placed.top() > before.top() || placed.left() > before.right(), qPrintable(QString::number(i)));
            }
            bottom = qMax(bottom, placed.bottom());
        }
        // bottom() is inclusive as well, hence the + 1; two rows give 2 * 20 + 4 = 44.
        QCOMPARE(bottom + 1, rows * 20 + (rows - 1) * 4);
        QCOMPARE(flow->heightForWidth(width), rows * 20 + (rows - 1) * 4);
    }
};

QTEST_MAIN(FlowLayoutTest)
#include "FlowLayoutTest.moc"
