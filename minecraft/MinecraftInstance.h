#pragma once

#include "java/JavaVersionInfo.h"
#include "minecraft/instances/BaseInstance.h"

#include <QString>
#include <QStringList>

#include <memory>

class PackProfile;

// The game instance: an instance folder holding the game folder ("minecraft", or ".minecraft"
// when only that exists), the component list "zlr-pack.json" with its patches, and
// "instance.cfg" with the game's own settings on top of the shared ones. It owns its
// PackProfile, keeps the Java platform libraries are chosen for, and answers the launch profile's
// class path, native jars and main class. GUI thread only.
class MinecraftInstance : public BaseInstance {
    Q_OBJECT

public:
    // Registers nothing yet: the game's settings are registered on the first settings access.
    // The component list is read once the event loop runs.
    MinecraftInstance(SettingsObject *globalSettings, std::unique_ptr<SettingsObject> settings,
                      const QString &rootDir);
    // The component list goes first, writing what it still holds back.
    ~MinecraftInstance() override;

    // Writes the pending component list save.
    void saveNow() override;
    QString gameFolder() const override;
    // The game folder of an instance folder: "minecraft", or ".minecraft" when only that exists.
    static QString gameFolderIn(const QString &instanceRoot);
    QString modsFolder() const override;
    // The launch profile's traits.
    QSet<QString> profileTraits() const override;
    void registerTypeSettings() override;
    QList<Task::Ptr> buildUpdateTask() override;
    LaunchTask *buildLaunchTask(std::shared_ptr<AuthSession> session, std::shared_ptr<MinecraftTarget> target) override;
    QProcessEnvironment launchEnvironment() override;
    // Exactly the launch environment.
    QProcessEnvironment gameEnvironment() override;
    // Crash reports, logs, then the game folder itself.
    QStringList logFolders() const override;
    // "Minecraft <version>", with play times and the crash mark. Only reads: it never reloads
    // the component list, which could abort a resolution that is running.
    QString statusText() const override;
    QString configFolder() const override;
    QHash<QString, QString> instanceVariables() override;
    // Takes the Java architectures from the settings and drops the cached launch profile.
    void dropLaunchProfile() override;
    bool canEdit() const override { return true; }
    bool canExport() const override { return true; }
    void fillLaunchMenu(QMenu *menu) override;
    QStringList detailedDescription(std::shared_ptr<AuthSession> session,
                                    std::shared_ptr<MinecraftTarget> target) override;

    PackProfile *packProfile() const { return m_packProfile.get(); }

    // Absolute, clean folders in the instance folder (not in the game folder).
    QString nativesFolder() const;
    QString librariesFolder() const;
    QString jarModsFolder() const;

    // The launch profile's files for this instance's platform, the game jar included.
    QStringList classPathJars() const;
    QStringList nativeJars() const;
    QString mainClass() const;
    // The Java version the instance's "JavaVersion" setting records.
    JavaVersionInfo javaVersionSetting();

private:
    QString instanceSubfolder(const QString &name) const;
    void collectLaunchFiles(QStringList &jars, QStringList &nativeJars) const;
    void loadComponentList();

    std::unique_ptr<PackProfile> m_packProfile;
};
