#pragma once

#include "ui/themes/ThemeLogColors.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

// A widget theme: the Qt style that draws the controls, the palette that colours them, the
// application style sheet laid over them and the colours of log lines. The theme registry owns
// every theme for the whole run.
class ITheme {
public:
    virtual ~ITheme() = default;

    // Installs the theme's style (inside the hint-fixing proxy), palette, style sheet and the
    // "theme" search path. initial is true only for the first theme applied at start-up.
    virtual void apply(bool initial) const;
    virtual QString id() const = 0;
    virtual QString name() const = 0;
    virtual QString tooltip() const = 0;
    virtual bool hasStyleSheet() const = 0;
    virtual QString styleSheet() const = 0;
    // The QStyleFactory key of the style that draws the controls.
    virtual QString widgetStyle() const = 0;
    virtual QPalette palette() const = 0;
    // Disabled colours are blended this far towards this colour.
    virtual QColor fadeColor() const = 0;
    virtual double fadeAmount() const = 0;
    virtual ThemeLogColors logColors() const { return standardLogColors(palette()); }
    // Folders a style sheet reaches through file names with the prefix "theme:".
    virtual QStringList resourceSearchPaths() const { return {}; }

    // The palette with its Disabled group recomputed: each colour role of the Active group
    // blended by amount towards color. The Active and Inactive groups stay.
    static QPalette fadeDisabled(QPalette palette, double amount, const QColor &color);
    // Log colours that read well on the palette's base: on a light-on-dark palette the warning
    // and error colours are tinted towards the text colour.
    static ThemeLogColors standardLogColors(const QPalette &palette);
};
