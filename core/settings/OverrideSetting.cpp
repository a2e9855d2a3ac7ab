/*
 * Picks between an own stored value and the global one by asking the gate on each read, so
 * flipping the gate moves no data.
 */
#include "core/settings/OverrideSetting.h"

#include <utility>

OverrideSetting::OverrideSetting(std::shared_ptr<Setting> other, std::shared_ptr<Setting> gate)
    : Setting(other->iniKeys(), QVariant()), m_other(std::move(other)), m_gate(std::move(gate))
{
}

QVariant OverrideSetting::currentValue() const
{
    // With nothing stored, the base falls back to the virtual defaultValue(), so the global value
    // still shows.
    if (isOverriding())
        return Setting::currentValue();
    return m_other->currentValue();
}

QVariant OverrideSetting::defaultValue() const
{
    return m_other->currentValue();
}

bool OverrideSetting::isOverriding() const
{
    return m_gate->currentValue().toBool();
}
