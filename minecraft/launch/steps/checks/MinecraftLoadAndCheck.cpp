#include "minecraft/launch/steps/checks/MinecraftLoadAndCheck.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/ComponentUpdateTask.h"
#include "minecraft/profile/PackProfile.h"

MinecraftLoadAndCheck::MinecraftLoadAndCheck(MinecraftInstance *instance, Meta::NetworkMode mode)
    : m_instance(instance), m_mode(mode)
{
}

bool MinecraftLoadAndCheck::isAbortable() const
{
    return m_task ? m_task->isAbortable() : true;
}

bool MinecraftLoadAndCheck::abort()
{
    if (m_task && m_task->isAbortable())
        return m_task->abort();
    return Task::abort();
}

void MinecraftLoadAndCheck::executeTask()
{
    m_task.reset();
    if (!m_instance) {
        emitFailed(tr("The instance is gone."));
        return;
    }
    SettingsObject *settings = m_instance->settingsObject();
    if (m_mode != Meta::NetworkMode::Online || !settings->value(QStringLiteral("UseLatestMinecraftVersion")).toBool()) {
        reload();
        return;
    }

    const bool releasesOnly = settings->value(QStringLiteral("UseLatestMinecraftVersionType")).toString() ==
                              QLatin1String("release");
    const Task::Ptr load = m_instance->packProfile()->bumpMinecraftVersion(
        releasesOnly, this, [this](const Expected<bool> &changed) {
            if (!isRunning())
                return;
            m_task.reset();
            // Without the newest version the launch goes on with the one the instance has.
            afterVersionBump(changed.has_value() && *changed);
        });
    if (load) {
        m_task = load;
        mirrorTask(load.get());
    }
}

void MinecraftLoadAndCheck::afterVersionBump(bool changed)
{
    // A new game version may want another Java: let the automatic choice make it again.
    if (changed && m_instance)
        m_instance->releaseJavaForAutomaticChoice();
    reload();
}

void MinecraftLoadAndCheck::reload()
{
    if (!m_instance) {
        emitFailed(tr("The instance is gone."));
        return;
    }
    PackProfile *profile = m_instance->packProfile();
    const Expected<void> loaded = profile->reloadComponents(m_mode);
    if (!loaded) {
        emitFailed(loaded.error());
        return;
    }
    const Task::Ptr update = profile->currentUpdateTask();
    if (!update) {
        emitSucceeded();
        return;
    }
    waitFor(update);
}

void MinecraftLoadAndCheck::waitFor(const Task::Ptr &task)
{
    m_task = task;
    connect(task.get(), &Task::succeeded, this, [this] {
        if (isRunning())
            emitSucceeded();
    });
    connect(task.get(), &Task::failed, this, [this](const QString &reason) {
        if (isRunning())
            emitFailed(reason);
    });
    connect(task.get(), &Task::aborted, this, [this] {
        if (isRunning())
            emitAborted();
    });
    mirrorTask(task.get());
    // The resolution may have ended before it was handed over.
    if (task->isFinished()) {
        if (task->wasSuccessful())
            emitSucceeded();
        else
            emitFailed(task->failReason());
    }
}
