/*
 * Compares each control's value with the one noted at loading before writing it to the settings.
 */
#include "ui/pages/global/SettingsEdits.h"

#include "core/settings/SettingsObject.h"

SettingsEdits::SettingsEdits(SettingsObject *settings) : m_settings(settings) {}

QVariant SettingsEdits::value(const QString &key) const
{
    return m_settings ? m_settings->value(key) : QVariant();
}

void SettingsEdits::loaded(const QString &key, const QVariant &shown)
{
    m_shown.insert(key, shown);
}

bool SettingsEdits::changed(const QString &key, const QVariant &value) const
{
    const auto it = m_shown.constFind(key);
    // A key that was never loaded counts as changed.
    return it == m_shown.cend() || *it != value;
}

bool SettingsEdits::apply(const QString &key, const QVariant &value)
{
    if (!m_settings || !changed(key, value))
        return false;
    m_settings->setValue(key, value);
    // The written value becomes the new baseline, so repeating apply writes nothing.
    m_shown.insert(key, value);
    return true;
}
