/*
 * Declares the overrides that make a Fusion-drawn theme dark; log colours and resource paths are
 * left to ITheme's defaults.
 */
#pragma once

#include "ui/themes/FusionTheme.h"

// The built-in dark theme.
class DarkTheme : public FusionTheme {
public:
    QString id() const override;
    QString name() const override;
    QString tooltip() const override;
    bool hasStyleSheet() const override;
    QString styleSheet() const override;
    QPalette palette() const override;
    QColor fadeColor() const override;
    double fadeAmount() const override;
};
