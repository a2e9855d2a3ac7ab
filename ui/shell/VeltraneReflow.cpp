/*
 * Fits registered rows and optional parts to the scroll area's inner width. Resizes of the
 * viewport lead to reflow, which does its work only when that width differs from the last one.
 * Rows and parts are held by guarded pointers, so those deleted meanwhile are skipped.
 */
#include "ui/shell/VeltraneReflow.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>

VeltraneReflow::VeltraneReflow(QScrollArea *scroll) : QObject(scroll), m_scroll(scroll)
{
    scroll->viewport()->installEventFilter(this);
}

void VeltraneReflow::addRow(QBoxLayout *row)
{
    m_rows.append(row);
    // Forgets the last width, so the next reflow measures again even if the width is unchanged.
    // Adding does not lay anything out by itself.
    m_width = -1;
}

void VeltraneReflow::addOptional(QWidget *holder, const QList<QWidget *> &parts)
{
    Optional optional{holder, {}};
    for (QWidget *part : parts)
        optional.parts.append(part);
    m_optional.append(optional);
    m_width = -1;
}

int VeltraneReflow::availableWidth() const
{
    int width = m_scroll->viewport()->width();
    if (QWidget *body = m_scroll->widget(); body && body->layout()) {
        const QMargins margins = body->layout()->contentsMargins();
        // A viewport of 640 with side margins of 20 leaves 600.
        width -= margins.left() + margins.right();
    }
    return width;
}

void VeltraneReflow::reflow()
{
    const int width = availableWidth();
    if (width == m_width)
        return;
    m_width = width;
    // Each is measured as it would be at its widest; a layout measures again once invalidated.
    for (const QPointer<QBoxLayout> &row : std::as_const(m_rows)) {
        if (!row)
            continue;
        // Going back to side by side first lets a stacked row recover when the page widens.
        row->setDirection(QBoxLayout::LeftToRight);
        if (row->minimumSize().width() > width)
            row->setDirection(QBoxLayout::TopToBottom);
    }
    for (const Optional &optional : std::as_const(m_optional)) {
        if (!optional.holder || !optional.holder->layout())
            continue;
        // Parts hidden at a narrower width return before measuring.
        for (const QPointer<QWidget> &part : optional.parts) {
            if (part)
                part->setHidden(false);
        }
        // Hides from the end until the holder fits: if it needs 700, then 580 without its last
        // part, a width of 600 costs just that part.
        for (qsizetype i = optional.parts.size() - 1; i >= 0; --i) {
            optional.holder->layout()->invalidate();
            if (optional.holder->layout()->minimumSize().width() <= width)
                break;
            if (optional.parts.at(i))
                optional.parts.at(i)->setHidden(true);
        }
    }
}

bool VeltraneReflow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_scroll->viewport())
        reflow();
    return QObject::eventFilter(watched, event);
}
