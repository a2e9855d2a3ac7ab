#pragma once

#include "java/tools/BaseProfilerFactory.h"

// VisualVM, opened on the game's process.
class JVisualVMFactory : public BaseProfilerFactory {
public:
    QString name() const override;
    // The default path is the program found on the search path, "jvisualvm" before "visualvm".
    void registerSettings(SettingsObject &settings) override;
};
