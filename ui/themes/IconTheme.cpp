#include "ui/themes/IconTheme.h"

#include <QFileInfo>
#include <QSettings>

Expected<void> IconTheme::load()
{
    const QString file = path + QStringLiteral("/index.theme");
    if (!QFileInfo::exists(file))
        return Unexpected(QStringLiteral("%1 does not exist").arg(file));

    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Icon Theme"));
    // "Name=" names the theme with an empty text; only a missing key leaves it unnamed.
    const bool named = settings.contains(QStringLiteral("Name"));
    name = settings.value(QStringLiteral("Name")).toString();
    settings.endGroup();
    if (!named)
        return Unexpected(QStringLiteral("%1 has no \"Name\" in its \"Icon Theme\" group").arg(file));
    return {};
}
