#include "java/tools/JProfilerFactory.h"

#include "core/settings/SettingsObject.h"

QString JProfilerFactory::name() const
{
    return QStringLiteral("JProfiler");
}

void JProfilerFactory::registerSettings(SettingsObject &settings)
{
    settings.registerSettingKey(QStringLiteral("JProfilerPath"));
    settings.registerSettingKey(QStringLiteral("JProfilerPort"), 42042);
    m_globalSettings = &settings;
}
