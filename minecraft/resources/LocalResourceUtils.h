#pragma once

#include <QFileInfo>
#include <QMap>
#include <QSet>

// The kind of a dropped or downloaded file, found by running the resource readers on it.
enum class LocalResourceType : quint8 {
    Mod = 0,
    ResourcePack = 1,
    ShaderPack = 2,
    DataPack = 4, // known to callers, never answered: a data pack reads as a resource pack
    WorldSave = 5,
    TexturePack = 7, // the packs of game versions before 1.6
    Unidentified = 8,
};

// The kinds that go to the import-resource dialog; any other file is offered as a pack to
// import as a new instance.
extern const QSet<LocalResourceType> importableResourceTypes;

namespace LocalResourceUtils {

// Tries mod, resource pack, texture pack, world save and shader pack in that order; the first
// reader that accepts the file decides. Runs on the caller's thread.
LocalResourceType classifyFile(const QFileInfo &file);

// Untranslated display names in the translation context "QObject"; translate when shown.
extern const QMap<LocalResourceType, const char *> typeNames;

} // namespace LocalResourceUtils
