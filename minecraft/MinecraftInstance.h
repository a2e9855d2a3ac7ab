#pragma once

#include "core/Expected.h"
#include "java/JavaVersionInfo.h"
#include "minecraft/instances/BaseInstance.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class DataPackFolderModel;
class LaunchProfile;
class Mod;
class ModFolderModel;
class PackProfile;
class ResourceFolderModel;
class ResourcePackFolderModel;
class ShaderPackFolderModel;
class TexturePackFolderModel;
class WorldList;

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
    // A new launch task in place of the previous one, its steps in launch order, the icon saved
    // as "icon.png" in the game folder for the game window.
    LaunchTask *buildLaunchTask(std::shared_ptr<AuthSession> session, std::shared_ptr<MinecraftTarget> target) override;
    // The given target; without one, the server or world the instance settings ask to join on
    // launch, if any.
    std::shared_ptr<MinecraftTarget> launchJoinTarget(std::shared_ptr<MinecraftTarget> given);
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
    QStringList detailedDescription(std::shared_ptr<AuthSession> session,
                                    std::shared_ptr<MinecraftTarget> target) override;

    PackProfile *packProfile() const { return m_packProfile.get(); }

    // The models of the game folder's resources, made on first use (making their folders, except
    // "nilmods") and owned by the instance. They keep metadata files unless the global
    // "ModMetadataDisabled" was on when they were made.
    ModFolderModel *modsModel();
    ModFolderModel *coreModsModel();
    ModFolderModel *nilModsModel();
    ResourcePackFolderModel *resourcePacksModel();
    TexturePackFolderModel *texturePacksModel();
    ShaderPackFolderModel *shaderPacksModel();
    // Null while "GlobalDataPacksEnabled" is off. A change of that setting or of
    // "GlobalDataPacksPath" drops the model; the next call decides again.
    DataPackFolderModel *dataPacksModel();
    WorldList *worldsModel();
    // "GlobalDataPacksPath", or "datapacks" when empty; a relative path lies in the game folder.
    QString globalDataPacksPath();
    // Mods, core mods, nil mods, resource packs, texture packs, shader packs and data packs,
    // made when missing; the data pack entry is null while global data packs are off.
    QList<ResourceFolderModel *> allResourceModels();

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
    // One mod per jar-mod library of the launch profile, in its order, from the library's file in
    // the instance's "jarmods" folder; a library without a file gives none.
    QList<std::shared_ptr<Mod>> jarModFiles() const;

    // The user's "JvmArgs", then the launch profile's own JVM arguments, agents and native
    // library overrides.
    QStringList jvmArgumentList() override;
    // Everything before the native path, class path and entry class on the Java command line:
    // language, JVM arguments, heap dump path, memory, PermGen and module access.
    QStringList javaArguments();
    // The profile asks for the legacy services fixes ("legacyServices") and "OnlineFixes" is on.
    bool needsOnlineFixes();
    // The game arguments with their tokens replaced; without a session the session tokens
    // vanish, without a target no join option is added.
    virtual QStringList gameArguments(std::shared_ptr<AuthSession> session, std::shared_ptr<MinecraftTarget> target);
    // Each "${name}" becomes the map's value, or nothing for a name the map lacks.
    static QString substituteTokens(const QString &text, const QMap<QString, QString> &tokens);
    // The text the Java-side launcher reads on standard input before "launch" or "abort". A
    // value holding a line break would add lines of its own, so it is refused; empty without a
    // launch profile.
    Expected<QString> launchScript(std::shared_ptr<AuthSession> session, std::shared_ptr<MinecraftTarget> target);
    // The session's secrets and the placeholders that replace them in the log.
    QMap<QString, QString> censorMap(std::shared_ptr<AuthSession> session) const;

private:
    QString instanceSubfolder(const QString &name) const;
    // Where the game jar lies when the launch files are collected.
    QString binFolder() const;
    // The tokens that depend on the instance and its launch profile, not on the session.
    QMap<QString, QString> tokenMap(const std::shared_ptr<LaunchProfile> &profile);
    void collectLaunchFiles(QStringList &jars, QStringList &nativeJars) const;
    void loadComponentList();
    QStringList nativeLibraryOverrides();
    QString windowParameters();
    QStringList describeResourceFolder(const QString &label, const ResourceFolderModel &model) const;
    QStringList describeJarMods(const LaunchProfile &profile) const;

    bool keepsResourceMetadata() const;
    void dropDataPacksModel();

    std::unique_ptr<PackProfile> m_packProfile;
    std::unique_ptr<ModFolderModel> m_modsModel;
    std::unique_ptr<ModFolderModel> m_coreModsModel;
    std::unique_ptr<ModFolderModel> m_nilModsModel;
    std::unique_ptr<ResourcePackFolderModel> m_resourcePacksModel;
    std::unique_ptr<ShaderPackFolderModel> m_shaderPacksModel;
    std::unique_ptr<TexturePackFolderModel> m_texturePacksModel;
    std::unique_ptr<DataPackFolderModel> m_dataPacksModel;
    std::unique_ptr<WorldList> m_worldsModel;
};
