#pragma once

#include "core/Expected.h"
#include "minecraft/mod/LocalResourceUtils.h"
#include "modplatform/ModIndex.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>

#include <optional>

// What the CurseForge pack installer decides about single files of a pack.
namespace FlamePackFiles {

// The hash kinds CurseForge gives, as a download checks them; none for another kind.
std::optional<QCryptographicHash::Algorithm> checksumAlgorithm(const QString &hashType);

// The folder below the game folder where a file of that content belongs; empty when unknown.
QString expectedFolder(LocalResourceType type);

// The file records of a CurseForge files reply. Its "data" is an array, or the one record
// itself where a single file was asked for; both are read either way. Reading stops at the
// first unreadable record: the records before it are given, with the error logged.
Expected<QList<ModPlatform::IndexedVersion>> readFileRecords(const QByteArray &reply);

} // namespace FlamePackFiles
