/*
 * Tests small view helpers by what they draw, measure or let through. The icon delegate is painted
 * into an image and checked pixel by pixel, with a style whose margin is fixed so that positions
 * can be computed. The size cache is checked from two sides: its answers must equal those of a
 * plain QStyledItemDelegate, and a counter in a subclass shows whether a text was formatted again.
 * The tool button is examined through its inner label, and the tool tip filter by calling it
 * directly.
 */
#include "ui/widgets/LabeledToolButton.h"
#include "ui/widgets/views/MultiDecorationItemDelegate.h"
#include "ui/widgets/views/TextSizeCacheDelegate.h"
#include "ui/widgets/ToolTipFilter.h"

#include <QApplication>
#include <QDateTime>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

namespace {

// The icon holds this one pixmap only, and QIcon does not scale up, so asking for a larger size
// still yields an image of the given size. smallerIconKeepsItsSlot depends on that.
QIcon solidIcon(const QSize &size, const QColor &color)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// A style with a known focus frame margin, so the gap between icons is known.
class FocusMarginStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_FocusFrameHMargin)
            return 2;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// The cell of the model's first item as the delegate paints it on white, 60 by 24 pixels.
QImage paintedCell(const QStyledItemDelegate &delegate, const QWidget &view, const QAbstractItemModel &model)
{
    QImage image(60, 24, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.widget = &view;
    // The cell covers the whole image, so image coordinates and cell coordinates are the same in
    // the pixel checks.
    option.rect = QRect(0, 0, 60, 24);
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

// Exposes the protected option set-up.
class OpenDelegate : public MultiDecorationItemDelegate {
public:
    using MultiDecorationItemDelegate::initStyleOption;
    using MultiDecorationItemDelegate::MultiDecorationItemDelegate;
};

// The option a view gives its delegates for a cell.
QStyleOptionViewItem viewOption(const QTreeView &view)
{
    QStyleOptionViewItem option;
    option.widget = &view;
    // The font is copied by hand because a default option does not carry the view's font, and text
    // sizes depend on it.
    option.font = view.font();
    return option;
}

// Counts the texts it formats for display.
class CountingTextSizeDelegate : public TextSizeCacheDelegate {
public:
    using TextSizeCacheDelegate::TextSizeCacheDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        // QStyledItemDelegate comes through here when it prepares the text of a cell, so the
        // counter grows each time a value is really formatted. It is mutable because this method
        // is const.
        ++formatted;
        return TextSizeCacheDelegate::displayText(value, locale);
    }
    mutable int formatted = 0;
};

} // namespace

class SmallWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void iconPixmapKeepsItsAspectUpToTheWidthLimit_data()
    {
        QTest::addColumn<QSize>("iconSize");
        QTest::addColumn<int>("width");
        QTest::newRow("square") << QSize(80, 80) << 80;
        QTest::newRow("twice as wide") << QSize(160, 80) << 160;
        // At a height of 80 the aspect would ask for a width of 320, but the limit cuts it to 160,
        // the same as for the icon twice as wide.
        QTest::newRow("four times as wide") << QSize(320, 80) << 160;
    }

    void iconPixmapKeepsItsAspectUpToTheWidthLimit()
    {
        QFETCH(QSize, iconSize);
        QFETCH(int, width);
        LabeledToolButton button;
        button.setIcon(solidIcon(iconSize, Qt::red));
        auto *label = button.findChild<QLabel *>();
        QVERIFY(label);
        // The size is taken in device independent units, so the expected width also holds on a
        // screen with a scale factor.
        QCOMPARE(qRound(label->pixmap().deviceIndependentSize().width()), width);
        QCOMPARE(label->minimumHeight(), 80);
    }

    void labelShowsWhatWasSetLast()
    {
        LabeledToolButton button;
        button.resize(100, 60);
        // A visible widget gets its resize event at once, while for a hidden one it is put off
        // until it is shown. The resize below relies on the first.
        button.show();
        button.setIcon(solidIcon(QSize(80, 80), Qt::red));
        button.setText("A rather long instance name that has to wrap");
        auto *label = button.findChild<QLabel *>();
        QVERIFY(label->pixmap().isNull());
        QVERIFY(label->wordWrap());
        button.resize(120, 90);
        // The label keeps a margin of 4 on each side: 120 - 8 = 112 wide and 90 - 8 = 82 high.
        QCOMPARE(label->geometry(), QRect(4, 4, 112, 82));
        // Once an icon was set, a resize shows it again.
        QVERIFY(!label->pixmap().isNull());
    }

    void menuButtonHintIsWiderByTheIndicator()
    {
        LabeledToolButton button;
        button.setText("Name");
        // The same text is measured in both popup modes, so the difference is the indicator alone
        // and the font does not matter.
        const int plain = button.sizeHint().width();
        button.setPopupMode(QToolButton::MenuButtonPopup);
        QCOMPARE(button.sizeHint().width() - plain,
                 button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &button));
    }

    void decorationReservesAndPaintsEveryIcon_data()
    {
        QTest::addColumn<QVariant>("decoration");
        QTest::addColumn<int>("reserved"); // 0: no decoration place
        // With the style's margin of 2 the gap is 2 * 2 + 2 = 6, so two icons need 16 + 6 + 16 =
        // 38.
        QTest::newRow("two icons") << QVariant::fromValue(QList<MultiDecorationItemDelegate::Icon>{
                                          {solidIcon(QSize(16, 16), Qt::red), QSize(16, 16)},
                                          {solidIcon(QSize(16, 16), Qt::blue), QSize(16, 16)}})
                                   << 38;
        QTest::newRow("empty list") << QVariant::fromValue(QList<MultiDecorationItemDelegate::Icon>{}) << 0;
        // QStyledItemDelegate itself would accept a colour as decoration, so this row shows that
        // the delegate reserves a place for its own list type only.
        QTest::newRow("not a list") << QVariant(QColor(Qt::green)) << 0;
    }

    void decorationReservesAndPaintsEveryIcon()
    {
        QFETCH(QVariant, decoration);
        QFETCH(int, reserved);
        // setStyle() does not take ownership. The style is declared before the view so that it is
        // destroyed after it.
        FocusMarginStyle style;
        QTreeView view;
        view.setStyle(&style);
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), decoration, Qt::DecorationRole);
        OpenDelegate delegate;

        QStyleOptionViewItem option;
        option.widget = &view;
        option.rect = QRect(0, 0, 60, 24);
        delegate.initStyleOption(&option, model.index(0, 0));
        QCOMPARE(option.features.testFlag(QStyleOptionViewItem::HasDecoration), reserved != 0);
        if (reserved == 0)
            return;
        // Only the width is reserved in full: the height is 1 although the icons are 16 high.
        QCOMPARE(option.decorationSize, QSize(reserved, 1));

        const QImage image = paintedCell(delegate, view, model);
        // The first icon at 0, the second after a gap of 2 * 2 + 2, both centred vertically.
        QCOMPARE(image.pixelColor(0, 12), QColor(Qt::red));
        // A 16 pixel icon in a cell of 24 starts at (24 - 16) / 2 = 4 and ends at row 19. The
        // first covers columns 0 to 15, the gap 16 to 21, the second 22 to 37, so these checks sit
        // on the edges.
        QCOMPARE(image.pixelColor(15, 4), QColor(Qt::red));
        QCOMPARE(image.pixelColor(19, 12), QColor(Qt::white));
        QCOMPARE(image.pixelColor(22, 12), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(37, 19), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(22, 2), QColor(Qt::white));
    }

    void smallerIconKeepsItsSlot()
    {
        FocusMarginStyle style;
        QTreeView view;
        view.setStyle(&style);
        QStandardItemModel model(1, 1);
        // The first icon only has an 8x8 image though 16x16 is asked for.
        model.setData(model.index(0, 0),
                      QVariant::fromValue(QList<MultiDecorationItemDelegate::Icon>{
                          {solidIcon(QSize(8, 8), Qt::red), QSize(16, 16)},
                          {solidIcon(QSize(16, 16), Qt::blue), QSize(16, 16)}}),
                      Qt::DecorationRole);
        const QImage image = paintedCell(MultiDecorationItemDelegate(), view, model);
        // The 8x8 image is drawn at the left of its slot and centred, on rows 8 to 15. Column 9
        // stays white, and the second icon still starts at 22, because the slot is as wide as the
        // size asked for.
        QCOMPARE(image.pixelColor(0, 8), QColor(Qt::red));
        QCOMPARE(image.pixelColor(0, 7), QColor(Qt::white));
        QCOMPARE(image.pixelColor(9, 12), QColor(Qt::white));
        QCOMPARE(image.pixelColor(22, 12), QColor(Qt::blue));
    }

    void filterSwallowsOnlyToolTips()
    {
        QWidget widget;
        ToolTipFilter toolTipFilter;
        // The call goes through QObject, where eventFilter() is public, whatever access the
        // subclass gives its override.
        QObject *filter = &toolTipFilter;
        QHelpEvent toolTip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        // True stops the event before it reaches the widget, false lets it pass.
        QVERIFY(filter->eventFilter(&widget, &toolTip));
        QEvent other(QEvent::WhatsThis);
        QVERIFY(!filter->eventFilter(&widget, &other));
    }

    // A size kept for one text must not answer for another text or for the same text in another font.
    void textSizeFollowsTheTextAndTheFont_data()
    {
        QTest::addColumn<QString>("secondText");
        QTest::addColumn<int>("secondPointSize"); // 0: the view's font
        QTest::addColumn<bool>("wider");
        QTest::newRow("same text") << "12/16/26 3:43 PM" << 0 << false;
        QTest::newRow("longer text") << "12/16/26 3:43 PM and more" << 0 << true;
        QTest::newRow("bigger font") << "12/16/26 3:43 PM" << 40 << true;
    }

    // The view asks a thousand cells at each layout of the column: a value seen before is
    // answered without formatting it again, which for a date costs more than the layout.
    void knownValueIsSizedWithoutFormatting_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("local date") << QVariant(QDateTime(QDate(2026, 12, 16), QTime(15, 43)));
        QTest::newRow("utc date") << QVariant(QDateTime(QDate(2026, 12, 16), QTime(15, 43)).toUTC());
        QTest::newRow("text") << QVariant(QStringLiteral("12/16/26 3:43 PM"));
    }

    void knownValueIsSizedWithoutFormatting()
    {
        QFETCH(QVariant, value);
        QStandardItemModel model;
        // Three rows hold equal values, so a size learnt from row 0 must serve rows 1 and 2 as
        // well: the value counts, not the index.
        for (int row = 0; row < 3; ++row) {
            auto *item = new QStandardItem;
            item->setData(value, Qt::DisplayRole);
            model.appendRow(item);
        }
        QTreeView view;
        CountingTextSizeDelegate delegate;
        const QStyleOptionViewItem option = viewOption(view);
        const QSize first = delegate.sizeHint(option, model.index(0, 0));
        // Proves that sizing does reach the counter. Without this the count of 0 below would also
        // hold if displayText() were never called.
        QVERIFY(delegate.formatted > 0);
        delegate.formatted = 0;
        for (int row = 0; row < 3; ++row)
            QCOMPARE(delegate.sizeHint(option, model.index(row, 0)), first);
        QCOMPARE(delegate.formatted, 0);
        // Being fast is not enough: the remembered size must equal what the uncached base delegate
        // computes.
        QStyledItemDelegate plain;
        QCOMPARE(first, plain.sizeHint(option, model.index(0, 0)));
    }

    void textSizeFollowsTheTextAndTheFont()
    {
        QFETCH(QString, secondText);
        QFETCH(int, secondPointSize);
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("12/16/26 3:43 PM")));
        model.appendRow(new QStandardItem(secondText));
        QTreeView view;
        TextSizeCacheDelegate delegate;
        QStyleOptionViewItem option = viewOption(view);
        const QSize first = delegate.sizeHint(option, model.index(0, 0));
        // The same delegate is asked again after the font changed, so a size kept under the text
        // alone would come back wrong here.
        if (secondPointSize > 0)
            option.font.setPointSize(secondPointSize);
        const QSize second = delegate.sizeHint(option, model.index(1, 0));
        QTEST(second.width() > first.width(), "wider");
        QStyledItemDelegate plain;
        // The width comparison only gives a direction. This one demands the exact size for the
        // same option.
        QCOMPARE(second, plain.sizeHint(option, model.index(1, 0)));
    }
};

QTEST_MAIN(SmallWidgetsTest)
#include "SmallWidgetsTest.moc"
