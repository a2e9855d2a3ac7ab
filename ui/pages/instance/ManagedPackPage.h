#pragma once

#include "ui/pages/instance/StandInPage.h"

class BaseInstance;
class InstanceWindow;

// The page of the modpack an instance was installed from; its body comes later. Every instance
// window has one under the id "managed_pack", listed only for managed instances.
class ManagedPackPage : public StandInPage {
public:
    // The page for the instance's pack type: Modrinth, CurseForge while a mod-platform API key
    // is set, or else the generic page that is never listed.
    static ManagedPackPage *create(BaseInstance *instance);

    QString displayName() const override;

    // The window holding the page, which the page closes after it updated the instance.
    void setInstanceWindow(InstanceWindow *window) { m_instanceWindow = window; }
    InstanceWindow *instanceWindow() const { return m_instanceWindow; }

protected:
    ManagedPackPage(BaseInstance *instance, const QString &helpPageId, bool listedWhenManaged);

private:
    QString m_packType;
    InstanceWindow *m_instanceWindow = nullptr; // not owned; holds the page
};
