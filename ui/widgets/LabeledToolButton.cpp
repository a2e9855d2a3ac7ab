/*
 * Covers a tool button with a child label, so that long text wraps and an icon is scaled to the
 * face. Setting an icon and resizing go through the same pixmap step. The size hint comes from the
 * label, because the base button is given neither text nor icon.
 */
#include "ui/widgets/LabeledToolButton.h"

#include <QLabel>
#include <QResizeEvent>
#include <QStyleOptionToolButton>

namespace {

constexpr int labeledToolButtonIconHeight = 80;
constexpr int labeledToolButtonIconMaxWidth = 160;

} // namespace

LabeledToolButton::LabeledToolButton(QWidget *parent) : QToolButton(parent), m_label(new QLabel(this))
{
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
}

void LabeledToolButton::setText(const QString &text)
{
    m_label->setText(text);
}

QString LabeledToolButton::text() const
{
    return m_label->text();
}

void LabeledToolButton::setIcon(const QIcon &icon)
{
    m_icon = icon;
    updateIconPixmap();
}

void LabeledToolButton::updateIconPixmap()
{
    const QSize actual = m_icon.actualSize(QSize(labeledToolButtonIconMaxWidth, labeledToolButtonIconHeight));
    int width = labeledToolButtonIconMaxWidth;
    // The width follows the icon's proportions at the fixed height: 50 by 50 gives 80, and 100 by
    // 50 gives 160, the cap. A zero height, as from a null icon, would divide by zero, so the cap
    // stands.
    if (actual.height() > 0)
        width = std::min(int(float(actual.width()) / float(actual.height()) * labeledToolButtonIconHeight),
                         labeledToolButtonIconMaxWidth);
    m_label->setPixmap(m_icon.pixmap(QSize(width, labeledToolButtonIconHeight)));
    m_label->setMinimumHeight(labeledToolButtonIconHeight);
    m_label->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
}

QSize LabeledToolButton::sizeHint() const
{
    ensurePolished();
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QSize labelSize = m_label->sizeHint();
    int width = labelSize.width();
    option.rect.setSize(labelSize);
    if (popupMode() == QToolButton::MenuButtonPopup)
        width += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    return style()->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(width, labelSize.height()), this);
}

void LabeledToolButton::resizeEvent(QResizeEvent *event)
{
    // The label keeps a 4 pixel margin on each side, so a 200 by 100 button gives it 192 by 92.
    m_label->setGeometry(QRect(4, 4, width() - 8, height() - 8));
    if (!m_icon.isNull())
        updateIconPixmap();
    QToolButton::resizeEvent(event);
}
