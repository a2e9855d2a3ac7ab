#pragma once

#include "minecraft/launch/LaunchStep.h"
#include "platform/MachineQueries.h"

// Warns when the heap the instance asks for is large for the memory this computer has free.
// Never stops the launch: free memory changes all the time and the game may still start.
class EnsureAvailableMemory : public LaunchStep {
    Q_OBJECT

public:
    explicit EnsureAvailableMemory(LaunchTask *parent, const MachineQueries &queries = MachineQueries::system());

protected:
    void executeTask() override;

private:
    const MachineQueries &m_queries;
};
