#include "ui/WindowSettings.h"

#include "core/AppServices.h"
#include "core/settings/SettingsObject.h"

namespace {

SettingsObject *windowSettingsStore()
{
    AppServices *services = AppServices::instance();
    return services ? services->globalSettings() : nullptr;
}

} // namespace

namespace WindowSettings {

QByteArray readBytes(const QString &key)
{
    const SettingsObject *settings = windowSettingsStore();
    return settings ? QByteArray::fromBase64(settings->value(key).toString().toUtf8()) : QByteArray();
}

void writeBytes(const QString &key, const QByteArray &bytes)
{
    if (SettingsObject *settings = windowSettingsStore())
        settings->setValue(key, QString::fromUtf8(bytes.toBase64()));
}

} // namespace WindowSettings
