#pragma once

#include <QString>

class QPainter;
class QRegion;
class QWidget;

// The note an empty list shows in its middle ("Welcome!", "No versions are currently
// available."): the text in the view's text colour on a box a shade off the view's own background,
// so that it reads on a dark theme as on a bright one.
namespace EmptyNote {

// Paints the note centred in the viewport, when the exposed region reaches its box. No text,
// no box: an empty one only looks like something failed to draw.
void paint(QPainter &painter, const QWidget &viewport, const QString &text, const QRegion &exposed);

} // namespace EmptyNote
