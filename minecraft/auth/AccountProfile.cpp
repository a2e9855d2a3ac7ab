/*
 * Converts a game profile to and from the "profile" object of a stored account entry. Both
 * directions share one layout: id, name, a skin object, an array of capes and the id of the worn
 * cape, with images embedded as Base64 text. Reading checks each part before taking it, collects
 * everything in a local profile and assigns that to the object only after the last check has
 * passed.
 */
#include "minecraft/auth/AccountProfile.h"

#include "minecraft/auth/AuthParsers.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonValue>

namespace {

// Skin and cape entries differ only in the key of their descriptive text: nameKey is "variant" for
// a skin and "alias" for a cape.
QJsonObject imageEntry(const QString &id, const QString &url, const char *nameKey, const QString &name,
                       const QByteArray &data)
{
    QJsonObject entry{
        {QStringLiteral("id"), id}, {QStringLiteral("url"), url}, {QString::fromLatin1(nameKey), name}};
    // An empty image writes no key at all, which readImageData reads back as an empty image.
    if (!data.isEmpty())
        entry.insert(QStringLiteral("data"), QString::fromLatin1(data.toBase64()));
    return entry;
}

bool allStrings(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    // A missing key yields an undefined value, which is not a string, so one test covers both
    // absence and a wrong type. An empty string passes.
    for (const char *key : keys) {
        if (!object.value(QLatin1String(key)).isString())
            return false;
    }
    return true;
}

// Image bytes stored as Base64 text; an absent key is an empty image.
bool readImageData(const QJsonObject &object, QByteArray &data)
{
    const QJsonValue value = object.value(QStringLiteral("data"));
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return false;
    data = QByteArray::fromBase64(value.toString().toLatin1());
    return true;
}

} // namespace

void AccountProfile::writeJson(QJsonObject &object) const
{
    if (id.isEmpty())
        return;
    QJsonObject out{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
    if (!currentCape.isEmpty())
        out.insert(QStringLiteral("cape"), currentCape);
    out.insert(QStringLiteral("skin"), imageEntry(skin.id, skin.url, "variant", skin.variant, skin.data));
    QJsonArray capeArray;
    for (const AccountCape &cape : capes)
        capeArray.append(imageEntry(cape.id, cape.url, "alias", cape.alias, cape.data));
    out.insert(QStringLiteral("capes"), capeArray);
    object.insert(QStringLiteral("profile"), out);
}

bool AccountProfile::readJson(const QJsonObject &object)
{
    *this = AccountProfile();
    const QJsonObject in = object.value(QStringLiteral("profile")).toObject();
    // toObject() turns a missing key or a value of another type into an empty object, so those
    // cases also end here as success.
    if (in.isEmpty())
        return true;

    AccountProfile read;
    const auto fail = [this](const char *why) {
        qWarning() << why;
        *this = AccountProfile();
        return false;
    };
    if (!allStrings(in, {"id", "name"}))
        return fail("mandatory profile attributes are missing or of unexpected type");
    read.id = in.value(QStringLiteral("id")).toString();
    read.name = in.value(QStringLiteral("name")).toString();

    const QJsonValue skinValue = in.value(QStringLiteral("skin"));
    if (!skinValue.isObject())
        return fail("skin is missing");
    const QJsonObject skinObject = skinValue.toObject();
    if (!allStrings(skinObject, {"id", "url", "variant"}))
        return fail("mandatory skin attributes are missing or of unexpected type");
    read.skin.id = skinObject.value(QStringLiteral("id")).toString();
    // Addresses are converted on loading too, so an entry stored with the plain HTTP texture base
    // comes out with the HTTPS one.
    read.skin.url = AuthParsers::secureTextureUrl(skinObject.value(QStringLiteral("url")).toString());
    read.skin.variant = skinObject.value(QStringLiteral("variant")).toString();
    if (!readImageData(skinObject, read.skin.data))
        return fail("skin data is something unexpected");

    const QJsonValue capesValue = in.value(QStringLiteral("capes"));
    if (!capesValue.isArray())
        return fail("capes is not an array!");
    const QJsonArray capeArray = capesValue.toArray();
    for (const QJsonValue &capeValue : capeArray) {
        if (!capeValue.isObject())
            return fail("cape is not an object!");
        const QJsonObject capeObject = capeValue.toObject();
        if (!allStrings(capeObject, {"id", "url", "alias"}))
            return fail("mandatory skin attributes are missing or of unexpected type");
        AccountCape cape;
        cape.id = capeObject.value(QStringLiteral("id")).toString();
        cape.url = AuthParsers::secureTextureUrl(capeObject.value(QStringLiteral("url")).toString());
        cape.alias = capeObject.value(QStringLiteral("alias")).toString();
        if (!readImageData(capeObject, cape.data))
            return fail("cape data is something unexpected");
        // Capes are keyed by id, so a repeated id keeps the last entry.
        read.capes.insert(cape.id, cape);
    }

    // This has to follow the cape loop, because a worn id counts only if it names a cape just
    // read. Otherwise currentCape stays empty, which is not an error.
    if (const QJsonValue worn = in.value(QStringLiteral("cape"));
        worn.isString() && read.capes.contains(worn.toString()))
        read.currentCape = worn.toString();
    read.validity = TokenValidity::Assumed;
    *this = read;
    return true;
}
