#pragma once

#include <QPoint>
#include <QSize>

// Where a point of a frameless window grabs its frame: the edges whose 7-pixel band holds it.
namespace FrameHitTest {

// The band is 0..6 from the left and top, and w-6..w (h-6..h) from the right and bottom; a
// point outside the window is in no band. A maximised window has no frame to grab.
Qt::Edges edgesAt(QPoint pos, QSize size, bool maximised);

} // namespace FrameHitTest
