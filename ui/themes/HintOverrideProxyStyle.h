#pragma once

#include <QProxyStyle>

// Wraps the style of every theme and fixes the few style hints the program relies on, so that
// item views, combo boxes and sliders behave the same under every theme.
class HintOverrideProxyStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Takes ownership of style, as QProxyStyle does; a null style means the platform's default.
    // The proxy reports the wrapped style's name, so code asking for the style's name sees the
    // theme's.
    explicit HintOverrideProxyStyle(QStyle *style);

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
