/*
 * Reads follow the gate, while writes and resets reach the other setting in both cases, after the
 * own value's signal if the gate is on.
 */
#include "core/settings/PassthroughSetting.h"

#include <utility>

PassthroughSetting::PassthroughSetting(std::shared_ptr<Setting> other, std::shared_ptr<Setting> gate)
    : Setting(other->iniKeys(), QVariant()), m_other(std::move(other)), m_gate(std::move(gate))
{
}

QVariant PassthroughSetting::currentValue() const
{
    if (isOverriding())
        return Setting::currentValue();
    return m_other->currentValue();
}

QVariant PassthroughSetting::defaultValue() const
{
    if (isOverriding())
        return m_other->currentValue();
    return m_other->defaultValue();
}

void PassthroughSetting::set(const QVariant &value)
{
    // The base drops a value equal to the current one, but the other setting still receives it
    // below; SettingsObject::reload() relies on that.
    if (isOverriding())
        Setting::set(value);
    m_other->set(value);
}

void PassthroughSetting::reset()
{
    if (isOverriding())
        emit settingReset(*this);
    m_other->reset();
}

bool PassthroughSetting::isOverriding() const
{
    return m_gate && m_gate->currentValue().toBool();
}
