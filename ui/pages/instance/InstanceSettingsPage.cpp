/*
 * Ties an instance's settings form to the signals of the global settings dialog and bundles the
 * form's writes into one save.
 */
#include "ui/pages/instance/InstanceSettingsPage.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/instances/BaseInstance.h"
#include "ui/pages/global/GlobalSettingsSignals.h"

InstanceSettingsPage::InstanceSettingsPage(BaseInstance *instance)
    : MinecraftSettingsWidget(instance), m_pageInstance(instance)
{
    GlobalSettingsSignals &global = GlobalSettingsSignals::instance();
    connect(&global, &GlobalSettingsSignals::aboutToOpen, this, [this] { apply(); });
    connect(&global, &GlobalSettingsSignals::applied, this, &InstanceSettingsPage::loadSettings);
}

bool InstanceSettingsPage::apply()
{
    // With the instance gone there is nothing to store, and true keeps the page from refusing.
    if (!m_pageInstance)
        return true;
    // Many keys change at once: the file is written once, when saving resumes.
    SettingsObject *settings = m_pageInstance->settingsObject();
    // Suspend and resume must stay paired: a return between them would leave saving switched off.
    settings->suspendSave();
    saveSettings();
    settings->resumeSave();
    return true;
}
