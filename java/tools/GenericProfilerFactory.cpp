#include "java/tools/GenericProfilerFactory.h"

QString GenericProfilerFactory::name() const
{
    return QStringLiteral("Generic");
}

void GenericProfilerFactory::registerSettings(SettingsObject &settings)
{
    Q_UNUSED(settings)
}
