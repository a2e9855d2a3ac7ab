/*
 * Sets up what a new-instance dialog needs and hands it over as a NewInstanceServices. setUp()
 * must succeed first: it registers the settings, makes the folders and only then creates the two
 * lists over them. services() passes plain pointers to objects the bench owns, so the bench has to
 * outlive any dialog built from them. serveGames() is a separate step for tests that need versions
 * to choose from.
 */
#pragma once

#include "core/settings/SettingsObject.h"
#include "minecraft/instances/InstanceList.h"
#include "tests/meta/MetaDocuments.h"
#include "tests/minecraft/profile/ProfileFixture.h"
#include "ui/dialogs/instance/NewInstanceDialog.h"
#include "ui/icons/IconList.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>

#include <memory>

// The world of the new-instance dialog for one test: a data folder with global settings, the
// loopback metadata service with a small tree of games and loaders, an instance folder
// "instances" and an icons folder "icons".
class NewInstanceBench {
public:
    // False when the folders could not be made.
    bool setUp()
    {
        if (!profile.error().isEmpty())
            return false;
        SettingsObject &settings = profile.global();
        for (const char *key : {"LastUsedInstDirForNewInstance", "NewInstanceGeometry",
                                "LastUsedGroupForNewInstance", "SelectedInstance"})
            settings.registerSettingKey(QString::fromLatin1(key), QString());
        settings.registerSettingKey(QStringLiteral("InstanceDir"), path(QStringLiteral("instances")));
        settings.registerSettingKey(QStringLiteral("AdditionalInstanceDirs"), QStringList());
        settings.registerSettingKey(QStringLiteral("DownloadGameFilesDuringInstanceCreation"), false);
        settings.registerSettingKey(QStringLiteral("InstSortMode"), QStringLiteral("Name"));
        settings.registerSettingKey(QStringLiteral("InstRenamingMode"), QStringLiteral("PhysicalDir"));
        if (!QDir().mkpath(path(QStringLiteral("instances"))) ||
            !QDir().mkpath(path(QStringLiteral("icons"))))
            return false;
        instances = std::make_unique<InstanceList>(&settings, QStringList{path(QStringLiteral("instances"))});
        // Reads the instance folder once, while it is still empty. A test that adds an instance
        // afterwards has to reload again.
        instances->reloadInstances();
        icons = std::make_unique<IconList>(QStringList{}, path(QStringLiteral("icons")));
        return true;
    }

    QString path(const QString &relative) const { return profileFolder + QLatin1Char('/') + relative; }

    NewInstanceServices services() const
    {
        // Both list pointers are null until setUp() has run. The last value is an address on the
        // bench's own loopback server.
        return {&profile.global(), instances.get(), icons.get(),
                profile.meta().server().url(QStringLiteral("/cf")).toString()};
    }

    // Games 1.13.2, 1.20.1 (recommended), a snapshot, a beta and an alpha; Fabric and Quilt
    // loaders for any game; Forge and NeoForge for 1.20.1 only.
    void serveGames()
    {
        using MetaDocuments::TreeVersion;
        // The time given to each entry rises from 100 for a1.0 to 2500 for 23w13a, so the latest
        // entry is a snapshot while the recommended one is the release 1.20.1. That keeps "latest"
        // and "recommended" apart.
        const auto game = [](const char *version, qint64 seconds, const char *type,
                             bool recommended = false) {
            TreeVersion entry{QString::fromLatin1(version), seconds};
            entry.type = QString::fromLatin1(type);
            entry.recommended = recommended;
            return entry;
        };
        // A loader without a game version carries no requirement and so fits any game. With
        // "1.20.1" it requires that version of net.minecraft, which leaves 1.13.2 without Forge or
        // NeoForge.
        const auto loader = [](const char *version, const QString &gameVersion = {}) {
            TreeVersion entry{QString::fromLatin1(version), 5000};
            if (!gameVersion.isEmpty())
                entry.requirements.append(
                    MetaDocuments::requirement(QStringLiteral("net.minecraft"), gameVersion));
            entry.recommended = true;
            return entry;
        };
        profile.meta().serve(MetaDocuments::tree({
            {QStringLiteral("net.minecraft"),
             QStringLiteral("Minecraft"),
             {game("a1.0", 100, "old_alpha"), game("b1.7.3", 200, "old_beta"),
              game("1.13.2", 1000, "release"), game("1.20.1", 2000, "release", true),
              game("23w13a", 2500, "snapshot")}},
            {QStringLiteral("net.fabricmc.fabric-loader"),
             QStringLiteral("Fabric Loader"),
             {loader("0.15.0")}},
            {QStringLiteral("org.quiltmc.quilt-loader"), QStringLiteral("Quilt Loader"), {loader("0.20.0")}},
            {QStringLiteral("net.minecraftforge"),
             QStringLiteral("Forge"),
             {loader("47.2.0", QStringLiteral("1.20.1"))}},
            {QStringLiteral("net.neoforged"),
             QStringLiteral("NeoForge"),
             {loader("47.1.0", QStringLiteral("1.20.1"))}},
        }));
    }

    static QPushButton *okButton(const NewInstanceDialog &dialog)
    {
        return dialog.buttonBox()->button(QDialogButtonBox::Ok);
    }

    // Declared first because profileFolder is initialised from it, and because members are
    // destroyed in reverse: the instance list goes before the settings it points to. It is mutable
    // so that services() can be const and still hand out the settings.
    mutable ProfileFixture profile;
    QString profileFolder = profile.meta().dataFolder();
    std::unique_ptr<InstanceList> instances;
    std::unique_ptr<IconList> icons;
};
