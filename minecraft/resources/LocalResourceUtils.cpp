/*
 * Finds a file's kind by running the resource readers on it until one accepts, and holds the
 * tables that name the kinds and tell which of them can be imported. The reader list and the two
 * tables are separate, so a new kind has to be entered in each one that concerns it.
 */
#include "minecraft/resources/LocalResourceUtils.h"

#include "minecraft/packs/datapacks/DataPackUtils.h"
#include "minecraft/mod/ModUtils.h"
#include "minecraft/packs/shaderpacks/ShaderPackUtils.h"
#include "minecraft/packs/texturepacks/TexturePackUtils.h"
#include "minecraft/packs/worldsaves/WorldSaveUtils.h"

#include <QDebug>
#include <QtGlobal>

#include <functional>

const QSet<LocalResourceType> importableResourceTypes = {
    LocalResourceType::Mod,      LocalResourceType::ResourcePack, LocalResourceType::ShaderPack,
    LocalResourceType::DataPack, LocalResourceType::WorldSave,    LocalResourceType::TexturePack,
};

namespace LocalResourceUtils {

// The macro only marks the strings for extraction. A kind without an entry would give a null
// pointer from value().
const QMap<LocalResourceType, const char *> typeNames = {
    {LocalResourceType::ResourcePack, QT_TRANSLATE_NOOP("QObject", "resource pack")},
    {LocalResourceType::TexturePack, QT_TRANSLATE_NOOP("QObject", "texture pack")},
    {LocalResourceType::DataPack, QT_TRANSLATE_NOOP("QObject", "data pack")},
    {LocalResourceType::ShaderPack, QT_TRANSLATE_NOOP("QObject", "shader pack")},
    {LocalResourceType::WorldSave, QT_TRANSLATE_NOOP("QObject", "world save")},
    {LocalResourceType::Mod, QT_TRANSLATE_NOOP("QObject", "mod")},
    {LocalResourceType::Unidentified, QT_TRANSLATE_NOOP("QObject", "unknown")},
};

LocalResourceType classifyFile(const QFileInfo &file)
{
    // A folder ends here too, before any reader runs, even if its content would suit one.
    if (!file.exists() || !file.isFile()) {
        qDebug().noquote() << "Can't find" << file.absolutePath();
        return LocalResourceType::Unidentified;
    }
    struct Check {
        std::function<bool(const QFileInfo &)> accepts;
        LocalResourceType type;
        const char *text;
    };
    // The order is part of the result: a file that both the resource pack and the texture pack
    // reader accept is a ResourcePack, because that row comes first. Moving a row can change the
    // answer for such files.
    const Check checks[] = {
        {&ModUtils::validate, LocalResourceType::Mod, "is a mod"},
        {&ResourcePackUtils::validate, LocalResourceType::ResourcePack, "is a resource pack"},
        {&TexturePackUtils::validate, LocalResourceType::TexturePack, "is a pre 1.6 texture pack"},
        {&WorldSaveUtils::validate, LocalResourceType::WorldSave, "is a world save"},
        {&ShaderPackUtils::validate, LocalResourceType::ShaderPack, "is a shader pack"},
    };
    for (const Check &check : checks) {
        if (check.accepts(file)) {
            qDebug().noquote() << file.fileName() << check.text;
            return check.type;
        }
    }
    qDebug().noquote() << "Can't Identify" << file.fileName();
    return LocalResourceType::Unidentified;
}

} // namespace LocalResourceUtils
