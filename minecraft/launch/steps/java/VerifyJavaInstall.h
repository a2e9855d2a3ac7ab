#pragma once

#include "minecraft/launch/LaunchStep.h"

#include <functional>
#include <memory>

class LaunchProfile;

// Refuses a Java whose major version the game does not list as compatible, unless the instance
// says to ignore that; warns about a 32-bit Java asked for more heap than it can address.
class VerifyJavaInstall : public LaunchStep {
    Q_OBJECT

public:
    // Asked when the step runs, after the component check has settled the components.
    using ProfileSource = std::function<std::shared_ptr<LaunchProfile>()>;

    VerifyJavaInstall(LaunchTask *parent, ProfileSource profile);

protected:
    void executeTask() override;

private:
    ProfileSource m_profileSource;
};
