#include "ui/themes/ThemeRegistry.h"

#include "core/AppServices.h"

#include <QIcon>

const QStringList ThemeRegistry::builtinIconThemeIds = {
    QStringLiteral("kv_colored"),   QStringLiteral("kv_light"),    QStringLiteral("kv_dark"),
    QStringLiteral("kv_blue"),      QStringLiteral("breeze_light"), QStringLiteral("breeze_dark"),
    QStringLiteral("flat"),         QStringLiteral("flat_white"),  QStringLiteral("zephlor"),
};

void ThemeRegistry::applySavedThemes(bool initial)
{
    Q_UNUSED(initial)
    // The built-in icon themes are resource folders below ":/icons", one of Qt's theme paths.
    const QString iconTheme = AppServices::stringSetting(QStringLiteral("IconTheme"));
    if (!iconTheme.isEmpty())
        QIcon::setThemeName(iconTheme);
}
