/*
 * Holds two constant tables over the resource kinds, their display names and the set that is
 * importable.
 */
#include "minecraft/mod/LocalResourceUtils.h"

#include <QtGlobal>

namespace LocalResourceUtils {

// QT_TRANSLATE_NOOP only marks the text for extraction; the literal stays English.
const QMap<ResourceKind, const char *> kindNames = {
    {ResourceKind::ResourcePack, QT_TRANSLATE_NOOP("QObject", "resource pack")},
    {ResourceKind::TexturePack, QT_TRANSLATE_NOOP("QObject", "texture pack")},
    {ResourceKind::DataPack, QT_TRANSLATE_NOOP("QObject", "data pack")},
    {ResourceKind::ShaderPack, QT_TRANSLATE_NOOP("QObject", "shader pack")},
    {ResourceKind::WorldSave, QT_TRANSLATE_NOOP("QObject", "world save")},
    {ResourceKind::Mod, QT_TRANSLATE_NOOP("QObject", "mod")},
    {ResourceKind::Unidentified, QT_TRANSLATE_NOOP("QObject", "unknown")},
};

// Unidentified is named above but left out here, so contains() answers false for it.
const QSet<ResourceKind> importableKinds = {
    ResourceKind::Mod,
    ResourceKind::ResourcePack,
    ResourceKind::ShaderPack,
    ResourceKind::DataPack,
    ResourceKind::WorldSave,
    ResourceKind::TexturePack,
};

} // namespace LocalResourceUtils
