#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

class QObject;
class QScreen;
class QScrollArea;
class QWidget;

// Window geometry and state kept in the global settings, as Base64 text of Qt's saved bytes.
namespace WindowSettings {

// The bytes stored under the key; empty when nothing is stored or no application runs.
QByteArray readBytes(const QString &key);
// Nothing is written where no application runs.
void writeBytes(const QString &key, const QByteArray &bytes);

// Restores the geometry stored under the key, kept within the window's screen: a size saved on a
// larger screen (or at a smaller scale) would put the window's buttons out of reach. False when
// nothing usable is stored, the window then as it was.
bool restore(QWidget *window, const QString &key);
// The same for geometry bytes kept elsewhere.
bool restoreBytes(QWidget *window, const QByteArray &bytes);
// The window's size and place brought within the available part of its screen, judged in the
// screen's device pixels.
void keepOnScreen(QWidget *window);
// The largest window, in logical pixels, whose device pixels fit the available part of the screen.
QSize room(const QScreen *screen);
// The place and size for an outer window geometry given relative to its screen's origin, within
// that screen's available part (also relative) at the scale given, the outer window being the
// window's size and its decoration. A logical length becomes a device length multiplied by the
// scale and rounded, the place and the size each on its own: a window as wide as the logical
// screen may thus be wider than the screen itself (911 logical pixels at 1.5 are 1367 device pixels
// on a screen of 1366).
QRect fitted(const QRect &outer, const QSize &decoration, const QRect &available, qreal scale);
// The size at which the window shows the content of its scroll area whole: the window's size hint
// with the area's in place of the content's, whose hint a scroll area caps at a few dozen lines.
// Room is kept for a vertical scroll bar, which a screen too short for the content shows.
QSize showingWhole(const QWidget *window, const QScrollArea *area);
// The window's width at which its scroll area shows its content without a sideways scroll bar:
// the content's least width in place of the area's viewport. Never less than the window's width.
int widthShowingWhole(const QWidget *window, const QScrollArea *area);
// From now on every window and dialog the application shows is kept on its screen as it opens:
// sizes chosen for a large screen must not put a dialog's buttons out of reach on a small one.
void keepWindowsOnScreen(QObject *application);

// For a window with no stored geometry: the preferred size, kept within the screen, centred over
// the window it was opened from (or its screen when there is none) rather than at a corner.
void placeNew(QWidget *window, const QWidget *over, QSize preferred);

} // namespace WindowSettings
