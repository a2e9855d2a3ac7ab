#pragma once

#include <QString>

class BaseExternalTool;
class QObject;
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
    // A new tool for the instance, owned by the parent.
    virtual BaseExternalTool *createTool(QObject *instance, QObject *parent = nullptr) = 0;
    // Whether the path names a usable installation of the tool; if not, *error says why.
    virtual bool checkPath(const QString &path, QString *error) = 0;
    // Whether the tool is usable as the settings name it; if not, *error says why.
    virtual bool check(QString *error) = 0;

protected:
    // Sets the error, when asked for, and answers false.
    static bool fail(QString *error, const QString &message)
    {
        if (error)
            *error = message;
        return false;
    }

    SettingsObject *m_globalSettings = nullptr; // not owned; null until registered
};
