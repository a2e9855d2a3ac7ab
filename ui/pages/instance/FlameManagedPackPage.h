#pragma once

#include "ui/pages/instance/ManagedPackPage.h"

// The page of a pack installed from CurseForge.
class FlameManagedPackPage : public ManagedPackPage {
public:
    explicit FlameManagedPackPage(BaseInstance *instance)
        : ManagedPackPage(instance, QStringLiteral("curseforge-managed-pack"), true)
    {
    }
};
