#pragma once

#include "minecraft/instances/BaseInstance.h"

// A game-like instance type for tests: launch-profile traits set by the test, and the Java
// settings the base reads registered as its type settings.
class TestInstance : public BaseInstance {
    Q_OBJECT

public:
    using BaseInstance::BaseInstance;

    void saveNow() override { ++saves; }
    QString modsFolder() const override { return instanceRoot() + QStringLiteral("/mods"); }
    QSet<QString> profileTraits() const override { return traits; }
    void registerTypeSettings() override;
    QList<Task::Ptr> buildUpdateTask() override { return {}; }
    LaunchTask *buildLaunchTask(std::shared_ptr<AuthSession>, std::shared_ptr<MinecraftTarget>) override
    {
        return nullptr;
    }
    QProcessEnvironment launchEnvironment() override { return {}; }
    QProcessEnvironment gameEnvironment() override { return {}; }
    QStringList logFolders() const override { return {}; }
    QString statusText() const override { return QStringLiteral("test"); }
    QString configFolder() const override { return instanceRoot(); }
    QHash<QString, QString> instanceVariables() override { return {}; }
    bool canEdit() const override { return true; }
    bool canExport() const override { return true; }
    QStringList detailedDescription(std::shared_ptr<AuthSession>, std::shared_ptr<MinecraftTarget>) override
    {
        return {};
    }

    QSet<QString> traits;
    int saves = 0;
    int typeRegistrations = 0;
};

// Makes TestInstance the game's instance type while it lives.
class TestGameType {
public:
    TestGameType();
    ~TestGameType();
    TestGameType(const TestGameType &) = delete;
    TestGameType &operator=(const TestGameType &) = delete;

    static void install();
};
