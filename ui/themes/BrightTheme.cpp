#include "ui/themes/BrightTheme.h"

#include <QObject>

QString BrightTheme::id() const
{
    return QStringLiteral("bright");
}

QString BrightTheme::name() const
{
    return QObject::tr("Bright");
}

QString BrightTheme::tooltip() const
{
    return {};
}

bool BrightTheme::hasStyleSheet() const
{
    return false;
}

QString BrightTheme::styleSheet() const
{
    return {};
}

QPalette BrightTheme::palette() const
{
    return fadedPalette({
        {QPalette::Window, QColor(255, 255, 255)},
        {QPalette::WindowText, QColor(17, 17, 17)},
        {QPalette::Base, QColor(250, 250, 250)},
        {QPalette::AlternateBase, QColor(240, 240, 240)},
        {QPalette::ToolTipBase, QColor(17, 17, 17)},
        {QPalette::ToolTipText, QColor(255, 255, 255)},
        {QPalette::Text, Qt::black},
        {QPalette::Button, QColor(249, 249, 249)},
        {QPalette::ButtonText, Qt::black},
        {QPalette::BrightText, Qt::red},
        {QPalette::Link, QColor(37, 137, 164)},
        {QPalette::Highlight, QColor(137, 207, 84)},
        {QPalette::HighlightedText, Qt::black},
    });
}

QColor BrightTheme::fadeColor() const
{
    return {255, 255, 255};
}

double BrightTheme::fadeAmount() const
{
    return 0.5;
}
