#pragma once

#include "core/Expected.h"
#include "minecraft/servers/ServerEntry.h"

#include <QByteArray>
#include <QList>

#include <memory>

// The game's server list file "servers.dat": one uncompressed NBT root compound with an empty
// name, holding the list "servers" of one compound per server.
namespace ServerListFile {

struct Contents {
    QList<ServerEntry> entries;
    // The root's keys other than "servers", written back as they were. Null when none.
    std::shared_ptr<const nbt::tag_compound> otherTags;
};

// The entries of the file's bytes; the reason when they are no server list this program can
// edit without losing any of it (then the file must be left alone).
Expected<Contents> fromBytes(const QByteArray &bytes);
// A list of thousands of servers, each with its icon, stays far below this; a larger file is
// not read.
constexpr qint64 maxFileBytes = 32 * 1024 * 1024;
// The entries of the file at path (read, then fromBytes); a file larger than maxFileBytes is
// refused unread. Blocks: for a worker.
Expected<Contents> read(const QString &path);
// The file's bytes for the contents: names and addresses trimmed, an icon Base64-encoded, the
// texture policy as the byte "acceptTextures" unless it is Ask, the other tags as they were.
Expected<QByteArray> toBytes(const Contents &contents);

} // namespace ServerListFile
