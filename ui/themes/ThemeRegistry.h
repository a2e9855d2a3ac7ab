#pragma once

#include "ui/themes/IconTheme.h"

#include <QDir>
#include <QList>
#include <QStringList>

#include <map>

// The owner of the widget themes, icon themes and background cat packs. Widget themes and cat
// packs come with the themes themselves; until then it holds the icon themes only.
class ThemeRegistry {
public:
    // One built-in icon theme per id, in this order, each from the embedded icon folder of its id.
    static const QStringList builtinIconThemeIds;

    // Puts ":/icons" and the user's "iconthemes" folder (below the working directory, the data
    // folder) in front of Qt's icon search paths and loads the icon themes.
    ThemeRegistry();

    // Adds the built-in icon themes, then every folder of "iconthemes" that holds a usable theme.
    void loadIconThemes();
    // Adds the theme under its id and returns the id; an id that is present already keeps its
    // theme, and the new one is dropped with a warning.
    QString addIconTheme(const IconTheme &theme);
    bool hasIconTheme(const QString &id) const;
    // Every icon theme, in id order; valid until the themes are loaded again.
    QList<const IconTheme *> iconThemes() const;
    QDir iconThemeFolder() const { return m_iconThemeFolder; }

    // Applies the icon theme of "IconTheme" and the widget theme of "ApplicationTheme". The
    // widget themes come with the themes themselves; until then only the icon theme is applied
    // and the system's widget style stays.
    void applySavedThemes(bool initial);

private:
    std::map<QString, IconTheme> m_iconThemes;
    QDir m_iconThemeFolder{QStringLiteral("iconthemes")};
};
