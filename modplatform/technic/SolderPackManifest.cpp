/*
 * Turns the JSON replies of a Solder server into records, stopping at the first value that does
 * not fit. A build's reader calls readSolderMod for each entry of its list, and errors are handed
 * up unchanged. Lists are appended to and not cleared, so callers should pass a fresh record.
 */
#include "modplatform/technic/SolderPackManifest.h"

#include "core/text/Json.h"
#include "minecraft/modindex/Hashing.h"

#include <QJsonArray>

namespace Technic {

Expected<void> readSolderPack(SolderPack &pack, const QJsonObject &object)
{
    const auto recommended = Json::stringMemberOrError(object, QStringLiteral("recommended"));
    if (!recommended)
        return Unexpected(recommended.error());
    pack.recommended = *recommended;
    const auto latest = Json::stringMemberOrError(object, QStringLiteral("latest"));
    if (!latest)
        return Unexpected(latest.error());
    pack.latest = *latest;
    const auto builds = Json::arrayMemberOrError(object, QStringLiteral("builds"));
    if (!builds)
        return Unexpected(builds.error());
    for (const QJsonValue &value : *builds) {
        const auto build = Json::stringOrError(value);
        if (!build)
            return Unexpected(build.error());
        pack.builds.append(*build);
    }
    return {};
}

Expected<void> readSolderPackBuild(SolderPackBuild &build, const QJsonObject &object)
{
    const auto minecraft = Json::stringMemberOrError(object, QStringLiteral("minecraft"));
    if (!minecraft)
        return Unexpected(minecraft.error());
    build.minecraft = *minecraft;
    const auto mods = Json::arrayMemberOrError(object, QStringLiteral("mods"));
    if (!mods)
        return Unexpected(mods.error());
    for (const QJsonValue &value : *mods) {
        const auto modObject = Json::objectOrError(value);
        if (!modObject)
            return Unexpected(modObject.error());
        SolderMod mod;
        // The entry is read into a local record and appended only when complete: if the second of
        // three fails, the list holds just the first.
        if (auto read = readSolderMod(mod, *modObject); !read)
            return read;
        build.mods.append(mod);
    }
    return {};
}

Expected<void> readSolderMod(SolderMod &mod, const QJsonObject &object)
{
    const auto name = Json::stringMemberOrError(object, QStringLiteral("name"));
    if (!name)
        return Unexpected(name.error());
    mod.name = *name;
    // The version is optional: a missing or non-text value becomes an empty string instead of an
    // error.
    mod.version = object.value(QStringLiteral("version")).toString();
    const auto md5 = Json::stringMemberOrError(object, QStringLiteral("md5"));
    if (!md5)
        return Unexpected(md5.error());
    // The name is read before this check because it is passed along with the hash. The text is
    // stored only after passing, so a rejected one leaves md5 as it was.
    if (const auto checked = Hashing::checkHashText(QStringLiteral("md5"), *md5, mod.name); !checked)
        return checked;
    mod.md5 = *md5;
    const auto url = Json::stringMemberOrError(object, QStringLiteral("url"));
    if (!url)
        return Unexpected(url.error());
    mod.url = *url;
    return {};
}

} // namespace Technic
