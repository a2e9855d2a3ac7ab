#include "minecraft/launch/LaunchControllerInterface.h"

#include "minecraft/launch/UnavailableLaunchController.h"

namespace {

LaunchControllerInterface::Factory &installedFactory()
{
    static LaunchControllerInterface::Factory factory;
    return factory;
}

} // namespace

LaunchControllerInterface::LaunchControllerInterface(LaunchRequest request) : m_request(std::move(request)) {}

void LaunchControllerInterface::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

bool LaunchControllerInterface::hasFactory()
{
    return bool(installedFactory());
}

LaunchControllerInterface::Ptr LaunchControllerInterface::create(const LaunchRequest &request)
{
    if (const Factory &factory = installedFactory()) {
        if (Ptr controller = factory(request))
            return controller;
    }
    return Ptr(new UnavailableLaunchController(request));
}
