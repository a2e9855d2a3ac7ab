#pragma once

#include "ui/themes/ITheme.h"

#include <QStringList>

// A widget theme that wraps one Qt style of the platform, or, as the theme "system", the style
// the application started with.
class SystemTheme : public ITheme {
public:
    // Ids of the styles that follow the platform's own look: a theme with such an id keeps the
    // palette the application started with. Compared case-sensitively.
    static const QStringList nativeStyleIds;

    // isDefault makes the theme "system"; otherwise its id is the style name. A native theme
    // takes defaultPalette, any other the standard palette of its style (defaultPalette when Qt
    // has no style of that name).
    SystemTheme(const QString &styleName, const QPalette &defaultPalette, bool isDefault);

    // The first application of a native theme at start-up installs the style only: the palette
    // and style sheet stay as the platform set them.
    void apply(bool initial) const override;
    QString id() const override { return m_themeId; }
    QString name() const override;
    QString tooltip() const override;
    bool hasStyleSheet() const override { return false; }
    QString styleSheet() const override { return {}; }
    QString widgetStyle() const override { return m_styleName; }
    QPalette palette() const override { return m_palette; }
    QColor fadeColor() const override { return {128, 128, 128}; }
    double fadeAmount() const override { return 0.5; }

private:
    bool isNative() const { return nativeStyleIds.contains(m_themeId); }

    QPalette m_palette;
    QString m_styleName;
    QString m_themeId;
};
