#include "minecraft/launch/steps/checks/MinecraftLoadAndCheck.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/Component.h"
#include "minecraft/profile/ComponentUpdateTask.h"
#include "minecraft/profile/PackProfile.h"

namespace {

// "Name (uid): problem; problem" for each component in use that has an error; empty when none
// has one.
QStringList componentErrors(const PackProfile &profile)
{
    QStringList lines;
    for (int row = 0; row < profile.rowCount(); ++row) {
        const Component::Ptr component = profile.componentAt(row);
        if (!component->isEnabled() || component->problemSeverity() != ProblemSeverity::Error)
            continue;
        QStringList errors;
        for (const PatchProblem &problem : component->problems())
            if (problem.severity == ProblemSeverity::Error)
                errors << problem.description;
        lines << QStringLiteral("%1 (%2): %3").arg(component->name(), component->uid(), errors.join(QStringLiteral("; ")));
    }
    return lines;
}

} // namespace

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
        succeedUnlessBroken();
        return;
    }
    waitFor(update);
}

void MinecraftLoadAndCheck::waitFor(const Task::Ptr &task)
{
    m_task = task;
    connect(task.get(), &Task::succeeded, this, [this] {
        if (isRunning())
            succeedUnlessBroken();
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
            succeedUnlessBroken();
        else
            emitFailed(task->failReason());
    }
}

void MinecraftLoadAndCheck::succeedUnlessBroken()
{
    if (!m_instance) {
        emitFailed(tr("The instance is gone."));
        return;
    }
    const QStringList errors = componentErrors(*m_instance->packProfile());
    if (errors.isEmpty()) {
        emitSucceeded();
        return;
    }
    // A component that failed to apply leaves its part out of the launch profile (the game's
    // identity arguments, say); the game must not start without it.
    emitFailed(tr("The components of %1 have errors:\n%2")
                   .arg(m_instance->instanceName(), errors.join(QLatin1Char('\n'))));
}
