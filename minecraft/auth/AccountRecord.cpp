/*
 * Translates one account between its record and its JSON entry. The "type" text decides which
 * token groups take part: a Microsoft account has four and its client id, an offline account only
 * "ygg". Tokens and profile read and write their own keys in the shared object, so the key names
 * here must be the same in both directions.
 */
#include "minecraft/auth/AccountRecord.h"

#include <QDebug>

bool AccountRecord::readFromJson(const QJsonObject &object)
{
    const QJsonValue typeValue = object.value(QStringLiteral("type"));
    if (!typeValue.isString()) {
        qWarning() << "Failed to parse account data: type is missing.";
        return false;
    }
    const QString typeText = typeValue.toString();
    if (typeText == QLatin1String("MSA")) {
        type = AccountType::MSA;
    } else if (typeText == QLatin1String("Offline")) {
        type = AccountType::Offline;
    } else {
        qWarning() << "Failed to parse account data: type is not recognized.";
        return false;
    }

    if (type == AccountType::MSA) {
        if (const QJsonValue clientId = object.value(QStringLiteral("msa-client-id")); clientId.isString())
            msaClientId = clientId.toString();
        // A group that is missing leaves its token untouched, so the defaults of a new record
        // stand for "no token" here.
        msaToken.readGroup(object, QStringLiteral("msa"));
        userToken.readGroup(object, QStringLiteral("utoken"));
        xstsToken.readGroup(object, QStringLiteral("xrp-mc"));
    }
    gameToken.readGroup(object, QStringLiteral("ygg"));
    // Offline accounts of older versions carried this text where the game expects "0".
    if (gameToken.token == QLatin1String("offline"))
        gameToken.token = QStringLiteral("0");

    // The result is not checked on purpose of loading: a malformed profile leaves an empty one
    // with validity None, and the account still loads with its tokens.
    profile.readJson(object);
    validity = profile.validity;
    return true;
}

QJsonObject AccountRecord::toJson() const
{
    QJsonObject out;
    if (type == AccountType::MSA) {
        out.insert(QStringLiteral("type"), QStringLiteral("MSA"));
        out.insert(QStringLiteral("msa-client-id"), msaClientId);
        msaToken.writeGroup(out, QStringLiteral("msa"));
        userToken.writeGroup(out, QStringLiteral("utoken"));
        xstsToken.writeGroup(out, QStringLiteral("xrp-mc"));
    } else {
        out.insert(QStringLiteral("type"), QStringLiteral("Offline"));
    }
    gameToken.writeGroup(out, QStringLiteral("ygg"));
    profile.writeJson(out);
    return out;
}

QString AccountRecord::profileName() const
{
    if (profile.name.isEmpty())
        return tr("No Minecraft profile");
    return profile.name;
}
