// Placeholder until the instance model lands.
#pragma once

#include "core/settings/SettingsObject.h"

#include <QObject>
#include <QString>

#include <memory>

// The part of an instance that a launch task uses: its identity, its settings with the console
// limits, and the running and crashed flags.
class BaseInstance : public QObject {
    Q_OBJECT

public:
    // Takes over settings; registers "name", "ConsoleMaxLines" and "ConsoleOverflowStop" there
    // when they are not yet registered.
    BaseInstance(SettingsObject *globalSettings, std::unique_ptr<SettingsObject> settings, const QString &rootDir);
    ~BaseInstance() override;

    QString id() const;
    QString instanceName() const;
    SettingsObject *settingsObject();

    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    bool isCrashed() const { return m_crashed; }
    void setCrashed(bool crashed);

    // "ConsoleMaxLines" of the settings, or its default when the value is no number.
    static int maxConsoleLines(SettingsObject *settings);
    static bool stopOnConsoleOverflow(SettingsObject *settings);

signals:
    void propertiesChanged();
    void runningStatusChanged(bool running);

private:
    QString m_rootDir;
    std::unique_ptr<SettingsObject> m_settings;
    SettingsObject *m_globalSettings; // not owned
    bool m_running = false;
    bool m_crashed = false;
};
