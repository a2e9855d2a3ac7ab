#include "core/files/SavePathHold.h"

#include "core/AppServices.h"
#include "core/files/SavePathRegistry.h"

SavePathHold::SavePathHold(QString prefix) : m_prefix(std::move(prefix))
{
    if (auto *services = AppServices::instance()) {
        services->savePaths().holdSavePath(m_prefix);
        m_registered = true;
    }
}

SavePathHold::~SavePathHold()
{
    // Only a prefix this hold entered is released: one made while no application ran must not
    // lower another writer's count.
    if (!m_registered)
        return;
    if (auto *services = AppServices::instance())
        services->savePaths().releaseSavePath(m_prefix);
}
