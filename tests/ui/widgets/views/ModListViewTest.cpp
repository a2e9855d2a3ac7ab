#include "ui/widgets/views/ModListView.h"

#include <QStandardItemModel>
#include <QTest>

class ModListViewTest : public QObject {
    Q_OBJECT

private slots:
    // The mods page's columns: the names stretch, the dates are sized to their contents. A narrow
    // page cuts the dates, never the names; a wide one shows both whole, without scrolling.
    void nameColumnGetsTheRoomFirst_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("datesWhole");
        QTest::newRow("narrow") << 460 << false;
        QTest::newRow("wide") << 1200 << true;
    }

    void nameColumnGetsTheRoomFirst()
    {
        QFETCH(int, width);
        QFETCH(bool, datesWhole);
        const QString name = QStringLiteral("Quick Stacks Reworked Edition");
        const QString date = QStringLiteral("Wednesday, 16 December 2026 23:05:41");
        QStandardItemModel model(3, 4);
        model.setHorizontalHeaderLabels({QString(), "Name", "Version", "Last Modified"});
        for (int row = 0; row < model.rowCount(); ++row) {
            model.setItem(row, 1, new QStandardItem(name));
            model.setItem(row, 2, new QStandardItem("1.0"));
            model.setItem(row, 3, new QStandardItem(date));
        }
        ModListView view;
        view.setModel(&model);
        view.setResizeModes({QHeaderView::Fixed, QHeaderView::Stretch, QHeaderView::Interactive,
                             QHeaderView::ResizeToContents});
        view.setColumnWidth(0, 24);
        view.resize(width, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QFontMetrics metrics = view.fontMetrics();
        const QHeaderView *header = view.header();
        QVERIFY2(header->sectionSize(1) >= metrics.horizontalAdvance(name),
                 qPrintable(QStringLiteral("the name column is %1 wide").arg(header->sectionSize(1))));
        QCOMPARE(header->sectionSize(3) >= metrics.horizontalAdvance(date), datesWhole);
        QVERIFY(header->length() <= view.viewport()->width());
    }
};

QTEST_MAIN(ModListViewTest)
#include "ModListViewTest.moc"
