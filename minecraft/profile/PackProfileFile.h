#pragma once

#include "core/Expected.h"
#include "minecraft/profile/Component.h"

#include <QJsonObject>
#include <QList>
#include <QString>

class PackProfile;

// The pack profile file "zlr-pack.json": {"formatVersion": 1, "components": [...]}, one object
// per component in list order. Reading is all or nothing: the first fault ends it and nothing
// read is kept.
namespace PackProfileFile {

inline constexpr int currentFormatVersion = 1;

QJsonObject componentToJson(const Component &component);
Expected<Component::Ptr> componentFromJson(PackProfile *profile, const QJsonObject &object);

// The top-level object into components whose parent is profile.
Expected<QList<Component::Ptr>> parsePackProfile(const QJsonObject &object, PackProfile *profile);
// The file at path. The message is what the user sees; the inner reason goes to the log.
Expected<QList<Component::Ptr>> loadPackProfile(PackProfile *profile, const QString &path);
// Indented JSON, written atomically: on any failure the old file stays as it was. The message
// names the file and the system's reason.
Expected<void> savePackProfile(const QString &path, const QList<Component::Ptr> &components);

} // namespace PackProfileFile
