/*
 * Tests each of a window's four sides on its own and joins the hits, so a point near a corner,
 * such as (3, 3), yields two edges, here left and top.
 */
#include "ui/mainwindow/FrameHitTest.h"

namespace FrameHitTest {

namespace {

constexpr int frameHitTestBand = 7;

} // namespace

Qt::Edges edgesAt(QPoint pos, QSize size, bool maximised)
{
    if (maximised)
        return {};
    const int x = pos.x();
    const int y = pos.y();
    Qt::Edges edges;
    if (x >= 0 && x < frameHitTestBand)
        edges |= Qt::LeftEdge;
    if (x > size.width() - frameHitTestBand && x <= size.width())
        edges |= Qt::RightEdge;
    if (y >= 0 && y < frameHitTestBand)
        edges |= Qt::TopEdge;
    if (y > size.height() - frameHitTestBand && y <= size.height())
        edges |= Qt::BottomEdge;
    return edges;
}

} // namespace FrameHitTest
