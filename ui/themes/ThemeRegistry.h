#pragma once

#include <QStringList>

// The owner of the widget themes, icon themes and background cat packs.
class ThemeRegistry {
public:
    // One built-in icon theme per id, in this order, each from the embedded icon folder of its id.
    static const QStringList builtinIconThemeIds;

    // Applies the icon theme of "IconTheme" and the widget theme of "ApplicationTheme". The
    // widget themes come with the themes themselves; until then only the icon theme is applied
    // and the system's widget style stays.
    void applySavedThemes(bool initial);
};
