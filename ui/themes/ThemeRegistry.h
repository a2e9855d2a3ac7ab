#pragma once

#include "ui/themes/cats/CatPack.h"
#include "ui/themes/ITheme.h"
#include "ui/themes/IconTheme.h"
#include "ui/themes/ThemeLogColors.h"

#include <QDir>
#include <QList>
#include <QPalette>
#include <QStringList>

#include <map>
#include <memory>

// The owner of everything that changes the program's look: widget themes, icon themes and
// background cat packs, from the program and from the data folder's "themes", "iconthemes" and
// "catpacks" folders (relative to the working directory, the data folder). It applies the saved
// choices and keeps the log colours of the applied widget theme. GUI thread only.
class ThemeRegistry {
public:
    // One built-in icon theme per id, in this order, each from the embedded icon folder of its id.
    static const QStringList builtinIconThemeIds;

    // Puts ":/icons" and the user's "iconthemes" folder in front of Qt's icon search paths,
    // notes the application's style and palette as the system's, and loads everything.
    ThemeRegistry();
    ~ThemeRegistry();
    ThemeRegistry(const ThemeRegistry &) = delete;
    ThemeRegistry &operator=(const ThemeRegistry &) = delete;

    // Adds the built-in icon themes, then every folder of "iconthemes" that holds a usable theme.
    void loadIconThemes();
    // Adds the built-in widget themes, one per Qt style of the platform, then the themes of the
    // "themes" folder.
    void loadWidgetThemes();
    // Adds the built-in cat packs, then the images and folders of the "catpacks" folder.
    void loadCatPacks();
    // Drops every theme and pack and loads them all again, so folders edited meanwhile show up.
    // What is applied stays applied.
    void reloadAll();

    // Each adds under the object's id and returns the id; an id that is present already keeps
    // its object, and the new one is dropped with a warning.
    QString addWidgetTheme(std::unique_ptr<ITheme> theme);
    QString addIconTheme(const IconTheme &theme);
    QString addCatPack(std::unique_ptr<CatPack> pack);

    bool hasWidgetTheme(const QString &id) const;
    bool hasIconTheme(const QString &id) const;
    // Null for an id the registry does not have.
    ITheme *widgetTheme(const QString &id) const;
    // In id order (upper case first); valid until the next reloadAll.
    QList<ITheme *> widgetThemes() const;
    QList<const IconTheme *> iconThemes() const;
    QList<CatPack *> catPacks() const;

    // Applies the widget theme of the id and takes its log colours; an unknown id is logged and
    // changes nothing. initial is true only for the first theme applied at start-up.
    void applyWidgetTheme(const QString &id, bool initial);
    // The icon theme to use for the chosen one under a palette: a built-in set drawn in one
    // colour gives way to its counterpart in the other colour where it would not stand out from
    // the window (white icons under a bright theme); any other id is kept.
    static QString legibleIconTheme(const QString &id, const QPalette &palette);
    // Applies the widget theme of "ApplicationTheme" (the system's when that is empty), then
    // the icon theme of "IconTheme", made legible on the applied palette.
    void applySavedThemes(bool initial);
    // Today's image of the pack; an empty id means the pack of "BackgroundCat". An unknown id
    // is logged and gives the first pack's image.
    QString catPackImage(const QString &id = {}) const;
    // The log colours of the last applied widget theme; empty until one is applied.
    ThemeLogColors logColors() const { return m_currentLogColors; }

    QDir iconThemeFolder() const { return m_iconThemeFolder; }
    QDir themeFolder() const { return m_themeFolder; }
    QDir catPackFolder() const { return m_catPackFolder; }

private:
    void loadCustomWidgetThemes(const ITheme *baseTheme);
    void addCatPacksFrom(const QDir &folder, const QStringList &imageFilters);
    // The id of the widget theme that is the Qt style of this name, whose key may differ from
    // the style's object name in case ("Fusion" and "fusion" on Linux).
    QString themeIdForStyle(const QString &styleName) const;

    std::map<QString, std::unique_ptr<ITheme>> m_widgetThemes;
    std::map<QString, IconTheme> m_iconThemes;
    std::map<QString, std::unique_ptr<CatPack>> m_catPacks;
    QDir m_iconThemeFolder{QStringLiteral("iconthemes")};
    QDir m_themeFolder{QStringLiteral("themes")};
    QDir m_catPackFolder{QStringLiteral("catpacks")};
    QPalette m_defaultPalette;
    QString m_defaultThemeName;
    ThemeLogColors m_currentLogColors;
};
