#include "ui/widgets/views/ModListView.h"

#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>

namespace {

// Counts the cells whose size it is asked for.
class CountingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++asked;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    mutable int asked = 0;
};

} // namespace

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

    // A folder of thousands of mods changes its rows at each keystroke in the filter and at each
    // batch of parsed mods, and the view lays itself out again each time: it measures the names
    // and the dates of the rows in view, not those of a thousand rows around them.
    void layoutMeasuresTheRowsInView()
    {
        QStandardItemModel model(3000, 4);
        model.setHorizontalHeaderLabels({QString(), "Name", "Version", "Last Modified"});
        for (int row = 0; row < model.rowCount(); ++row) {
            model.setItem(row, 1, new QStandardItem(QStringLiteral("Mod %1").arg(row)));
            model.setItem(row, 3, new QStandardItem(QStringLiteral("16 December 2026 23:%1").arg(row % 60)));
        }
        ModListView view;
        auto *names = new CountingDelegate(&view);
        auto *dates = new CountingDelegate(&view);
        view.setItemDelegateForColumn(1, names);
        view.setItemDelegateForColumn(3, dates);
        // As the resource pages have it: a list of thousands is not measured row by row for its
        // height.
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.setResizeModes({QHeaderView::Fixed, QHeaderView::Stretch, QHeaderView::Interactive,
                             QHeaderView::ResizeToContents});
        view.resize(800, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        // Each column a few times over the rows that fit in view, with some to spare.
        const int inView = view.viewport()->height() / std::max(1, view.sizeHintForRow(0)) + 2;

        names->asked = 0;
        dates->asked = 0;
        model.insertRow(0, {new QStandardItem(), new QStandardItem(QStringLiteral("A new mod"))});
        view.doItemsLayout();
        QCoreApplication::processEvents();
        QVERIFY2(names->asked > 0 && names->asked <= 4 * inView,
                 qPrintable(QStringLiteral("%1 names measured, %2 rows in view").arg(names->asked).arg(inView)));
        QVERIFY2(dates->asked > 0 && dates->asked <= 4 * inView,
                 qPrintable(QStringLiteral("%1 dates measured, %2 rows in view").arg(dates->asked).arg(inView)));
    }
};

QTEST_MAIN(ModListViewTest)
#include "ModListViewTest.moc"
