#pragma once

#include "core/Expected.h"

#include <QString>

class QWidget;

// The road's steps that look at what the program draws: texts that fit their widgets, windows
// that fit the screen, a widget painted, log lines in colours of their own, and screenshots.
// Each takes the widget the step names, or none while there is none: false while the step waits,
// true once it is done, or why what is drawn is wrong.
class RoadDrawnChecks {
public:
    explicit RoadDrawnChecks(const QString &shotsPath);

    // No button or label in the widget's window smaller than its text asks or cut at the side
    // where no scroll bar reaches the rest, and no tool bar there too short for its buttons.
    static Expected<bool> fits(QWidget *widget);
    // Every text the widget's window shows (labels, buttons, check boxes) stands out from what it
    // is drawn on, by at least the contrast large text needs, as the screen shows it.
    static Expected<bool> legible(QWidget *widget);
    // The widget within its screen, and its window's smallest size fitting the screen.
    static Expected<bool> onScreen(QWidget *widget);
    // The widget's window within its screen, and each of its buttons there and inside the
    // window, but for those in a view that scrolls.
    static Expected<bool> reachable(QWidget *widget);
    // No column of a list in the widget's window narrower than its title.
    static Expected<bool> columns(QWidget *widget);
    // The log lines holding each of the "|"-separated parts shown in different colours.
    static Expected<bool> coloured(QWidget *widget, const QString &parts);
    // The middle of the widget shows more than one colour.
    static bool painted(QWidget *widget);
    // The widget's window as the screen shows it, saved as <file>.png in the screenshots' folder.
    Expected<bool> shoot(QWidget *widget, const QString &file) const;

private:
    QString m_shots;
};
