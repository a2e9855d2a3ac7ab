#pragma once

#include "core/settings/INISettingsObject.h"
#include "minecraft/instances/BaseInstance.h"

#include <QDir>

#include <memory>

// An instance for the launch tests: its settings live in "instance.cfg" of the folder given,
// which the test owns. Nothing of the instance model beyond settings and flags is used.
class TestInstance : public BaseInstance {
public:
    explicit TestInstance(const QString &rootDir)
        : BaseInstance(nullptr, std::make_unique<INISettingsObject>(QDir(rootDir).filePath("instance.cfg")), rootDir)
    {
    }
};
