#pragma once

#include <QMap>
#include <QSet>

// What a local file is, as the file classifier of the local resources answers.
namespace LocalResourceUtils {

enum class ResourceKind : quint8 {
    Mod = 0,
    ResourcePack = 1,
    ShaderPack = 2,
    DataPack = 4,
    WorldSave = 5,
    TexturePack = 7, // the packs of game versions before 1.6
    Unidentified = 8,
};

// Untranslated display names in the translation context "QObject"; translate when shown.
extern const QMap<ResourceKind, const char *> kindNames;

// Kinds that go to the import-resource dialog; any other file is offered as a pack to import
// as a new instance.
extern const QSet<ResourceKind> importableKinds;

} // namespace LocalResourceUtils
