/*
 * Supplies the fixed colours, texts and tool tip sheet of a dark theme. The palette is built by
 * FusionTheme::fadedPalette, which calls back into the fade methods here for the disabled colours.
 */
#include "ui/themes/DarkTheme.h"

#include <QObject>

QString DarkTheme::id() const
{
    return QStringLiteral("dark");
}

QString DarkTheme::name() const
{
    return QObject::tr("Dark");
}

QString DarkTheme::tooltip() const
{
    return {};
}

bool DarkTheme::hasStyleSheet() const
{
    return true;
}

// The palette's tool tip roles are both white; the sheet gives tool tips their blue.
QString DarkTheme::styleSheet() const
{
    return QStringLiteral("QToolTip { color: #ffffff; background-color: #2a82da; border: 1px solid white; }");
}

// PlaceholderText is not among the roles fadeDisabled blends, so it stays the same dark grey when
// disabled.
QPalette DarkTheme::palette() const
{
    return fadedPalette({
        {QPalette::Window, QColor(49, 49, 49)},
        {QPalette::WindowText, Qt::white},
        {QPalette::Base, QColor(34, 34, 34)},
        {QPalette::AlternateBase, QColor(42, 42, 42)},
        {QPalette::ToolTipBase, Qt::white},
        {QPalette::ToolTipText, Qt::white},
        {QPalette::Text, Qt::white},
        {QPalette::Button, QColor(48, 48, 48)},
        {QPalette::ButtonText, Qt::white},
        {QPalette::BrightText, Qt::red},
        {QPalette::Link, QColor(47, 163, 198)},
        {QPalette::Highlight, QColor(150, 219, 89)},
        {QPalette::HighlightedText, Qt::black},
        {QPalette::PlaceholderText, Qt::darkGray},
    });
}

// Same as the Window colour, so disabled items sink into the background: white text at 0.5 goes
// from 255 to about 152. Change both together.
QColor DarkTheme::fadeColor() const
{
    return {49, 49, 49};
}

double DarkTheme::fadeAmount() const
{
    return 0.5;
}
