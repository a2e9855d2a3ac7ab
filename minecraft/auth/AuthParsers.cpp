/*
 * Reads the replies of the login services into tokens and profiles, and maps texture addresses to
 * the HTTPS base. Each reader parses the root object, checks the fields it needs one by one and
 * sets the validity to Certain only at the end. Fields are written to the output as they are
 * checked, so after a false result the output may be partly filled and must not be used as a
 * whole. The texture helpers at the end also serve profiles that are loaded from the accounts
 * file.
 */
#include "minecraft/auth/AuthParsers.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "minecraft/auth/AuthStep.h"
#include "minecraft/auth/CredentialsLog.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <cmath>

namespace AuthParsers {

namespace {

const QString classicVariant = QStringLiteral("CLASSIC");
const QString slimVariant = QStringLiteral("SLIM");

// Used only to name the service in warnings.
QString xboxUserAuthHost()
{
    return AppServices::loginServicesInUse().xboxUserAuthSiteName;
}

QString minecraftServicesHost()
{
    // Only the host part of the base address is taken, for use in warnings.
    return QUrl(AppServices::loginServicesInUse().minecraftServicesBase).host();
}

// The default skin's variant follows from the profile id, as the game picks it.
QString variantForProfileId(const QString &id)
{
    // The id may come with or without dashes: the 36 characters of the dashed form shrink to 32
    // digits.
    QString digits = id;
    digits.remove(QLatin1Char('-'));
    if (digits.size() != 32)
        return classicVariant;
    bool ok = false;
    // The 32 digits are read as two 64-bit halves of 16 digits each. A half that is not
    // hexadecimal counts as zero instead of failing.
    quint64 hi = digits.left(16).toULongLong(&ok, 16);
    if (!ok)
        hi = 0;
    quint64 lo = digits.right(16).toULongLong(&ok, 16);
    if (!ok)
        lo = 0;
    // This folds the id the way Java's UUID.hashCode() does, and only the lowest bit matters. That
    // bit is the parity of the last bits of digits 8, 16, 24 and 32. An id of zeros ending in 1
    // gives 1 and so SLIM; with digit 8 also 1 the two cancel out and the result is CLASSIC.
    const quint64 h = (hi >> 32) ^ hi ^ (lo >> 32) ^ lo;
    return (h & 1) ? slimVariant : classicVariant;
}

// The texture payload of the first "textures" property that decodes to something.
QByteArray texturePayload(const QJsonObject &profile)
{
    const QJsonArray properties = profile.value(QStringLiteral("properties")).toArray();
    for (const QJsonValue &property : properties) {
        const QJsonObject object = property.toObject();
        const QJsonValue name = object.value(QStringLiteral("name"));
        const QJsonValue value = object.value(QStringLiteral("value"));
        if (name.toString() != QLatin1String("textures") || !value.isString())
            continue;
        // Strict decoding makes a damaged value fail as a whole, so the search moves on to the
        // next property instead of returning garbled bytes.
        const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && !decoded.decoded.isEmpty())
            return decoded.decoded;
    }
    // An empty result means nothing usable was found; readTexturedProfile treats that as an error.
    return {};
}

} // namespace

// On a wrong type the target keeps its old value, and an undefined value from a missing key counts
// as a wrong type.
bool stringValue(const QJsonValue &value, QString &text)
{
    if (!value.isString())
        return false;
    text = value.toString();
    return true;
}

bool dateTimeValue(const QJsonValue &value, QDateTime &time)
{
    if (!value.isString())
        return false;
    // The assignment comes before the check, so a text that is not an ISO date leaves the target
    // invalid, not unchanged.
    time = QDateTime::fromString(value.toString(), Qt::ISODate);
    return time.isValid();
}

// Takes the times, the token and the display claims from an Xbox token reply. The name argument
// serves only to label log lines.
bool readXboxTokenResponse(const QByteArray &data, AccountToken &output, const QString &name)
{
    qDebug() << "Parsing" << name;
    // The reply carries the token itself, so its text goes through censored() and into the
    // credentials category only.
    qCDebug(authCredentialsCategory).noquote() << CredentialsLog::censored(data);
    const auto root = Json::parseObjectOrError(data, QStringLiteral("xbox live auth response"));
    if (!root) {
        qWarning() << "Failed to parse response from" << xboxUserAuthHost() << "as JSON:" << root.error();
        return false;
    }
    if (!dateTimeValue(root->value(QStringLiteral("IssueInstant")), output.issueInstant)) {
        qWarning() << "User IssueInstant is not a timestamp";
        return false;
    }
    if (!dateTimeValue(root->value(QStringLiteral("NotAfter")), output.notAfter)) {
        qWarning() << "User NotAfter is not a timestamp";
        return false;
    }
    if (!stringValue(root->value(QStringLiteral("Token")), output.token)) {
        qWarning() << "User Token is not a string";
        return false;
    }
    // toObject() gives an empty object when "DisplayClaims" is missing, so the array test below
    // covers that case too.
    const QJsonValue xui =
        root->value(QStringLiteral("DisplayClaims")).toObject().value(QStringLiteral("xui"));
    if (!xui.isArray()) {
        qWarning() << "Missing xui claims array";
        return false;
    }
    bool foundUhs = false;
    const QJsonArray claims = xui.toArray();
    for (const QJsonValue &element : claims) {
        const QJsonObject claim = element.toObject();
        // Entries that are not objects or lack "uhs" are passed over; the first one that has it is
        // used and the rest are ignored.
        if (!element.isObject() || !claim.contains(QStringLiteral("uhs")))
            continue;
        // Every claim of the chosen object is kept, not just "uhs": an object with "uhs" and one
        // other text adds two entries to extra. A single claim that is not a string fails the
        // whole reply.
        for (auto it = claim.constBegin(); it != claim.constEnd(); ++it) {
            QString claimText;
            if (!stringValue(it.value(), claimText)) {
                qWarning() << "display claim" << it.key() << "is not a string...";
                return false;
            }
            output.extra.insert(it.key(), claimText);
        }
        foundUhs = true;
        break;
    }
    if (!foundUhs) {
        qWarning() << "Missing uhs";
        return false;
    }
    output.validity = TokenValidity::Certain;
    qDebug() << name << "is valid.";
    return true;
}

// Reads the game-services token. The reply is read for a lifetime in seconds and not for points in
// time, so both times are worked out here from the local clock.
bool readLauncherLoginResponse(const QByteArray &data, AccountToken &output)
{
    qDebug() << "Parsing Mojang response...";
    qCDebug(authCredentialsCategory).noquote() << CredentialsLog::censored(data);
    const auto root = Json::parseObjectOrError(data, QStringLiteral("mojang login response"));
    if (!root) {
        qWarning() << "Failed to parse response from" << minecraftServicesHost()
                   << "/launcher/login as JSON:" << root.error();
        return false;
    }
    const QJsonValue expiresIn = root->value(QStringLiteral("expires_in"));
    if (!expiresIn.isDouble()) {
        qWarning() << "expires_in is not a valid number";
        return false;
    }
    output.issueInstant = QDateTime::currentDateTimeUtc();
    // A lifetime no token has is read as none rather than overflowing the addition.
    const double seconds = std::trunc(expiresIn.toDouble());
    // A lifetime of 86400.7 is cut to 86400 and ends exactly one day after issue. One of 2e12
    // fails the test, so notAfter equals issueInstant. The test also keeps the cast to qint64
    // within range.
    output.notAfter =
        std::abs(seconds) < 1e12 ? output.issueInstant.addSecs(qint64(seconds)) : output.issueInstant;
    // The user name has to be present as text for the reply to count as well formed, but its value
    // is not kept.
    if (!root->value(QStringLiteral("username")).isString()) {
        qWarning() << "username is not valid";
        return false;
    }
    if (!stringValue(root->value(QStringLiteral("access_token")), output.token)) {
        qWarning() << "access_token is not valid";
        return false;
    }
    output.validity = TokenValidity::Certain;
    qDebug() << "Mojang response is valid.";
    return true;
}

// Id and name are mandatory, while skins and capes are optional: an entry that lacks a field is
// skipped without failing the profile.
bool readMinecraftProfile(const QByteArray &data, AccountProfile &output)
{
    qDebug() << "Parsing Minecraft profile...";
    qCDebug(authCredentialsCategory).noquote() << CredentialsLog::censored(data);
    const auto root = Json::parseObjectOrError(data, QStringLiteral("xbox live profile response"));
    if (!root) {
        qWarning() << "Failed to parse response from" << xboxUserAuthHost() << "as JSON:" << root.error();
        return false;
    }
    const QJsonValue id = root->value(QStringLiteral("id"));
    if (!id.isString()) {
        qWarning() << "Minecraft profile id is not a string";
        return false;
    }
    output.id = id.toString();
    if (!stringValue(root->value(QStringLiteral("name")), output.name)) {
        qWarning() << "Minecraft profile name is not a string";
        return false;
    }

    // A missing or mistyped "skins" acts as an empty array. If no entry qualifies, output.skin is
    // left as it was.
    const QJsonArray skins = root->value(QStringLiteral("skins")).toArray();
    for (const QJsonValue &element : skins) {
        const QJsonObject skin = element.toObject();
        AccountSkin read;
        QString state;
        // The first active skin with all its texts wins and ends the loop; inactive skins are not
        // stored.
        if (!stringValue(skin.value(QStringLiteral("id")), read.id) ||
            !stringValue(skin.value(QStringLiteral("state")), state) || state != QLatin1String("ACTIVE") ||
            !stringValue(skin.value(QStringLiteral("url")), read.url) ||
            !stringValue(skin.value(QStringLiteral("variant")), read.variant))
            continue;
        read.url = secureTextureUrl(read.url);
        output.skin = read;
        break;
    }

    // Collected apart and assigned after the loop, so a reply without an active cape clears
    // currentCape. If several are active, the last one counts.
    QString wornCape;
    const QJsonArray capes = root->value(QStringLiteral("capes")).toArray();
    for (const QJsonValue &element : capes) {
        const QJsonObject cape = element.toObject();
        AccountCape read;
        QString state;
        // Unlike skins, inactive capes are kept too; the state only decides which one is worn.
        if (!stringValue(cape.value(QStringLiteral("id")), read.id) ||
            !stringValue(cape.value(QStringLiteral("state")), state) ||
            !stringValue(cape.value(QStringLiteral("url")), read.url) ||
            !stringValue(cape.value(QStringLiteral("alias")), read.alias))
            continue;
        // Only a stored cape can be worn: the accounts file keeps the worn id only when it names
        // one of the stored capes.
        if (state == QLatin1String("ACTIVE"))
            wornCape = read.id;
        read.url = secureTextureUrl(read.url);
        output.capes.insert(read.id, read);
    }
    output.currentCape = wornCape;
    output.validity = TokenValidity::Certain;
    return true;
}

// Reads a profile whose textures are nested: the outer object holds id, name and properties, and
// one property holds a second JSON document as Base64 text. Both layers must parse.
bool readTexturedProfile(const QByteArray &data, AccountProfile &output)
{
    qDebug() << "Parsing Minecraft profile...";
    qCDebug(authCredentialsCategory).noquote() << CredentialsLog::censored(data);
    const auto root = Json::parseObjectOrError(data, QStringLiteral("mojang minecraft profile"));
    if (!root) {
        qWarning() << "Failed to parse response as JSON:" << root.error();
        return false;
    }
    if (!stringValue(root->value(QStringLiteral("id")), output.id)) {
        qWarning() << "Minecraft profile id is not a string";
        return false;
    }
    if (!stringValue(root->value(QStringLiteral("name")), output.name)) {
        qWarning() << "Minecraft profile name is not a string";
        return false;
    }

    const QByteArray payload = texturePayload(*root);
    if (payload.isEmpty()) {
        qWarning() << "No texture payload data";
        return false;
    }
    const auto textureRoot = Json::parseObjectOrError(payload, QStringLiteral("session texture payload"));
    if (!textureRoot) {
        qWarning() << "Failed to parse response as JSON:" << textureRoot.error();
        return false;
    }
    const QJsonValue texturesValue = textureRoot->value(QStringLiteral("textures"));
    if (!texturesValue.isObject()) {
        qWarning() << "No textures array in response";
        return false;
    }

    AccountSkin skin;
    skin.id = QStringLiteral("00000000-0000-0000-0000-000000000000");
    // The defaults are set before the textures are looked at, so a payload without "SKIN" still
    // ends with a skin. The variant is derived from output.id, which therefore has to be read
    // first.
    skin.variant = variantForProfileId(output.id);
    skin.url = defaultSkinUrl(skin.variant);
    bool hasCape = false;
    AccountCape cape;
    const QJsonObject textures = texturesValue.toObject();
    // Results go into locals, so the order of the keys does not matter. Keys other than "SKIN" and
    // "CAPE" and values that are not objects are ignored.
    for (auto it = textures.constBegin(); it != textures.constEnd(); ++it) {
        if (!it.value().isObject())
            continue;
        const QJsonObject texture = it.value().toObject();
        if (it.key() == QLatin1String("SKIN")) {
            // An entry that exists but has no text address is an error; it does not fall back to
            // the default skin.
            if (!stringValue(texture.value(QStringLiteral("url")), skin.url)) {
                qWarning() << "Skin url is not a string";
                return false;
            }
            skin.url = secureTextureUrl(skin.url);
            if (const QJsonValue model =
                    texture.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("model"));
                model.isString())
                skin.variant = model.toString();
        } else if (it.key() == QLatin1String("CAPE")) {
            if (!stringValue(texture.value(QStringLiteral("url")), cape.url)) {
                qWarning() << "Cape url is not a string";
                return false;
            }
            cape.url = secureTextureUrl(cape.url);
            cape.alias = QStringLiteral("cape");
            hasCape = true;
        }
    }

    // Skin and cape reach the output only after the loop has passed, so a bad texture entry leaves
    // both as they were, though id and name are already written.
    output.skin = skin;
    if (hasCape) {
        output.capes.clear();
        output.capes.insert(QStringLiteral("cape"), cape);
        output.currentCape = QStringLiteral("cape");
    }
    output.validity = TokenValidity::Certain;
    return true;
}

// Swaps the plain HTTP texture base for the HTTPS one. A text that does not contain the HTTP base
// comes back unchanged, so other addresses pass through as they are.
QString secureTextureUrl(const QString &url)
{
    const LoginServices services = AppServices::loginServicesInUse();
    // Replacing an empty text would put the base between every character.
    if (services.textureHttpBase.isEmpty())
        return url;
    return QString(url).replace(services.textureHttpBase, services.textureHttpsBase, Qt::CaseSensitive);
}

QString defaultSkinUrl(const QString &variant)
{
    const QString base = AppServices::loginServicesInUse().textureHttpsBase;
    // Only the exact text "SLIM" selects the slim texture; any other variant gets the classic one,
    // so the result is never missing. The HTTPS base is used directly and needs no conversion.
    if (variant == slimVariant)
        return base +
               QStringLiteral("/texture/83cee5ca6afcdb171285aa00e8049c297b2dbeba0efb8ff970a5677a1b644032");
    return base + QStringLiteral("/texture/1a4af718455d4aab528e7a61f86fa25e6a369d1768dcb13f7df319a713eb810b");
}

} // namespace AuthParsers
