#pragma once

#include "ui/pages/instance/managed/ManagedPackPage.h"

// Stands for any other pack type, so the id is always there; never listed.
class GenericManagedPackPage : public ManagedPackPage {
    Q_OBJECT

public:
    explicit GenericManagedPackPage(BaseInstance *instance) : ManagedPackPage(instance, QString(), false) {}
};
