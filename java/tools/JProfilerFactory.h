#pragma once

#include "java/tools/BaseProfilerFactory.h"

// JProfiler, attached to the game through its own enabling tool.
class JProfilerFactory : public BaseProfilerFactory {
public:
    QString name() const override;
    void registerSettings(SettingsObject &settings) override;
};
