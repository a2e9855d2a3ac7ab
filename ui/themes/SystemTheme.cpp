/*
 * Presents a Qt style as a theme, with its texts looked up by id. The constructor settles the
 * palette once, and apply() repeats the same native test to decide whether start-up may leave
 * palette and sheet alone.
 */
#include "ui/themes/SystemTheme.h"

#include "ui/themes/HintOverrideProxyStyle.h"

#include <QApplication>
#include <QObject>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

const QStringList SystemTheme::nativeStyleIds = {
    QStringLiteral("windows11"), QStringLiteral("windowsvista"), QStringLiteral("macos"),
    QStringLiteral("system"),    QStringLiteral("windows"),
};

SystemTheme::SystemTheme(const QString &styleName, const QPalette &defaultPalette, bool isDefault)
    : m_palette(defaultPalette), m_styleName(styleName),
      m_themeId(isDefault ? QStringLiteral("system") : styleName)
{
    // Tests the id, not the style name: the default theme is "system" and so keeps the given
    // palette even when its style is "fusion".
    if (isNative())
        return;
    // This style exists only to be asked for its palette and is destroyed here; applying the theme
    // creates another.
    if (const std::unique_ptr<QStyle> style(QStyleFactory::create(styleName)); style)
        m_palette = style->standardPalette();
}

void SystemTheme::apply(bool initial) const
{
    // A later switch back takes the full path, since the previous theme's palette and sheet must
    // be replaced.
    if (initial && isNative()) {
        QApplication::setStyle(new HintOverrideProxyStyle(QStyleFactory::create(widgetStyle())));
        return;
    }
    ITheme::apply(initial);
}

// Matching ignores case, but an id without a text of its own is returned as spelled.
QString SystemTheme::name() const
{
    const QString id = m_themeId.toLower();
    if (id == QLatin1String("windowsvista"))
        return QObject::tr("Windows Vista");
    if (id == QLatin1String("windows"))
        return QObject::tr("Windows 9x");
    if (id == QLatin1String("windows11"))
        return QObject::tr("Windows 11");
    if (id == QLatin1String("system"))
        return QObject::tr("System");
    return m_themeId;
}

QString SystemTheme::tooltip() const
{
    const QString id = m_themeId.toLower();
    if (id == QLatin1String("windowsvista"))
        return QObject::tr("Widget style trying to look like your win32 theme");
    if (id == QLatin1String("windows"))
        return QObject::tr("Windows 9x inspired widget style");
    if (id == QLatin1String("windows11"))
        return QObject::tr("WinUI 3 inspired Qt widget style");
    if (id == QLatin1String("fusion"))
        return QObject::tr("The default Qt widget style");
    if (id == QLatin1String("system"))
        return QObject::tr("Your current system theme");
    return {};
}
