#pragma once

#include "core/tasks/Task.h"
#include "meta/BaseEntity.h"

#include <QPointer>

class MinecraftInstance;

// Before a launch: moves the game to its newest version when the instance asks for that (online
// only), re-reads the component list and waits for its resolution, so the launch works with
// the components as they are on disk and with all their metadata. Fails when a component in
// use has a problem of severity Error, naming each such component and its errors.
class MinecraftLoadAndCheck : public Task {
    Q_OBJECT

public:
    MinecraftLoadAndCheck(MinecraftInstance *instance, Meta::NetworkMode mode);

    // The task waited for decides; true while none is waited for.
    bool isAbortable() const override;

public slots:
    bool abort() override;

protected:
    void executeTask() override;

private:
    void afterVersionBump(bool changed);
    void reload();
    void waitFor(const Task::Ptr &task);
    void succeedUnlessBroken();

    QPointer<MinecraftInstance> m_instance;
    Meta::NetworkMode m_mode;
    Task::Ptr m_task;
};
