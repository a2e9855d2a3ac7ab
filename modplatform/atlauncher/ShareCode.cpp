/*
 * Turns the JSON reply to a share-code lookup into records, one reader per nesting level: the
 * reply itself, the choice under "data", and an entry of "mods.optional". Each reader hands an
 * inner reader's error up unchanged, so a bad mod entry makes readShareCodeResponse fail with that
 * entry's text. After a failure the record holds whatever was read before it, so callers use it
 * only when the read succeeded.
 */
#include "modplatform/atlauncher/ShareCode.h"

#include "core/text/Json.h"

#include <QJsonArray>

namespace ATLauncher {

Expected<void> readShareCodeResponse(const QJsonObject &object, ShareCodeResponse &response)
{
    const auto error = Json::boolMemberOrError(object, QStringLiteral("error"));
    if (!error)
        return Unexpected(error.error());
    response.error = *error;
    const auto code = Json::integerMemberOrError(object, QStringLiteral("code"));
    if (!code)
        return Unexpected(code.error());
    response.code = *code;
    // An absent or null message is accepted and leaves the field as it was; any other value goes
    // through the string reader, whose error ends the read.
    if (object.contains(QStringLiteral("message")) && !object.value(QStringLiteral("message")).isNull()) {
        const auto message = Json::stringMemberOrError(object, QStringLiteral("message"));
        if (!message)
            return Unexpected(message.error());
        response.message = *message;
    }
    // A reply that reports an error counts as a successful read and leaves data untouched, so the
    // caller has to check response.error before using data.
    if (response.error)
        return {};
    const auto data = Json::objectMemberOrError(object, QStringLiteral("data"));
    if (!data)
        return Unexpected(data.error());
    return readShareCode(*data, response.data);
}

Expected<void> readShareCode(const QJsonObject &object, ShareCode &code)
{
    const auto pack = Json::stringMemberOrError(object, QStringLiteral("pack"));
    if (!pack)
        return Unexpected(pack.error());
    code.pack = *pack;
    const auto version = Json::stringMemberOrError(object, QStringLiteral("version"));
    if (!version)
        return Unexpected(version.error());
    code.version = *version;
    const auto mods = Json::objectMemberOrError(object, QStringLiteral("mods"));
    if (!mods)
        return Unexpected(mods.error());
    const auto optional = Json::arrayMemberOrError(*mods, QStringLiteral("optional"));
    if (!optional)
        return Unexpected(optional.error());
    for (const QJsonValue &value : *optional) {
        const auto modObject = Json::objectOrError(value);
        if (!modObject)
            return Unexpected(modObject.error());
        ShareCodeMod mod;
        if (auto read = readShareCodeMod(*modObject, mod); !read)
            return read;
        // Entries are added to what the list already holds, in the reply's order, so the record
        // passed in should start empty.
        code.mods.append(mod);
    }
    return {};
}

Expected<void> readShareCodeMod(const QJsonObject &object, ShareCodeMod &mod)
{
    const auto selected = Json::boolMemberOrError(object, QStringLiteral("selected"));
    if (!selected)
        return Unexpected(selected.error());
    mod.selected = *selected;
    const auto name = Json::stringMemberOrError(object, QStringLiteral("name"));
    if (!name)
        return Unexpected(name.error());
    mod.name = *name;
    return {};
}

} // namespace ATLauncher
