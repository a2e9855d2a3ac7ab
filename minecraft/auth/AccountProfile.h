#pragma once

#include "minecraft/auth/AccountToken.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

struct AccountSkin {
    QString id;
    QString url;
    QString variant; // "CLASSIC" or "SLIM", as the game services say
    QByteArray data; // the image as downloaded, normally a PNG
};

struct AccountCape {
    QString id;
    QString url;
    QString alias;   // the cape's display name
    QByteArray data; // the image; may be empty
};

// The game profile of an account: player name and id, the skin and every cape it owns.
struct AccountProfile {
    QString id; // 32 hexadecimal digits; empty when the account has no game profile
    QString name;
    AccountSkin skin;
    QString currentCape; // id of the cape worn; empty for none
    QMap<QString, AccountCape> capes;
    TokenValidity validity = TokenValidity::None;

    // Writes the "profile" key; nothing for a profile without an id.
    void writeJson(QJsonObject &object) const;
    // Reads the "profile" key. A malformed profile logs a warning and leaves the whole profile
    // empty (validity None), so a damaged entry never half-fills it; false then. A missing or
    // empty profile is not malformed.
    bool readJson(const QJsonObject &object);
};
