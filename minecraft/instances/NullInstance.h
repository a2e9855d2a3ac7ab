#pragma once

#include "minecraft/instances/BaseInstance.h"

// An instance that only holds a folder and its settings: tasks use it to edit the
// "instance.cfg" of a staged folder, and the instance list shows it for a folder it cannot open
// as a game instance. It is broken from the start and can never launch.
class NullInstance : public BaseInstance {
    Q_OBJECT

public:
    // reason, when given, replaces "Unknown instance type" as the status text: why the folder
    // could not be opened.
    NullInstance(SettingsObject *globalSettings, std::unique_ptr<SettingsObject> settings, const QString &rootDir,
                 const QString &reason = QString());

    void saveNow() override {}
    QString modsFolder() const override { return {}; }
    QSet<QString> profileTraits() const override { return {}; }
    void registerTypeSettings() override { m_typeSettingsRegistered = true; }
    QList<Task::Ptr> buildUpdateTask() override { return {}; }
    LaunchTask *buildLaunchTask(std::shared_ptr<AuthSession> session, std::shared_ptr<MinecraftTarget> target) override;
    QProcessEnvironment launchEnvironment() override { return {}; }
    QProcessEnvironment gameEnvironment() override { return {}; }
    QStringList logFolders() const override { return {}; }
    QString statusText() const override;
    QString configFolder() const override { return instanceRoot(); }
    QHash<QString, QString> instanceVariables() override { return {}; }
    bool canStartLaunch() const override { return false; }
    bool canEdit() const override { return false; }
    bool canExport() const override { return false; }
    // A broken instance has nothing to launch.
    QList<LaunchMenuEntry> launchMenu() override;
    QStringList detailedDescription(std::shared_ptr<AuthSession> session,
                                    std::shared_ptr<MinecraftTarget> target) override;

private:
    QString m_reason;
};
