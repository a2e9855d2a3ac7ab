/*
 * Holds the instance for the length of a launch and makes the controller for a request. The
 * constructor takes the hold; an announced end or the destructor, whichever comes first, gives it
 * back. create() asks the installed factory and otherwise falls back to
 * UnavailableLaunchController.
 */
#include "minecraft/launch/LaunchControllerInterface.h"

#include "minecraft/instances/BaseInstance.h"
#include "minecraft/launch/UnavailableLaunchController.h"

#include <utility>

namespace {

LaunchControllerInterface::Factory &installedFactory()
{
    static LaunchControllerInterface::Factory factory;
    return factory;
}

} // namespace

LaunchControllerInterface::LaunchControllerInterface(LaunchRequest request)
    : m_request(std::move(request)), m_instance(m_request.instance)
{
    if (m_instance) {
        m_instance->holdForLaunch();
        m_holdsInstance = true;
    }
}

LaunchControllerInterface::~LaunchControllerInterface()
{
    releaseInstance();
}

BaseInstance *LaunchControllerInterface::instance() const
{
    return m_instance;
}

void LaunchControllerInterface::releaseInstance()
{
    // The exchange clears the flag before the release, so a destructor that runs after an
    // announced end does not release twice. The QPointer is null if the instance was destroyed
    // meanwhile.
    if (!std::exchange(m_holdsInstance, false) || !m_instance)
        return;
    m_instance->releaseLaunchHold();
}

void LaunchControllerInterface::emitSucceeded()
{
    Task::emitSucceeded();
    releaseInstance();
}

void LaunchControllerInterface::emitFailed(const QString &reason)
{
    Task::emitFailed(reason);
    releaseInstance();
}

void LaunchControllerInterface::emitAborted()
{
    Task::emitAborted();
    releaseInstance();
}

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
    // An empty factory tests false and an installed one may return null; both cases reach the
    // fallback below.
    if (const Factory &factory = installedFactory()) {
        if (Ptr controller = factory(request))
            return controller;
    }
    return Ptr(new UnavailableLaunchController(request));
}
