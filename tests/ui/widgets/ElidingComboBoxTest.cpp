/*
 * Checks that a combo box draws its chosen text whole when there is room and shortened when there
 * is not. A recording style sits between the box and Fusion and keeps the label text of the last
 * paint, so the test judges what reaches the screen, not what the box holds. The box must be shown
 * and painted before that record is read.
 */
#include "ui/widgets/ElidingComboBox.h"

#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QTest>

namespace {

// Notes the text each combo box label is drawn with.
class LabelRecordingStyle : public QProxyStyle {
public:
    LabelRecordingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // Other elements come with other option types, for which the cast yields null, so only the
        // label's option may be read here.
        if (element == CE_ComboBoxLabel)
            drawn = qstyleoption_cast<const QStyleOptionComboBox *>(option)->currentText;
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // Mutable because drawControl() is const in QStyle; it holds the latest label only.
    mutable QString drawn;
};

} // namespace

class ElidingComboBoxTest : public QObject {
    Q_OBJECT

private slots:
    // The chosen name is drawn whole where it fits, and ends with "…" within the field where it
    // does not.
    void longNameIsElidedToTheField_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole");
        QTest::newRow("wide") << 700 << true;
        QTest::newRow("narrow") << 140 << false;
    }

    void longNameIsElidedToTheField()
    {
        QFETCH(int, width);
        QFETCH(bool, whole);
        const QString name = QStringLiteral("Glonko (drawn by a cat of many words and long names)");
        // Declared before the box, so it outlives it: setStyle() takes no ownership.
        LabelRecordingStyle style;
        ElidingComboBox box;
        box.setStyle(&style);
        box.addItem(name);
        box.setMinimumContentsLength(4);
        box.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box.resize(width, box.sizeHint().height());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Paints at once, so the record is filled with the final size before it is compared.
        box.repaint();

        QStyleOptionComboBox option;
        option.initFrom(&box);
        const QRect field = style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
        QCOMPARE(style.drawn == name, whole);
        QVERIFY2(whole || style.drawn.endsWith(QChar(0x2026)), qPrintable(style.drawn));
        QVERIFY2(box.fontMetrics().horizontalAdvance(style.drawn) <= field.width(),
                 qPrintable(QStringLiteral("\"%1\" in %2").arg(style.drawn).arg(field.width())));
    }
};

QTEST_MAIN(ElidingComboBoxTest)
#include "ElidingComboBoxTest.moc"
