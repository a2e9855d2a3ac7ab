#pragma once

#include "ui/themes/ITheme.h"

#include <initializer_list>
#include <utility>

// A built-in theme drawn by Qt's Fusion style, which every platform has.
class FusionTheme : public ITheme {
public:
    QString widgetStyle() const override { return QStringLiteral("Fusion"); }

protected:
    using RoleColor = std::pair<QPalette::ColorRole, QColor>;
    // A default palette with each listed role set in every colour group, then faded by the
    // theme's own fade amount and colour.
    QPalette fadedPalette(std::initializer_list<RoleColor> roles) const;
};
