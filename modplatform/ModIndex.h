#pragma once

#include "modplatform/ModLoaderType.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The records of the mod platforms that local resources keep: a project, one version of it and
// its dependencies.
namespace ModPlatform {

enum class ResourceProvider : quint8 { MODRINTH = 0, FLAME = 1 };

// 0 to 3, in the order the platforms number them.
enum class IndexedVersionType : quint8 { Unknown = 0, Release = 1, Beta = 2, Alpha = 3 };

enum class DependencyKind : quint8 { REQUIRED = 0, OPTIONAL = 1, INCOMPATIBLE = 2, EMBEDDED = 3, TOOL = 4, INCLUDE = 5 };

struct Dependency {
    QVariant addonId;
    DependencyKind type = DependencyKind::REQUIRED;
};

struct IndexedPack {
    QVariant addonId;
    ResourceProvider provider = ResourceProvider::MODRINTH;
    QString name;
    QString slug;
    QString websiteUrl;
};

struct IndexedVersion {
    QVariant addonId; // invalid when unknown
    QVariant fileId;
    QString version;
    QString versionNumber;
    QString downloadUrl;
    QString fileName;
    QString hash;
    QString hashType;
    QStringList mcVersion;
    ModLoaderTypes loaders;
    // "client", "server", "both"; empty when the platform does not say
    QString side;
    IndexedVersionType versionType = IndexedVersionType::Unknown;
    QList<Dependency> dependencies;
};

// "Unknown", "Release", "Beta", "Alpha" (not translated); empty for other values.
QString releaseTypeName(int type);
// The project's web page on its platform.
QString projectPageUrl(ResourceProvider provider, const QVariant &projectId);

} // namespace ModPlatform
