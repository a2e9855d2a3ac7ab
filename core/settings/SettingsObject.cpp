/*
 * Creates settings, wires their signals to the storage slots and looks them up by id. Each
 * register method checks the id first, then builds the setting and passes it to adopt(), which
 * gives it its storage and adds it to the map. From then on a write runs from setValue() through
 * the setting's own set() and back by signal into changeSetting().
 */
#include "core/settings/SettingsObject.h"

#include "core/settings/OverrideSetting.h"
#include "core/settings/PassthroughSetting.h"
#include "core/settings/Setting.h"

#include <QDebug>

SettingsObject::SettingsObject(QObject *parent) : QObject(parent) {}

SettingsObject::~SettingsObject() = default;

std::shared_ptr<Setting> SettingsObject::registerSettingKeys(const QStringList &ids,
                                                             const QVariant &defaultValue)
{
    // The empty check must come first, since first() needs a non-empty list.
    if (ids.isEmpty() || !isFreeId(ids.first()))
        return nullptr;
    auto setting = std::make_shared<Setting>(ids, defaultValue);
    adopt(setting);
    return setting;
}

std::shared_ptr<Setting> SettingsObject::registerSettingKey(const QString &id, const QVariant &defaultValue)
{
    return registerSettingKeys(QStringList{id}, defaultValue);
}

std::shared_ptr<OverrideSetting> SettingsObject::registerOverrideOf(const std::shared_ptr<Setting> &other,
                                                                    const std::shared_ptr<Setting> &gate)
{
    // The gate is required here because OverrideSetting dereferences it unchecked. As the new
    // setting takes over the id of other, an other registered in this same object is refused as a
    // duplicate.
    if (!other || !gate || !isFreeId(other->id()))
        return nullptr;
    auto setting = std::make_shared<OverrideSetting>(other, gate);
    adopt(setting);
    return setting;
}

std::shared_ptr<PassthroughSetting>
SettingsObject::registerPassthroughOf(const std::shared_ptr<Setting> &other,
                                      const std::shared_ptr<Setting> &gate)
{
    if (!other || !isFreeId(other->id()))
        return nullptr;
    auto setting = std::make_shared<PassthroughSetting>(other, gate);
    adopt(setting);
    return setting;
}

std::shared_ptr<Setting> SettingsObject::findSetting(const QString &id) const
{
    return m_settings.value(id);
}

std::shared_ptr<Setting> SettingsObject::findOrRegister(const QString &id, const QVariant &defaultValue)
{
    // A setting that already exists keeps its own default; the one passed in is then ignored.
    if (auto setting = findSetting(id))
        return setting;
    return registerSettingKey(id, defaultValue);
}

QVariant SettingsObject::value(const QString &id) const
{
    const auto setting = findSetting(id);
    return setting ? setting->currentValue() : QVariant();
}

bool SettingsObject::setValue(const QString &id, const QVariant &value)
{
    const auto setting = findSetting(id);
    if (!setting) {
        qCritical().noquote() << QStringLiteral("Error changing setting %1. Setting doesn't exist.").arg(id);
        return false;
    }
    // True means the id was found, not that anything changed: set() ignores a value equal to the
    // current one.
    setting->set(value);
    return true;
}

void SettingsObject::resetValue(const QString &id)
{
    if (const auto setting = findSetting(id))
        setting->reset();
}

bool SettingsObject::reload()
{
    // A snapshot, as a passthrough writing through may reach listeners that register settings.
    const QList<std::shared_ptr<Setting>> settings = m_settings.values();
    // For a plain setting this is a no-op, as the value equals itself. A passthrough whose gate is
    // on, with 5 of its own over a 3 in the other setting, stores nothing new itself but sets the
    // other to 5.
    for (const auto &setting : settings)
        setting->set(setting->currentValue());
    return true;
}

bool SettingsObject::isFreeId(const QString &id) const
{
    if (!m_settings.contains(id))
        return true;
    qCritical().noquote() << QStringLiteral("Failed to register setting %1. ID already exists.").arg(id);
    return false;
}

void SettingsObject::adopt(const std::shared_ptr<Setting> &setting)
{
    // Without this pointer currentValue() would give only the default.
    setting->m_storage = this;
    // The storage slot comes first, so listeners of this object's signals see the stored value.
    connect(setting.get(), &Setting::SettingChanged, this, &SettingsObject::changeSetting);
    connect(setting.get(), &Setting::SettingChanged, this, &SettingsObject::SettingChanged);
    connect(setting.get(), &Setting::settingReset, this, &SettingsObject::resetSetting);
    connect(setting.get(), &Setting::settingReset, this, &SettingsObject::settingReset);
    // insert() would replace an entry with the same id, so callers must have passed isFreeId()
    // before.
    m_settings.insert(setting->id(), setting);
}
