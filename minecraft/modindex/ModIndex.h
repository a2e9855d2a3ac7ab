#pragma once

#include "core/Expected.h"
#include "minecraft/modindex/ModLoaderType.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// The records in which the mod platforms describe their projects and the versions of those
// projects: the readers of each platform fill them, everything that browses, downloads, records
// or updates resources works on them.
namespace ModPlatform {

enum class ResourceProvider : quint8 { MODRINTH = 0, FLAME = 1 };

// 6 is not used; 8 is what a fresh record and an unknown kind read as.
enum class ResourceType : quint8 {
    Mod = 0,
    ResourcePack = 1,
    ShaderPack = 2,
    Modpack = 3,
    DataPack = 4,
    World = 5,
    TexturePack = 7,
    Unknown = 8,
};

enum class SideSupport : quint8 { UnknownSide = 0, ClientSide = 1, ServerSide = 2, Both = 3 };

// 0 to 3, in the order the platforms number them.
enum class IndexedVersionType : quint8 { Unknown = 0, Release = 1, Beta = 2, Alpha = 3 };

// The metadata files store these by name.
enum class DependencyKind : quint8 {
    REQUIRED = 0,
    OPTIONAL = 1,
    INCOMPATIBLE = 2,
    EMBEDDED = 3,
    TOOL = 4,
    INCLUDE = 5,
    UNKNOWN = 6,
};

// The kinds of disclosure a search can exclude (1 to 15).
enum class DisclosureType : quint8 {
    AiContent = 1,
    AiContentCode,
    AiContentAssets,
    AiContentText,
    AiContentFunctionality,
    Advertisements,
    EpilepsyTriggers,
    SystemInteractions,
    Telemetry,
    TelemetryOptIn,
    TelemetryOptOut,
    TelemetryAlwaysActive,
    DerivativeWork,
    PaidFeatures,
    Archived,
};

struct Category {
    QString name; // shown to the user
    QString id;   // what a search filters by
};

struct Dependency {
    QVariant projectId; // text for Modrinth, a number for CurseForge
    DependencyKind kind = DependencyKind::UNKNOWN;
    QString versionId; // empty: any version will do
};

struct ProjectAuthor {
    QString name;
    QString url;
};

struct DonationLink {
    QString id;
    QString platform;
    QString url;
};

struct ProjectExtraInfo {
    QList<DonationLink> donationLinks;
    QString issuesUrl;
    QString sourceUrl;
    QString wikiUrl;
    QString discordUrl;
    QString status;
    QString body; // Markdown or HTML, as the platform gives it
};

struct IndexedVersion {
    QVariant projectId; // invalid when unknown
    QVariant fileId;
    QString name;
    QString versionNumber;
    IndexedVersionType releaseType = IndexedVersionType::Unknown;
    QStringList gameVersions;
    QString downloadUrl; // empty where the platform lets no other program download the file
    QString date;        // ISO 8601, compared as text
    QString fileName;
    ModLoaderTypes loaders;
    QString hashType; // one of providerHashTypes() of the record's platform
    QString hash;
    bool isPreferred = true;
    QString changelog;
    QList<Dependency> dependencies;
    SideSupport side = SideSupport::UnknownSide;
    bool isSelected = false; // the download pages' selection mark

    // One line for version lists: "<name>[ for <game version>] — <number>[ [<release type>]]".
    QString labelText() const;
};

struct IndexedPack {
    using Ptr = std::shared_ptr<IndexedPack>;

    QVariant projectId; // text for Modrinth, a number for CurseForge
    ResourceProvider provider = ResourceProvider::MODRINTH;
    QString name;
    QString slug;
    QString description;
    QList<ProjectAuthor> authors;
    QString logoName; // a plain file name (see logoFileName)
    QString logoUrl;
    QString websiteUrl;
    SideSupport side = SideSupport::UnknownSide;
    bool versionsLoaded = false;
    QList<IndexedVersion> versions;
    bool extraDataLoaded = true;
    ProjectExtraInfo extraData;
    ResourceType resourceType = ResourceType::Unknown;
};

// "Unknown", "Release", "Beta", "Alpha" (not translated); empty for other values.
QString releaseTypeName(int type);
// The reverse, ignoring case; Unknown for any other text.
IndexedVersionType versionTypeFromName(const QString &name);
// The release types of the names, in order (repeats repeated); "Unknown" and names of no type
// are left out.
QList<IndexedVersionType> versionTypesFromNames(const QStringList &names);
// The hash algorithms the platform offers, most preferred first.
QStringList providerHashTypes(ResourceProvider provider);
// The platform's web site, without a trailing "/".
QString platformWebBase(ResourceProvider provider);
// The project's web page on its platform.
QString projectPageUrl(ResourceProvider provider, const QVariant &projectId);
// The page of a Modrinth user.
QString modrinthUserPageUrl(const QString &userName);

// A file name taken from a platform (a download's name, a logo's cache name): only its last
// component is kept and characters no file system takes become "-"; refused when nothing
// usable remains ("", ".", "..").
Expected<QString> plainFileName(const QString &remoteName);

} // namespace ModPlatform
