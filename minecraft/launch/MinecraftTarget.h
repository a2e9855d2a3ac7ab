#pragma once

#include <QString>
#include <QStringView>

#include <memory>

// Where the game goes once it has started: a server to join (address and port) or a world to
// open. A server target has an address; a world target has a world and no address, and its
// port means nothing.
struct MinecraftTarget {
    using Ptr = std::shared_ptr<MinecraftTarget>;

    static constexpr quint16 defaultPort = 25565;

    QString address;
    quint16 port = defaultPort;
    QString world;

    // Reads "host", "host:port", "[IPv6]" or "[IPv6]:port"; an IPv6 address without brackets is
    // taken whole. A port that is no number from 0 to 65535 is refused with a warning and
    // leaves the default port. With isWorld the text is the world name, as it is.
    static MinecraftTarget fromText(QStringView text, bool isWorld = false);
    // The server when one is named, else the world when one is named, else no target.
    static Ptr fromServerOrWorld(const QString &server, const QString &world);
};
