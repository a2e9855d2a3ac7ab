#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class QWidget;

// Window geometry and state kept in the global settings, as Base64 text of Qt's saved bytes.
namespace WindowSettings {

// The bytes stored under the key; empty when nothing is stored or no application runs.
QByteArray readBytes(const QString &key);
// Nothing is written where no application runs.
void writeBytes(const QString &key, const QByteArray &bytes);

// For a window with no stored geometry: the preferred size, kept within the screen, centred over
// the window it was opened from (or its screen when there is none) rather than at a corner.
void placeNew(QWidget *window, const QWidget *over, QSize preferred);

} // namespace WindowSettings
