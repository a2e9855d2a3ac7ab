/*
 * Registers the JProfiler settings, creates the tool with them and judges an installation folder
 * by what it holds. registerSettings has to run before createTool and check, because it sets the
 * settings pointer both of them use.
 */
#include "java/tools/JProfilerFactory.h"

#include "core/settings/SettingsObject.h"
#include "java/tools/JProfiler.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString jProfilerFactoryTr(const char *text)
{
    return QCoreApplication::translate("JProfilerFactory", text);
}

} // namespace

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

BaseExternalTool *JProfilerFactory::createTool(QObject *instance, QObject *parent)
{
    return new JProfiler(instance, m_globalSettings, parent);
}

bool JProfilerFactory::checkPath(const QString &path, QString *error)
{
    // Tested first because QDir takes an empty path as the current folder, which would pass the
    // existence test.
    if (path.isEmpty())
        return fail(error, jProfilerFactoryTr("Empty path"));
    const QDir folder(path);
    if (!folder.exists())
        return fail(error, jProfilerFactoryTr("Path does not exist"));
    // The program may carry ".exe" or not, whatever the platform. A folder with "bin/jprofiler"
    // but no "bin/agent.jar" is refused.
    if (!folder.exists(QStringLiteral("bin")) ||
        !(folder.exists(QStringLiteral("bin/jprofiler")) || folder.exists(QStringLiteral("bin/jprofiler.exe"))) ||
        !folder.exists(QStringLiteral("bin/agent.jar")))
        return fail(error, jProfilerFactoryTr("Invalid JProfiler install"));
    return true;
}

bool JProfilerFactory::check(QString *error)
{
    // Before registration the path stays empty, so the check fails with "Empty path" and no null
    // pointer is used.
    const QString path = m_globalSettings ? m_globalSettings->value(QStringLiteral("JProfilerPath")).toString() : QString();
    return checkPath(path, error);
}
