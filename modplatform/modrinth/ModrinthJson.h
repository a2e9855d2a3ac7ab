#pragma once

#include "core/Expected.h"
#include "minecraft/modindex/ModIndex.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <atomic>

// Readers of Modrinth's project and version objects. They only read: no network, no disk.
// Errors name the offending key in single quotes.
namespace ModrinthJson {

// A search hit or a full project, its extra information included.
Expected<void> readProject(ModPlatform::IndexedPack &pack, const QJsonObject &object);
Expected<void> readExtraInfo(ModPlatform::IndexedPack &pack, const QJsonObject &object);
// One version; preferredHashType and loaderName may be empty. A version without game
// versions, files or a download address reads as an empty version (no file id).
Expected<ModPlatform::IndexedVersion> readVersion(const QJsonObject &object, const QString &preferredHashType,
                                                  const QString &loaderName);
// What a reply keyed by file hash gives for the hashes asked, in reply order: each version read
// with readVersion, or why it did not. A hash the reply leaves out, or gives an empty entry, is
// not in it. The reply is read entry by entry and whole only when that cannot be done; `what`
// names it in the message of a reply that cannot be read. Once `stop` is set, it gives up.
using VersionsByHash = QList<QPair<QString, Expected<ModPlatform::IndexedVersion>>>;
Expected<VersionsByHash> readVersionsByHash(const QByteArray &reply, const QString &what, const QSet<QString> &hashes,
                                            const QString &preferredHashType, const QString &loaderName,
                                            const std::atomic_bool &stop);
// "required" and "optional".
bool isSupportedSide(const QString &side);

} // namespace ModrinthJson
