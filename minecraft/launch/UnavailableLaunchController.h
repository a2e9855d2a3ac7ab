#pragma once

#include "minecraft/launch/LaunchControllerInterface.h"

// The controller used while no launch controller is installed: it fails at once, saying that
// launching is not available, so callers see a launch end as they would any failed one.
class UnavailableLaunchController : public LaunchControllerInterface {
    Q_OBJECT

public:
    using LaunchControllerInterface::LaunchControllerInterface;

    void setParentWidget(QWidget *) override {}

protected:
    void executeTask() override;
};
