/*
 * Turns the stored game mode number into a Mode and into text, translated for display or plain for
 * the log.
 */
#include "minecraft/world/GameType.h"

#include <QCoreApplication>

namespace {

// The untranslated name of a mode the game knows; null for Unknown.
const char *gameTypeName(GameType::Mode mode)
{
    switch (mode) {
    case GameType::Survival:
        return QT_TRANSLATE_NOOP("GameType", "Survival");
    case GameType::Creative:
        return QT_TRANSLATE_NOOP("GameType", "Creative");
    case GameType::Adventure:
        return QT_TRANSLATE_NOOP("GameType", "Adventure");
    case GameType::Spectator:
        return QT_TRANSLATE_NOOP("GameType", "Spectator");
    case GameType::Unknown:
        break;
    }
    return nullptr;
}

} // namespace

// Survival is 0 and Spectator 3, so 2 becomes Adventure, while 4 leaves mode at Unknown and lives
// on in rawValue for the "Unknown (4)" text.
GameType::GameType(qint32 raw) : rawValue(raw), rawValueKnown(true)
{
    if (raw >= Survival && raw <= Spectator)
        mode = Mode(raw);
}

QString GameType::toDisplayString() const
{
    // gameTypeName gives null for Unknown, so this test has to come before its result is used.
    if (mode != Unknown)
        return QCoreApplication::translate("GameType", gameTypeName(mode));
    if (rawValueKnown)
        return QCoreApplication::translate("GameType", "Unknown (%1)").arg(rawValue);
    return QCoreApplication::translate("GameType", "Undefined");
}

QString GameType::toLogString() const
{
    if (mode != Unknown)
        return QString::fromLatin1(gameTypeName(mode));
    if (rawValueKnown)
        return QStringLiteral("Unknown (%1)").arg(rawValue);
    return QStringLiteral("Undefined");
}
