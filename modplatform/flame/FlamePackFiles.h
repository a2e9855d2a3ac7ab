#pragma once

#include "core/Expected.h"
#include "minecraft/modindex/ModIndex.h"
#include "minecraft/resources/LocalResourceUtils.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

namespace Meta {
class Version;
class VersionList;
} // namespace Meta

// What the CurseForge pack installer decides about single files of a pack.
namespace FlamePackFiles {

// The hash kinds CurseForge gives, as a download checks them; none for another kind.
std::optional<QCryptographicHash::Algorithm> checksumAlgorithm(const QString &hashType);

// The folder below the game folder where a file of that content belongs; empty when unknown.
QString expectedFolder(LocalResourceType type);

// The file records of a CurseForge files reply. Its "data" is an array, or the one record
// itself where a single file was asked for; both are read either way. Reading stops at the
// first unreadable record: the records before it are given, with the error logged. Read record
// by record, so a reply of many files is held once, not ten times over as a whole document; a
// reading given up through `stop` has no outcome anyone reads.
Expected<QList<ModPlatform::IndexedVersion>> readFileRecords(const QByteArray &reply);
Expected<QList<ModPlatform::IndexedVersion>> readFileRecords(const QByteArray &reply,
                                                             const std::atomic_bool &stop);

// The icon of an instance made from the pack, when the user chose none.
QString iconKeyFor(const QString &packName);

// The recommended version of a loader list for the pack's game version: for Forge and NeoForge
// one that requires exactly that game version, for other loaders the first recommended one.
std::shared_ptr<Meta::Version> recommendedLoader(const Meta::VersionList &list, const QString &loaderType,
                                     const QString &gameVersion);

// The files below folder (recursively, links followed, hidden ones included), as paths relative
// to root, where folder is relative to root too.
QStringList filesBelow(const QString &root, const QString &folder);

// Of the old version's files to remove (absolute, below instanceRoot), those the staging folder
// does not bring again. The commit puts the new version's files over the old ones before the
// removal: a file the new version brings again (a new file id under the same name, an override
// kept) must stay.
QStringList notStagedAgain(const QStringList &filesToRemove, const QString &instanceRoot, const QString &stagingPath);

} // namespace FlamePackFiles
