/*
 * Turns one JSON object of the pack index into an IndexedPack, calling readIndexedVersion for each
 * element of its version list. Required members are read first, through helpers that can return an
 * error, and the first error ends the read and is passed up unchanged. Optional members come after
 * them and fall back to defaults instead of failing.
 */
#include "modplatform/atlauncher/IndexedPack.h"

#include "core/text/Json.h"
#include "net/WebUrl.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace ATLauncher {

// Expects a fresh pack: versions are appended without clearing the list, and after an error the
// members read so far stay set.
Expected<void> readIndexedPack(IndexedPack &pack, const QJsonObject &object)
{
    const auto id = Json::integerMemberOrError(object, QStringLiteral("id"));
    if (!id)
        return Unexpected(id.error());
    pack.id = *id;
    const auto position = Json::integerMemberOrError(object, QStringLiteral("position"));
    if (!position)
        return Unexpected(position.error());
    pack.position = *position;
    const auto name = Json::stringMemberOrError(object, QStringLiteral("name"));
    if (!name)
        return Unexpected(name.error());
    pack.name = *name;
    const auto type = Json::stringMemberOrError(object, QStringLiteral("type"));
    if (!type)
        return Unexpected(type.error());
    // Anything but the exact text "private" counts as public, so an unknown type is no error.
    pack.type = *type == QLatin1String("private") ? PackType::Private : PackType::Public;

    const auto versions = Json::arrayMemberOrError(object, QStringLiteral("versions"));
    if (!versions)
        return Unexpected(versions.error());
    for (const QJsonValue &value : *versions) {
        const auto versionObject = Json::objectOrError(value);
        if (!versionObject)
            return Unexpected(versionObject.error());
        IndexedVersion version;
        if (auto read = readIndexedVersion(version, *versionObject); !read)
            return read;
        pack.versions.append(version);
    }

    // When missing or of another kind, these two become false and empty text.
    pack.system = object.value(QStringLiteral("system")).toBool(false);
    pack.description = object.value(QStringLiteral("description")).toString();
    // Optional; shown as a link, so nothing but a web address is taken.
    const QString website = object.value(QStringLiteral("websiteURL")).toString();
    if (WebUrl::isWeb(QUrl(website)))
        pack.websiteUrl = website;
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9]"));
    // "My Pack 2!" gives "mypack2.png"; a name without ASCII letters or digits gives just ".png".
    pack.safeName = QString(pack.name).remove(unsafe).toLower() + QStringLiteral(".png");
    return {};
}

Expected<void> readIndexedVersion(IndexedVersion &version, const QJsonObject &object)
{
    const auto name = Json::stringMemberOrError(object, QStringLiteral("version"));
    if (!name)
        return Unexpected(name.error());
    version.version = *name;
    const auto minecraft = Json::stringMemberOrError(object, QStringLiteral("minecraft"));
    if (!minecraft)
        return Unexpected(minecraft.error());
    version.minecraft = *minecraft;
    return {};
}

} // namespace ATLauncher
