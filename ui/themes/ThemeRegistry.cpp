#include "ui/themes/ThemeRegistry.h"

const QStringList ThemeRegistry::builtinIconThemeIds = {
    QStringLiteral("kv_colored"),   QStringLiteral("kv_light"),    QStringLiteral("kv_dark"),
    QStringLiteral("kv_blue"),      QStringLiteral("breeze_light"), QStringLiteral("breeze_dark"),
    QStringLiteral("flat"),         QStringLiteral("flat_white"),  QStringLiteral("zephlor"),
};
