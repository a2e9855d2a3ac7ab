#pragma once

#include "ui/themes/FusionTheme.h"

// The product's own dark dashboard theme, the default one. Its style sheet also styles the
// dashboard shell by object name and by the "running" and "muted" properties.
class VeltraneTheme : public FusionTheme {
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
