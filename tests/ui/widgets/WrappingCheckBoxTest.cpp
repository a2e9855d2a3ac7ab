#include "ui/widgets/WrappingCheckBox.h"

#include "ui/themes/VeltraneTheme.h"

#include <QImage>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QString longOption = QStringLiteral("&Suggest to update an existing instance during modpack installation");

// The pixels the widget draws, without its background: the box and its text.
int ink(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    }
    return count;
}

// A check box in a column of that width, laid out and shown.
struct Column {
    explicit Column(int width, bool product)
    {
        // The product's light text on its dark window.
        if (product) {
            window.setPalette(VeltraneTheme().palette());
            window.setStyleSheet(VeltraneTheme().styleSheet());
        }
        auto *layout = new QVBoxLayout(&window);
        box = new WrappingCheckBox(&window);
        box->setText(longOption);
        layout->addWidget(box);
        layout->addStretch();
        window.resize(width, 400);
        window.show();
    }

    QWidget window;
    WrappingCheckBox *box = nullptr;
};

} // namespace

class WrappingCheckBoxTest : public QObject {
    Q_OBJECT

private:
    static void addStyles()
    {
        QTest::addColumn<bool>("product");
        QTest::newRow("plain") << false;
        QTest::newRow("product theme") << true;
    }

private slots:
    // In a column narrower than its text, the box takes no more than the column and draws its
    // whole text, over more lines, as it does on one line where there is room.
    void narrowBoxShowsItsWholeText_data() { addStyles(); }
    void narrowBoxShowsItsWholeText()
    {
        QFETCH(bool, product);
        Column wide(1200, product);
        QVERIFY(QTest::qWaitForWindowExposed(&wide.window));
        const int oneLine = wide.box->height();
        Column narrow(180, product);
        QVERIFY(QTest::qWaitForWindowExposed(&narrow.window));

        QVERIFY(narrow.box->minimumSizeHint().width() < 180);
        QVERIFY2(narrow.box->geometry().right() < 180, qPrintable(QString::number(narrow.box->geometry().right())));
        QVERIFY2(narrow.box->height() >= 2 * oneLine,
                 qPrintable(QStringLiteral("%1 high, one line %2").arg(narrow.box->height()).arg(oneLine)));
        // The same glyphs drawn: little more or less ink than on one line.
        const int whole = ink(*wide.box);
        const int wrapped = ink(*narrow.box);
        QVERIFY2(wrapped > whole * 9 / 10 && wrapped < whole * 11 / 10,
                 qPrintable(QStringLiteral("%1 pixels drawn wrapped, %2 on one line").arg(wrapped).arg(whole)));
    }

    // A click on the last line toggles the box, as one on the first does.
    void clickOnAnyLineToggles_data() { addStyles(); }
    void clickOnAnyLineToggles()
    {
        QFETCH(bool, product);
        Column narrow(180, product);
        QVERIFY(QTest::qWaitForWindowExposed(&narrow.window));
        WrappingCheckBox *box = narrow.box;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() - 3));
        QVERIFY(box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, 3));
        QVERIFY(!box->isChecked());
    }
};

QTEST_MAIN(WrappingCheckBoxTest)
#include "WrappingCheckBoxTest.moc"
