#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One file of a client channel, placed below the instance's game folder.
struct ClientFileEntry {
    QString path;      // relative to the game folder; never empty
    QString url;       // https address; may be empty
    QString source;    // a file of the client folders, with or without "bundled:"; wins over url
    QByteArray sha256; // expected digest as hexadecimal text; may be empty
    bool required = true;
};

// What the dashboard's selectors show of a channel: everything but its files.
struct ClientChannelInfo {
    QString id;
    QString name;
    QString version;
    QString minecraft;
    QString fabricLoader;
};

// One release channel of the managed client.
struct ClientChannel {
    QString id;   // never empty; compared case-sensitively
    QString name; // the id when the manifest names none
    QString version;
    QString minecraft; // never empty
    QString fabricLoader;
    QList<ClientFileEntry> files;

    ClientChannelInfo info() const { return {id, name, version, minecraft, fabricLoader}; }
};

// The client manifest: the channels in manifest order, never empty once loaded.
struct ClientManifest {
    QString defaultChannel = QStringLiteral("stable");
    QList<ClientChannel> channels;
};
