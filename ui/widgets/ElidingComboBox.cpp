#include "ui/widgets/ElidingComboBox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

void ElidingComboBox::paintEvent(QPaintEvent *)
{
    // What QComboBox draws, with the text shortened to the room beside the icon.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The style puts a gap of about 4 pixels between icon and text.
    const int iconRoom = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 6;
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - iconRoom);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
