#include "ui/themes/ITheme.h"

#include "ui/themes/ColorUtils.h"
#include "ui/themes/HintOverrideProxyStyle.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

#include <array>

void ITheme::apply(bool initial) const
{
    Q_UNUSED(initial)
    // The style must not be set up against the previous theme's sheet.
    qApp->setStyleSheet(QString());
    QApplication::setStyle(new HintOverrideProxyStyle(QStyleFactory::create(widgetStyle())));
    QApplication::setPalette(palette());
    qApp->setStyleSheet(styleSheet());
    QDir::setSearchPaths(QStringLiteral("theme"), resourceSearchPaths());
}

QPalette ITheme::fadeDisabled(QPalette palette, double amount, const QColor &color)
{
    static constexpr std::array roles = {
        QPalette::Window, QPalette::WindowText, QPalette::Base,       QPalette::AlternateBase, QPalette::ToolTipBase,
        QPalette::ToolTipText, QPalette::Text,  QPalette::Button,     QPalette::ButtonText,    QPalette::BrightText,
        QPalette::Link,   QPalette::Highlight,  QPalette::HighlightedText,
    };
    // An unset fade colour blends towards opaque black.
    const QColor towards = color.isValid() ? color : QColor(Qt::black);
    for (const QPalette::ColorRole role : roles) {
        const QColor active = palette.color(QPalette::Active, role);
        palette.setColor(QPalette::Disabled, role, ColorUtils::mixed(active, towards, amount));
    }
    return palette;
}

ThemeLogColors ITheme::standardLogColors(const QPalette &palette)
{
    const QColor background = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const bool lightOnDark = ColorUtils::lumaOf(text) > ColorUtils::lumaOf(background);
    const auto adjusted = [&](const char *name) {
        const QColor target = QColor::fromString(QLatin1String(name));
        return lightOnDark ? ColorUtils::tintForContrast(text, target, 0.5) : target;
    };

    ThemeLogColors colors;
    colors.background[MessageLevel::Fatal] = Qt::black;
    colors.foreground[MessageLevel::Launcher] = adjusted("purple");
    colors.foreground[MessageLevel::Debug] = adjusted("green");
    colors.foreground[MessageLevel::Warning] = adjusted("orange");
    colors.foreground[MessageLevel::Error] = adjusted("red");
    colors.foreground[MessageLevel::Fatal] = adjusted("red");
    return colors;
}
