#pragma once

#include "core/Expected.h"
#include "minecraft/modindex/ModLoaderType.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace ATLauncher {

// Where a file of the manifest comes from.
enum class DownloadType { Server = 0, Browser = 1, Direct = 2, Unknown = 3 };

// What kind of file a mod is, and so where the installer puts it.
enum class ModType {
    Root = 0,
    Forge,
    Jar,
    Mods,
    Flan,
    Dependency,
    Ic2Lib,
    DenLib,
    Coremods,
    MCPC,
    Plugins,
    Extract,
    Decomp,
    TexturePack,
    ResourcePack,
    ShaderPack,
    TexturePackExtract,
    ResourcePackExtract,
    Millenaire,
    Unknown,
};

DownloadType parseDownloadType(const QString &text);
ModType parseModType(const QString &text);

struct VersionMainClass {
    QString mainClass;
    QString depends; // applies only when empty or naming a mod of the pack
};

struct VersionExtraArguments {
    QString arguments;
    QString depends;
};

struct VersionMessages {
    QString install;
    QString update;
};

struct VersionLoader {
    ModPlatform::ModLoaderTypes type;
    bool latest = false;
    bool recommended = false;
    bool choose = false;
    QString version;
};

struct VersionLibrary {
    QString url;
    QString file;
    QString server;
    QString md5;
    DownloadType downloadType = DownloadType::Unknown;
    QString downloadRaw;
};

struct VersionMod {
    QString name;
    QString version;
    QString url;
    QString file;
    QString md5;
    DownloadType downloadType = DownloadType::Unknown;
    QString downloadRaw;
    ModType type = ModType::Unknown;
    QString typeRaw;
    ModType extractTo = ModType::Unknown;
    QString extractToRaw;
    QString extractFolder; // "/" separated
    ModType decompType = ModType::Unknown;
    QString decompTypeRaw;
    QString decompFile;
    QString description;
    bool optional = false;
    bool recommended = false;
    bool selected = false;
    bool hidden = false;
    bool library = false;
    QString group;
    QStringList depends;
    QString colour;
    QString warning;
    bool client = false;
    bool effectivelyHidden = false; // hidden or library
};

struct VersionConfigs {
    qint32 filesize = 0;
    QString sha1;
};

// A path an update keeps or removes; base "root" is the game folder, "config" its "config".
struct VersionKeep {
    QString base;
    QString target; // "%s%" stands for a separator
};

struct VersionKeeps {
    QList<VersionKeep> files;
    QList<VersionKeep> folders;
};

// The manifest ("Configs.json") of one version of an ATLauncher pack.
struct PackVersion {
    QString version;
    QString minecraft;
    bool noConfigs = false;
    VersionMainClass mainClass;
    VersionExtraArguments extraArguments;
    VersionLoader loader;
    QList<VersionLibrary> libraries;
    QList<VersionMod> mods;
    VersionConfigs configs;
    QMap<QString, QString> colours;
    QMap<QString, QString> warnings;
    VersionMessages messages;
    VersionKeeps keeps;
    VersionKeeps deletes;
};

// The readers fill the record as they go and stop at the first failure; its text names the key.
// Every field that names a place in the instance is a third party's text: one that is not a
// relative path staying inside its folder (no "..", root, drive or backslash) fails the read.
Expected<void> readPackVersion(PackVersion &version, const QJsonObject &object);
Expected<void> readVersionLoader(VersionLoader &loader, const QJsonObject &object);
Expected<void> readVersionLibrary(VersionLibrary &library, const QJsonObject &object);
Expected<void> readVersionMod(VersionMod &mod, const QJsonObject &object);
Expected<void> readVersionConfigs(VersionConfigs &configs, const QJsonObject &object);
Expected<void> readVersionKeeps(VersionKeeps &keeps, const QJsonObject &object);
Expected<void> readVersionKeep(VersionKeep &keep, const QJsonObject &object);

// The maven coordinate a pack library is stored under: from its "server" path when that has
// folders, else from a "guava" or "commons-lang3" file name, else from its MD5.
QString libraryCoordinate(const VersionLibrary &library);

// Why a relative path from the manifest may not be used under a folder of the instance; empty
// when it may.
QString manifestPathProblem(const QString &key, const QString &path);

} // namespace ATLauncher
