#pragma once

#include "core/Expected.h"
#include "minecraft/mod/ModDetails.h"

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QPixmap>
#include <QRegularExpression>
#include <QString>

class Mod;

// Reading of mod archives and their descriptors. Every function keeps no state between calls
// and may run on several parse threads at once.
namespace ModUtils {

// Accepted for symmetry with the pack readers; a mod is always read in full.
enum class ProcessingLevel : quint8 { Full = 0, BasicInfoOnly = 1 };

// A descriptor entry larger than this is refused: a jar may declare any size, and a descriptor
// of a real mod is a few kilobytes.
inline constexpr qsizetype descriptorLimit = 4 * 1024 * 1024;

// Any line ending: CR LF, LF alone or CR alone, tried in that order.
extern const QRegularExpression lineBreakRegex;

// Forge and NeoForge. Each reader gets the whole entry; a descriptor it cannot use gives a
// default record (no loader, empty id).
ModDetails readModsToml(const QByteArray &bytes);
ModDetails readMcmodInfo(const QByteArray &bytes);
ModDetails readMcmodInfoEntry(const QJsonArray &mods);
void addMcmodDependency(ModDetails &details, QString dependency);
ModDetails readForgeVersionProperties(const QByteArray &bytes);
// The "Implementation-Version" of a jar manifest; "NONE" when there is none.
QString readManifestVersion(const QByteArray &bytes);

// Fabric and Quilt. The Quilt reader fills details as it goes and stops at the first required
// value of the wrong type, so after an error details holds what was read before it.
ModDetails readFabricModJson(const QByteArray &bytes);
Expected<void> readQuiltModJson(ModDetails &details, const QByteArray &bytes);

// LiteLoader and nil mods. entryPath: the nil descriptor's path in the archive, its id.
ModDetails readLitemodJson(const QByteArray &bytes);
ModDetails readNilModCss(const QByteArray &bytes, const QString &entryPath);

// Reads the mod's file by its kind and, when it yields details, stores them into the mod.
bool process(Mod &mod, ProcessingLevel level);
bool processZIP(Mod &mod, ProcessingLevel level);
bool processLitemod(Mod &mod);
// Whether the file is a mod we can read that names itself.
bool validate(const QFileInfo &file);

// Reads the logo the mod's details name from its archive into pixmap.
bool loadIcon(const Mod &mod, QPixmap &pixmap);
// Decodes logo bytes, caches the image scaled to 64 x 64 under the mod's key, and gives it.
bool processIconPng(const Mod &mod, const QByteArray &bytes, QPixmap &pixmap);
// The logo of that entry of the archive, scaled as the cache keeps it; null when it cannot be
// read or decoded. Touches no mod, so any thread may run it.
QImage readIconImage(const QString &archivePath, const QString &iconFile);
// Caches a logo decoded and scaled as the two above give it, under the mod's key, and gives it.
QPixmap storeIcon(const Mod &mod, const QImage &image);

} // namespace ModUtils
