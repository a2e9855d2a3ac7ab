#include "ui/themes/ITheme.h"

#include "ui/themes/ColorUtils.h"
#include "ui/themes/HintOverrideProxyStyle.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QStyleFactory>
#include <QWidget>

#include <array>

namespace {

// Qt takes a removed application sheet off one widget after another, and putting one widget's
// font back lays out its neighbours, whose sizes are then asked of the sheet's style again: that
// marks those already done as styled by a sheet once more. A widget so marked takes no palette or
// font from its parent any more, so it kept the old theme's colours after a live switch (a dark
// box, pale text on a bright page) until its page was made again. Where no sheet styles a
// widget, the mark goes and the widget takes its palette and font anew.
void themeReleaseStaleSheetMarks()
{
    if (!qApp->styleSheet().isEmpty())
        return;
    QList<QWidget *> released;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->testAttribute(Qt::WA_StyleSheet) && !widget->style()->inherits("QStyleSheetStyle")) {
            widget->setAttribute(Qt::WA_StyleSheet, false);
            released << widget;
        }
    }
    // Once all marks are gone: a widget resolved here passes its palette on to children that
    // were marked too.
    for (QWidget *widget : std::as_const(released)) {
        QEvent palette(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(widget, &palette);
        QEvent font(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(widget, &font);
    }
}

} // namespace

void ITheme::apply(bool initial) const
{
    Q_UNUSED(initial)
    // The style must not be set up against the previous theme's sheet.
    qApp->setStyleSheet(QString());
    QApplication::setStyle(new HintOverrideProxyStyle(QStyleFactory::create(widgetStyle())));
    QApplication::setPalette(palette());
    qApp->setStyleSheet(styleSheet());
    themeReleaseStaleSheetMarks();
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
