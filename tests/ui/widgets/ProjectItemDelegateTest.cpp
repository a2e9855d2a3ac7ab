/*
 * Tests a list delegate by what it paints and emits, without a view: a hand-filled model and style
 * option go to paint() and editorEvent(), and the image is scanned for dark pixels. Text is black
 * on white, so the grey value of a region tells whether something is drawn there and how strongly.
 * Expected positions are worked out from the row size, the application font and a 5 pixel margin,
 * not from reference pictures.
 */
#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyle>
#include <QTest>
#include <QTextLayout>

namespace {

constexpr int rowWidth = 400;
// A 48 pixel logo in this height leaves (58 - 48) / 2 = 5 pixels on each side, the 5 used in the
// positions below. Text starts after a square as wide as the row is high.
constexpr int rowHeight = 58;

// One row of a result list, painted alone into an image.
struct PaintedRow {
    QStandardItemModel model;
    ProjectItemDelegate delegate;

    // The model takes ownership of the item; the returned pointer serves to set an icon or a check
    // state afterwards. Until a check state is set the item has none, and clicks treat the row as
    // one without a check box.
    QStandardItem *add(const QString &title, const QString &description, bool installed = false)
    {
        auto *item = new QStandardItem;
        item->setData(title, ProjectItemDelegate::TitleRole);
        item->setData(description, ProjectItemDelegate::DescriptionRole);
        item->setData(installed, ProjectItemDelegate::InstalledRole);
        model.appendRow(item);
        return item;
    }

    QStyleOptionViewItem option() const
    {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, rowWidth, rowHeight);
        option.decorationSize = QSize(48, 48);
        // The same font is measured in descriptionLines(), so the expected line heights hold for
        // whatever font the platform provides.
        option.font = QApplication::font();
        option.palette = QApplication::palette();
        option.palette.setColor(QPalette::Text, Qt::black);
        option.state = QStyle::State_Enabled;
        option.textElideMode = Qt::ElideRight;
        return option;
    }

    QImage paint(int row = 0, QStyle::State extra = {})
    {
        QImage image(rowWidth, rowHeight, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem opt = option();
        opt.state |= extra;
        delegate.paint(&painter, opt, model.index(row, 0));
        return image;
    }

    // The darkest grey of the rectangle, 255 when it is blank.
    static int darkest(const QImage &image, const QRect &area)
    {
        int value = 255;
        // QRect::bottom() and right() are the last pixels inside the rectangle, hence the <= in
        // both loops.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                value = qMin(value, qGray(image.pixel(x, y)));
        return value;
    }
    // The first and last row with a dark pixel right of x; (-1, -1) when none.
    static QPair<int, int> inkRows(const QImage &image, int fromX)
    {
        // Pixels of 128 and above do not count, so the pale edges of smoothed letters do not widen
        // the range.
        int first = -1;
        int last = -1;
        for (int y = 0; y < image.height(); ++y)
            if (darkest(image, QRect(fromX, y, image.width() - fromX, 1)) < 128) {
                first = first < 0 ? y : first;
                last = y;
            }
        return {first, last};
    }
    // Gives -1 for a blank image, which also fails a check such as firstInkColumn() >= rowHeight.
    static int firstInkColumn(const QImage &image)
    {
        for (int x = 0; x < image.width(); ++x)
            if (darkest(image, QRect(x, 0, 1, image.height())) < 128)
                return x;
        return -1;
    }
};

// Built when called, because a QPixmap needs the running application. One solid colour lets single
// pixels of the logo be compared exactly.
QIcon redIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

} // namespace

class ProjectItemDelegateTest : public QObject {
    Q_OBJECT

private slots:
    void installedRowsFadeUnlessPicked_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("faded");
        QTest::newRow("not installed") << false << false << false;
        QTest::newRow("installed") << true << false << true;
        // A tick outweighs the fading: the row is drawn at full strength although it is installed.
        QTest::newRow("installed and ticked") << true << true << false;
    }
    void installedRowsFadeUnlessPicked()
    {
        QFETCH(bool, installed);
        QFETCH(bool, ticked);
        QFETCH(bool, faded);
        PaintedRow row;
        QStandardItem *item = row.add(QStringLiteral("Title"), QString(), installed);
        if (ticked)
            item->setCheckState(Qt::Checked);
        const QImage image = row.paint();
        // Starts at column 58 + 30 = 88, clear of the square with the check box, whose dark lines
        // would hide whether the title itself is faded.
        const int ink = PaintedRow::darkest(image, QRect(rowHeight + 30, 0, rowWidth - rowHeight - 30, rowHeight));
        // Full-strength text must go below 60 and faded text stay above 120; a value in between
        // fails either way.
        QVERIFY2(faded ? ink > 120 : ink < 60, qPrintable(QString::number(ink)));
    }

    void rowWithoutLogoKeepsASquare()
    {
        PaintedRow row;
        row.add(QStringLiteral("Title"), QStringLiteral("Words"));
        QVERIFY(PaintedRow::firstInkColumn(row.paint()) >= rowHeight);

        PaintedRow withLogo;
        withLogo.add(QStringLiteral("Title"), QStringLiteral("Words"))->setIcon(redIcon());
        const QImage image = withLogo.paint();
        // The middle of the square, (29, 29), lies inside the logo, which covers columns 5 to 52.
        QCOMPARE(QColor(image.pixel(rowHeight / 2, rowHeight / 2)), QColor(Qt::red));
        // The logo is centred in the row's height, and the text starts past it.
        QVERIFY(QColor(image.pixel(5 + 48 + 1, rowHeight / 2)) != QColor(Qt::red));
        QVERIFY(QColor(image.pixel(4, rowHeight / 2)) != QColor(Qt::red));
    }

    void descriptionLines_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("lines"); // 0: only the title
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("one line") << QStringLiteral("Short words") << 1;
        // These 1000 characters are far more than two lines of this width can hold, so the text
        // has to be cut.
        QTest::newRow("many lines") << QStringLiteral("word ").repeated(200) << 2;
    }
    void descriptionLines()
    {
        QFETCH(QString, description);
        QFETCH(int, lines);
        PaintedRow row;
        row.add(QStringLiteral("Title"), description);
        const QImage image = row.paint();
        // The title is set two points larger than the row's font; the delegate and this
        // measurement have to agree on that.
        const int titleHeight = [] {
            QFont font = QApplication::font();
            font.setPointSize(font.pointSize() + 2);
            return QFontMetrics(font).height();
        }();
        const int lineHeight = QFontMetrics(QApplication::font()).height();
        const int textLeft = rowHeight;
        // The title and 2 more pixels are cut away, so the rows found here count from titleHeight
        // + 2, which the checks below add back.
        const QPair<int, int> below = PaintedRow::inkRows(image.copy(0, titleHeight + 2, rowWidth, rowHeight - titleHeight - 2), textLeft);
        if (lines == 0) {
            QCOMPARE(below, qMakePair(-1, -1));
            return;
        }
        // The lines are centred in the space under the title. With a title of 20 and lines of 16
        // pixels the middle is 20 + 38 / 2 = 39: one line begins at 39 - 8 = 31, two begin at 39 -
        // 16 = 23 and may reach down to 23 + 32 = 55.
        const int top = titleHeight + (rowHeight - titleHeight) / 2 - (lines == 1 ? lineHeight / 2 : lineHeight);
        // The ink stays within the lines' box; a third line would run past it.
        QVERIFY2(below.first + titleHeight + 2 >= top, qPrintable(QString::number(below.first)));
        QVERIFY2(below.second + titleHeight + 2 <= top + lines * lineHeight, qPrintable(QString::number(below.second)));
    }

    void layoutCoversTheText()
    {
        QTextLayout layout(QStringLiteral("alpha beta gamma delta epsilon zeta eta theta"), QApplication::font());
        qreal height = 0;
        // Breaks the text in the caller's layout, which is why lineAt(0) can be read afterwards,
        // and gives back width and text of each line plus the total height.
        const auto lines = ProjectItemDelegate::layoutTextLines(layout, 80, &height);
        QVERIFY(lines.size() > 2);
        QString joined;
        for (const auto &[width, text] : lines) {
            QVERIFY(width <= 80 + 1);
            joined += text;
        }
        // No character may be lost at a break, the spaces included.
        QCOMPARE(joined, layout.text());
        QCOMPARE(height, lines.size() * layout.lineAt(0).height());
    }

    void clicksOnTheCheckBox_data()
    {
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("releaseInside");
        QTest::addColumn<int>("emitted");
        QTest::newRow("click") << true << true << 1;
        QTest::newRow("released outside") << true << false << 0;
        QTest::newRow("no check box") << false << true << 0;
    }
    void clicksOnTheCheckBox()
    {
        QFETCH(bool, checkable);
        QFETCH(bool, releaseInside);
        QFETCH(int, emitted);
        PaintedRow row;
        QStandardItem *item = row.add(QStringLiteral("Title"), QStringLiteral("Words"));
        if (checkable)
            item->setCheckState(Qt::Unchecked);
        QSignalSpy clicked(&row.delegate, &ProjectItemDelegate::checkboxClicked);
        // This is (9, 29), 4 pixels past the margin at half height; the point outside is (390,
        // 29), in the same row but far from the box.
        const QPointF inside(5 + 4, rowHeight / 2);
        const QPointF outside(rowWidth - 10, rowHeight / 2);
        const QModelIndex index = row.model.index(0, 0);
        // A press lists the left button among those held down; at the release it is already up, so
        // that argument is empty there.
        QMouseEvent press(QEvent::MouseButtonPress, inside, inside, Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, releaseInside ? inside : outside,
                            releaseInside ? inside : outside, Qt::LeftButton, {}, {});
        // The press is reported as handled only when the row has a check box.
        QCOMPARE(row.delegate.editorEvent(&press, &row.model, row.option(), index), checkable);
        row.delegate.editorEvent(&release, &row.model, row.option(), index);
        // The signal comes from within editorEvent(), so no waiting is needed.
        QCOMPARE(clicked.size(), emitted);
        // first() must not be called on an empty list, so the index is compared only where a
        // signal is expected.
        if (emitted)
            QCOMPARE(clicked.first().first().toModelIndex(), index);
    }
};

QTEST_MAIN(ProjectItemDelegateTest)
#include "ProjectItemDelegateTest.moc"
