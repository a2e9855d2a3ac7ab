#pragma once

#include "ui/pages/global/game/MinecraftSettingsForm.h"
#include "ui/pages/global/SettingsPrompts.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class BaseInstance;
class JavaSettingsWidget;
class SettingsObject;

// The game settings form: window, console, game time, commands, environment, legacy tweaks,
// native libraries and performance switches. Without an instance it edits the global settings;
// with one, that instance's, each group behind its override gate, plus the instance's Java
// settings, account, join target, mod download loaders, global data pack folder and latest
// version tracking. Most settings are written by saveSettings(); the loader override and the
// data pack settings are written as soon as they change.
class MinecraftSettingsWidget : public QWidget {
    Q_OBJECT

public:
    // instance: null for the global settings; not owned.
    explicit MinecraftSettingsWidget(BaseInstance *instance, QWidget *parent = nullptr);
    ~MinecraftSettingsWidget() override;

    void setPrompts(SettingsPrompts prompts) { m_prompts = std::move(prompts); }

    // Fills every control from the settings.
    void loadSettings();
    // Writes the settings from the controls; refuses nothing.
    void saveSettings();

    const MinecraftSettingsForm &form() const { return *m_ui; }
    JavaSettingsWidget *javaSettings() const { return m_javaSettings; }

private:
    bool isGlobal() const { return m_global; }
    SettingsObject *settings() const;
    QVariant value(const QString &key) const;
    // In instance mode the gate key is written first; values are written while the gate is on
    // and reset while it is off, so the instance follows the global values again.
    void saveGroup(const QString &gateKey, bool gate, const QList<QPair<QString, QVariant>> &values);
    void setUpInstanceMode();
    void setUpCapabilities();
    void loadJoinTarget();
    void loadLoaders();
    void fillAccountSelector();
    void saveJoinTarget();
    void saveAccount();

    void openGlobalSettings();
    void maximizedToggled(bool on);
    void dataPacksToggled(bool on);
    void dataPacksPathEdited();
    void selectDataPacksFolder();
    void loaderOverrideToggled(bool on);
    void storeModDownloadLoaders();
    void latestVersionSettingChanged();

    const bool m_global;
    QPointer<BaseInstance> m_instance;
    std::unique_ptr<MinecraftSettingsForm> m_ui;
    JavaSettingsWidget *m_javaSettings = nullptr; // child; instance mode only
    bool m_quickPlaySingleplayer = false;
    SettingsPrompts m_prompts;
};
