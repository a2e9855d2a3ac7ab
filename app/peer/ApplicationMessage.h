#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// One command a second process hands to the one already serving the data folder: "activate",
// "import" (argument "url") or "launch" (arguments "id", "server" or "world", "profile",
// "offline_enabled", "offline_name"). On the wire it is a compact JSON object
// {"args":{...},"command":"..."} whose argument values are all strings.
struct ApplicationMessage {
    QString command;
    QHash<QString, QString> args;

    QByteArray toJson() const;
    // Replaces this message with the one in the bytes. A missing or non-string command reads as
    // empty and non-string arguments as empty strings; bytes that are no JSON object fail.
    Expected<void> fromJson(const QByteArray &bytes);
};
