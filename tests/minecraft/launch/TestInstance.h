#pragma once

#include "core/settings/INISettingsObject.h"
#include "minecraft/instances/NullInstance.h"

#include <QDir>

#include <memory>
#include <utility>

// The global settings a launch reads through its instance, with the application's defaults.
struct TestGlobalSettings {
    explicit TestGlobalSettings(const QString &rootDir)
        : global(std::make_unique<INISettingsObject>(QDir(rootDir).filePath("global.cfg")))
    {
        global->registerSettingKey(QStringLiteral("ConsoleMaxLines"), 100000);
        global->registerSettingKey(QStringLiteral("ConsoleOverflowStop"), true);
    }
    std::unique_ptr<SettingsObject> global;
};

// An instance for the launch tests: its settings live in "instance.cfg" of the folder given,
// which the test owns. Nothing of the instance model beyond settings and flags is used, so the
// placeholder type serves.
class TestInstance : private TestGlobalSettings, public NullInstance {
public:
    explicit TestInstance(const QString &rootDir)
        : TestGlobalSettings(rootDir),
          NullInstance(global.get(), std::make_unique<INISettingsObject>(QDir(rootDir).filePath("instance.cfg")),
                       rootDir)
    {
    }

    // Stores the task as the instance's launch, as an instance does with the task it builds.
    void keepLaunchTask(shared_qobject_ptr<LaunchTask> task) { setLaunchTask(std::move(task)); }
};
