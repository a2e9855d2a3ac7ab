#pragma once

#include <QString>

// The game mode of a world as its level data stores it.
struct GameType {
    enum Mode : qint8 { Unknown = -1, Survival = 0, Creative = 1, Adventure = 2, Spectator = 3 };

    GameType() = default;
    // A stored number: the modes the game knows keep their value, any other is Unknown.
    explicit GameType(qint32 raw);

    // The translated name of the mode; "Unknown (n)" for a number no mode has, "Undefined"
    // when the level data holds none.
    QString toDisplayString() const;
    // The same, untranslated, for the log.
    QString toLogString() const;

    Mode mode = Unknown;
    qint32 rawValue = 0;
    bool rawValueKnown = false;
};
