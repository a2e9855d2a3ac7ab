/*
 * Creates the profiler that needs no installed program, so both checks succeed and leave *error
 * untouched.
 */
#include "java/tools/GenericProfilerFactory.h"

#include "java/tools/GenericProfiler.h"

QString GenericProfilerFactory::name() const
{
    return QStringLiteral("Generic");
}

void GenericProfilerFactory::registerSettings(SettingsObject &settings)
{
    Q_UNUSED(settings)
}

BaseExternalTool *GenericProfilerFactory::createTool(QObject *instance, QObject *parent)
{
    // The settings pointer is still null here, since registerSettings does not store it;
    // GenericProfiler reads no settings.
    return new GenericProfiler(instance, m_globalSettings, parent);
}

bool GenericProfilerFactory::checkPath(const QString &path, QString *error)
{
    Q_UNUSED(path)
    Q_UNUSED(error)
    return true;
}

bool GenericProfilerFactory::check(QString *error)
{
    Q_UNUSED(error)
    return true;
}
