#pragma once

#include "core/Expected.h"
#include "meta/OnDemandEntries.h"
#include "minecraft/modindex/ModIndex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QVariant>

#include <optional>

// Readers of the CurseForge service's records. Errors name the offending key; reading stops at
// the first one.
namespace FlameJson {

// Fills pack from a project ("mod") object; fields read before a failing key stay written.
Expected<void> readProject(ModPlatform::IndexedPack &pack, const QJsonObject &object);
// One file of a project. The download address is empty when the author does not allow
// downloads by other programs.
Expected<ModPlatform::IndexedVersion> readFileVersion(const QJsonObject &file);
// The members of a record readProject and readFileVersion read, each list kept beside its reader:
// a reply's records are read with only these, as a project's latest files or a file's modules
// would cost many times their text.
const Meta::OnDemand::EntryMembers &projectMembers();
const Meta::OnDemand::EntryMembers &fileVersionMembers();
// Replaces the pack's versions with the files, newest first; the pack is left as it was when
// any file cannot be read.
Expected<void> readFileVersions(ModPlatform::IndexedPack &pack, const QJsonArray &files);
// One file of the list of project `projectId`'s files, as readFileVersions reads it: with the
// project's id when the file names none; nothing for a file without an id of its own.
Expected<std::optional<ModPlatform::IndexedVersion>> readListedFile(const QJsonObject &file,
                                                                   const QVariant &projectId);
// Newest first, as readFileVersions leaves them.
void sortFileVersions(QList<ModPlatform::IndexedVersion> &versions);
// The list CurseForge wraps an answer in: the member "data" of the root object.
Expected<QJsonArray> dataList(const QJsonDocument &document);

} // namespace FlameJson

namespace ModPlatform {
// "client" 1, "server" 2, "both" 3, anything else 0 (unset); exact, case-sensitive.
SideSupport sideFromKeyword(const QString &keyword);
} // namespace ModPlatform
