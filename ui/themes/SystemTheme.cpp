#include "ui/themes/SystemTheme.h"

const QStringList SystemTheme::nativeStyleIds = {
    QStringLiteral("windows11"), QStringLiteral("windowsvista"), QStringLiteral("macos"),
    QStringLiteral("system"),    QStringLiteral("windows"),
};
