#include "ui/widgets/WrappingCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// The text as drawn: "&&" is one ampersand, any other "&" only marks the shortcut.
QString withoutMnemonics(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && ++i == text.size())
            break;
        shown += text[i];
    }
    return shown;
}

} // namespace

WrappingCheckBox::WrappingCheckBox(QWidget *parent) : QCheckBox(parent)
{
    // Preferred, not fixed, in height: a fixed height would hold the box to a single line.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::CheckBox);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize WrappingCheckBox::minimumSizeHint() const
{
    int longest = 0;
    for (const QString &word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longest = qMax(longest, fontMetrics().horizontalAdvance(withoutMnemonics(word)));
    const QSize line = sizeAround(text());
    return QSize(qMin(line.width(), sizeAround(QString()).width() + longest), line.height());
}

int WrappingCheckBox::heightForWidth(int width) const
{
    return sizeAround(wrappedText(width)).height();
}

void WrappingCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = wrappedText(width());
    painter.drawControl(QStyle::CE_CheckBox, option);
}

bool WrappingCheckBox::hitButton(const QPoint &pos) const
{
    // The lines below the first are part of the text one clicks, as the first is.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = wrappedText(width());
    return style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, this).contains(pos);
}

QString WrappingCheckBox::wrappedText(int width) const
{
    const int room = width - sizeAround(QString()).width();
    const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    for (const QString &word : words) {
        const QString longer = lines.isEmpty() ? word : lines.last() + QLatin1Char(' ') + word;
        if (lines.isEmpty() || fontMetrics().horizontalAdvance(withoutMnemonics(longer)) > room)
            lines << word;
        else
            lines.last() = longer;
    }
    return lines.join(QLatin1Char('\n'));
}

QSize WrappingCheckBox::sizeAround(const QString &text) const
{
    // The option keeps the whole text: the style adds the gap between box and text only for a
    // box that has a text.
    QStyleOptionButton option;
    initStyleOption(&option);
    const QSize textSize = style()->itemTextRect(fontMetrics(), QRect(), Qt::TextShowMnemonic, false, text).size();
    return style()->sizeFromContents(QStyle::CT_CheckBox, &option, textSize, this);
}
