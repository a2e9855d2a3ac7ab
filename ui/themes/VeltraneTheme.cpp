#include "ui/themes/VeltraneTheme.h"

#include <QFile>
#include <QObject>

QString VeltraneTheme::id() const
{
    return QStringLiteral("veltrane");
}

QString VeltraneTheme::name() const
{
    return QObject::tr("Veltrane");
}

QString VeltraneTheme::tooltip() const
{
    return QObject::tr("Veltrane Client dark dashboard theme");
}

bool VeltraneTheme::hasStyleSheet() const
{
    return true;
}

// The sheet is compiled in with the theme (ui/CMakeLists.txt), not kept in a bundle.
QString VeltraneTheme::styleSheet() const
{
    QFile file(QStringLiteral(":/themes/veltrane.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QPalette VeltraneTheme::palette() const
{
    return fadedPalette({
        {QPalette::Window, QColor(8, 10, 13)},
        {QPalette::WindowText, QColor(244, 246, 249)},
        {QPalette::Base, QColor(8, 10, 13)},
        {QPalette::AlternateBase, QColor(17, 20, 25)},
        {QPalette::ToolTipBase, QColor(19, 22, 27)},
        {QPalette::ToolTipText, QColor(255, 255, 255)},
        {QPalette::Text, QColor(238, 241, 245)},
        {QPalette::Button, QColor(19, 22, 27)},
        {QPalette::ButtonText, QColor(244, 246, 249)},
        {QPalette::BrightText, QColor(255, 118, 52)},
        {QPalette::Link, QColor(255, 127, 67)},
        {QPalette::Highlight, QColor(255, 111, 43)},
        {QPalette::HighlightedText, QColor(255, 255, 255)},
        {QPalette::PlaceholderText, QColor(120, 125, 135)},
        // The shades of sunken and raised lines and panels: the default ones are white and
        // light grey, which drew dividers as white lines on the dark page.
        {QPalette::Light, QColor(43, 48, 56)},
        {QPalette::Midlight, QColor(32, 36, 42)},
        {QPalette::Mid, QColor(21, 24, 29)},
        {QPalette::Dark, QColor(4, 5, 7)},
        {QPalette::Shadow, QColor(0, 0, 0)},
    });
}

QColor VeltraneTheme::fadeColor() const
{
    return {8, 10, 13};
}

double VeltraneTheme::fadeAmount() const
{
    return 0.24;
}
