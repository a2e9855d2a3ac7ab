#pragma once

#include "core/logs/MessageLevel.h"

#include <QColor>
#include <QMap>

// The colours a theme gives log lines, per message level. A level missing from a map gets no
// colour from the theme: the log view keeps its own for that role.
struct ThemeLogColors {
    QMap<MessageLevel::Value, QColor> background; // the line's highlight
    QMap<MessageLevel::Value, QColor> foreground; // the line's text
};
