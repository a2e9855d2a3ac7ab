#include "ui/widgets/BarScrollArea.h"

#include <QEvent>
#include <QScrollBar>
#include <QToolBar>

BarScrollArea::BarScrollArea(QToolBar *bar, QWidget *parent) : QScrollArea(parent)
{
    bar->setOrientation(Qt::Vertical);
    // Without a shrink flag the area never makes the bar shorter than its buttons; it still
    // grows to the area's height, so its spacers keep their place at the bottom.
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    setWidget(bar);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The bar's buttons take no focus either: the keys stay with the page.
    setFocusPolicy(Qt::NoFocus);
    // The scroll bar comes and goes with the page's height: the area's width follows it.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
}

int BarScrollArea::neededWidth() const
{
    int width = widget() ? widget()->sizeHint().width() : 0;
    if (verticalScrollBar()->maximum() > 0)
        width += verticalScrollBar()->sizeHint().width();
    return width + 2 * frameWidth();
}

QSize BarScrollArea::sizeHint() const
{
    const int height = widget() ? widget()->sizeHint().height() : 0;
    return {neededWidth(), height + 2 * frameWidth()};
}

QSize BarScrollArea::minimumSizeHint() const
{
    return {neededWidth(), verticalScrollBar()->minimumSizeHint().height() + 2 * frameWidth()};
}

bool BarScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // A theme, a language or an action shown or hidden changes the bar's width; the page's
    // layout asks the area again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
