/*
 * Keeps a tool's instance and settings pointers; without settings a lookup gives an invalid
 * QVariant, which reads as empty text or 0.
 */
#include "java/tools/BaseExternalTool.h"

#include "core/settings/SettingsObject.h"

BaseExternalTool::BaseExternalTool(QObject *instance, SettingsObject *settings, QObject *parent)
    : QObject(parent), m_instance(instance), m_globalSettings(settings)
{
}

QVariant BaseExternalTool::setting(const QString &id) const
{
    return m_globalSettings ? m_globalSettings->value(id) : QVariant();
}
