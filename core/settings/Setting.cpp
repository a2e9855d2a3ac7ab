/*
 * Reads go through the storage pointer, while set and reset only emit signals, so a new value
 * shows up in currentValue() only once the storage has taken it.
 */
#include "core/settings/Setting.h"

#include "core/settings/SettingsObject.h"

Setting::Setting(const QStringList &ids, const QVariant &defaultValue)
    : m_ids(ids), m_defaultValue(defaultValue)
{
}

QString Setting::id() const
{
    return m_ids.value(0);
}

QStringList Setting::iniKeys() const
{
    return m_ids;
}

QVariant Setting::currentValue() const
{
    if (!m_storage)
        return defaultValue();
    const QVariant stored = m_storage->storedValue(*this);
    // Invalid means nothing stored. The virtual call lets a subclass supply a live value as the
    // default.
    return stored.isValid() ? stored : defaultValue();
}

QVariant Setting::defaultValue() const
{
    return m_defaultValue;
}

void Setting::set(const QVariant &value)
{
    // An equal value, the default included, is not stored: the file keeps only real choices.
    if (value == currentValue())
        return;
    emit SettingChanged(*this, value);
}

void Setting::reset()
{
    emit settingReset(*this);
}
