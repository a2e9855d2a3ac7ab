#pragma once

#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The small pieces every page of the dashboard is built from. Their texts are translated by the
// dashboard itself (VeltraneShellWidget::tr), so all of it shares one context.
namespace ShellBuilders {

// A bold label as large as the given pixel size at the standard screen density, growing with
// the screen's font scaling as body text does; plain text, as names from outside land in them.
QLabel *makeTitleLabel(const QString &text, int designPixels, QWidget *parent);
// A secondary label: the theme picks it by its "muted" property.
QLabel *makeMutedLabel(const QString &text, QWidget *parent);
// A push button the theme styles by its object name.
QPushButton *makeButton(const QString &text, const char *objectName, QWidget *parent);

// The application logo at that size; null where the program's resources are not registered.
QPixmap logoPixmap(int size);

// Repaints an animated widget about 30 times a second, while it is visible, for its whole life.
void startFrameTimer(QWidget *widget);

} // namespace ShellBuilders
