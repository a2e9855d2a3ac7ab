#pragma once

#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "tests/minecraft/profile/ProfileFixture.h"
#include "ui/pages/global/SettingsPagesHost.h"
#include "ui/pages/global/SettingsPrompts.h"

#include <QFile>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

#include <memory>

// A game instance with the global settings the game settings form edits, the loopback metadata
// of ProfileFixture, and the program's page host and folder chooser answered by script.
class GameSettingsFixture : public SettingsPagesHost {
public:
    // sharedIndex: kept by the test across its rows, so metadata loaded once stays loaded.
    explicit GameSettingsFixture(Meta::Index *sharedIndex = nullptr) : profiles(sharedIndex)
    {
        static const QList<QPair<const char *, QVariant>> globals = {
            {"LaunchMaximized", false},      {"MinecraftWinWidth", 854},      {"MinecraftWinHeight", 480},
            {"QuitAfterGameStop", false},    {"ShowConsole", false},          {"ShowConsoleOnError", true},
            {"AutoCloseConsole", false},     {"LogPrePostOutput", true},      {"ShowGlobalGameTime", true},
            {"PreLaunchCommand", ""},        {"WrapperCommand", ""},          {"PostExitCommand", ""},
            {"PreLoadCommand", ""},          {"Env", "{}"},                   {"OnlineFixes", false},
            {"UseNativeGLFW", false},        {"CustomGLFWPath", ""},          {"UseNativeOpenAL", false},
            {"CustomOpenALPath", ""},        {"UseNativeSDL", false},         {"CustomSDLPath", ""},
            {"EnableFeralGamemode", false},  {"EnableMangoHud", false},       {"UseDiscreteGpu", false},
            {"UseZink", false},              {"AutomaticJavaSwitch", false},  {"MinMemAlloc", 512},
            {"PermGen", 128},                {"LowMemWarning", true},         {"IgnoreJavaCompatibility", false},
            {"CentralModsDir", "mods"},
        };
        for (const auto &[id, value] : globals)
            profiles.global().findOrRegister(QLatin1String(id), value);
        SettingsPagesHost::install(this);
    }
    ~GameSettingsFixture() override { SettingsPagesHost::install(nullptr); }

    QString error() const { return profiles.error(); }
    SettingsObject &global() { return profiles.global(); }

    // The instance "inst", with these traits reported by its launch profile.
    std::unique_ptr<MinecraftInstance> open() { return profiles.openInstance(); }

    // The instance's settings file as written, "key=value" lines.
    QString instanceFile() const
    {
        QFile file(profiles.instanceRoot() + QStringLiteral("/instance.cfg"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool fileHolds(const QString &key) const
    {
        return instanceFile().contains(QRegularExpression(QStringLiteral("(^|\\n)%1=").arg(key)));
    }

    SettingsPrompts prompts()
    {
        SettingsPrompts prompts;
        prompts.chooseFolder = [this](QWidget *, const QString &, const QString &start) {
            starts.append(start);
            return chosen.isEmpty() ? QString() : chosen.takeFirst();
        };
        return prompts;
    }

    // SettingsPagesHost
    void showGlobalSettings(QWidget *, const QString &pageId) override { openedSettings.append(pageId); }

    ProfileFixture profiles;
    QStringList chosen; // the folder chooser's answers; none left: cancelled
    QStringList starts;
    QStringList openedSettings;
};
