#pragma once

#include <QStringList>

// The owner of the widget themes, icon themes and background cat packs.
class ThemeRegistry {
public:
    // One built-in icon theme per id, in this order, each from the embedded icon folder of its id.
    static const QStringList builtinIconThemeIds;
};
