#pragma once

#include "minecraft/launch/LaunchStep.h"
#include "minecraft/launch/MinecraftTarget.h"
#include "platform/MachineQueries.h"

#include <memory>

struct AuthSession;

// Writes the machine (system, processor, memory, display adapters) and the instance's launch
// description at the top of the game log, where a user reporting a problem finds them.
class PrintInstanceInfo : public LaunchStep {
    Q_OBJECT

public:
    PrintInstanceInfo(LaunchTask *parent, std::shared_ptr<AuthSession> session, MinecraftTarget::Ptr target,
                      const MachineQueries &queries = MachineQueries::system());

protected:
    void executeTask() override;

private:
    QStringList machineLines() const;

    std::shared_ptr<AuthSession> m_session;
    MinecraftTarget::Ptr m_target;
    const MachineQueries &m_queries;
};
