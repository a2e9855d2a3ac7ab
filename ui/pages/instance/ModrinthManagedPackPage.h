#pragma once

#include "ui/pages/instance/ManagedPackPage.h"

// The page of a pack installed from Modrinth.
class ModrinthManagedPackPage : public ManagedPackPage {
public:
    explicit ModrinthManagedPackPage(BaseInstance *instance)
        : ManagedPackPage(instance, QStringLiteral("modrinth-managed-pack"), true)
    {
    }
};
