#pragma once

#include "minecraft/auth/AccountProfile.h"
#include "minecraft/auth/AccountToken.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

// Readers of the replies of the Xbox Live token services and of the game services. Each writes
// into the caller's token or profile field by field as it reads, and on the first problem logs
// one warning naming it and returns false (fields read so far stay written). Reply bodies go
// to the credentials log category only.
namespace AuthParsers {

// A string value into text; false, text untouched, for anything else.
bool stringValue(const QJsonValue &value, QString &text);
// An ISO 8601 text into a date-time; false when it is no text or no valid time.
bool dateTimeValue(const QJsonValue &value, QDateTime &time);

// The user-token and XSTS replies; name only labels the log lines.
bool readXboxTokenResponse(const QByteArray &data, AccountToken &output, const QString &name);
// The game-services login reply, into the game token.
bool readLauncherLoginResponse(const QByteArray &data, AccountToken &output);
// The game-services profile reply.
bool readMinecraftProfile(const QByteArray &data, AccountProfile &output);
// A profile of the session service with its texture payload (another player's skin).
bool readTexturedProfile(const QByteArray &data, AccountProfile &output);

// The texture address with the texture host's plain-HTTP base replaced by its HTTPS base.
QString secureTextureUrl(const QString &url);
// The texture host's address of the default skin of "CLASSIC" or "SLIM".
QString defaultSkinUrl(const QString &variant);

} // namespace AuthParsers
