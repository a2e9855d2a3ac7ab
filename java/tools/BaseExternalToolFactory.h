#pragma once

#include <QString>

class SettingsObject;

// Makes one kind of external tool that works on a running game. Each kind keeps its own global
// settings (where the tool is installed and how to reach it), registered at start-up.
class BaseExternalToolFactory {
public:
    virtual ~BaseExternalToolFactory() = default;

    // The name the user sees.
    virtual QString name() const = 0;
    // Registers the tool's settings in the global settings, which the factory then reads.
    virtual void registerSettings(SettingsObject &settings) = 0;

protected:
    SettingsObject *m_globalSettings = nullptr; // not owned; null until registered
};
