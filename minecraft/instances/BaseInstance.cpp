// Placeholder until the instance model lands.
#include "minecraft/instances/BaseInstance.h"

#include "core/settings/Setting.h"

#include <QDebug>
#include <QFileInfo>

BaseInstance::BaseInstance(SettingsObject *globalSettings, std::unique_ptr<SettingsObject> settings,
                           const QString &rootDir)
    : m_rootDir(rootDir), m_settings(std::move(settings)), m_globalSettings(globalSettings)
{
    m_settings->findOrRegister(QStringLiteral("name"), QString());
    m_settings->findOrRegister(QStringLiteral("ConsoleMaxLines"), 100000);
    m_settings->findOrRegister(QStringLiteral("ConsoleOverflowStop"), true);
}

BaseInstance::~BaseInstance() = default;

QString BaseInstance::id() const
{
    return QFileInfo(m_rootDir).fileName();
}

QString BaseInstance::instanceName() const
{
    return m_settings->value(QStringLiteral("name")).toString();
}

SettingsObject *BaseInstance::settingsObject()
{
    return m_settings.get();
}

void BaseInstance::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    emit runningStatusChanged(running);
}

void BaseInstance::setCrashed(bool crashed)
{
    if (crashed == m_crashed)
        return;
    m_crashed = crashed;
    emit propertiesChanged();
}

int BaseInstance::maxConsoleLines(SettingsObject *settings)
{
    bool isInt = false;
    int lines = settings->value(QStringLiteral("ConsoleMaxLines")).toInt(&isInt);
    if (!isInt) {
        lines = settings->findSetting(QStringLiteral("ConsoleMaxLines"))->defaultValue().toInt();
        qWarning() << "ConsoleMaxLines has nonsensical value, defaulting to" << lines;
    }
    return lines;
}

bool BaseInstance::stopOnConsoleOverflow(SettingsObject *settings)
{
    return settings->value(QStringLiteral("ConsoleOverflowStop")).toBool();
}
