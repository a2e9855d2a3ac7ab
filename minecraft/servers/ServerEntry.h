#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace nbt {
class tag_compound;
}

// What the game does with a server's resource pack; the order of the servers page's choices.
enum class TexturePolicy { Ask = 0, Always = 1, Never = 2 };

// One server of an instance's "servers.dat".
struct ServerEntry {
    QString name;
    QString address; // "ip" in the file, as the user typed it
    TexturePolicy acceptsTextures = TexturePolicy::Ask;
    QByteArray icon; // the image file's bytes; empty: no icon

    // The last finished status query; never stored.
    int onlinePlayers = -1;
    bool statusKnown = false;
    QString statusError; // why the last query failed; empty when it did not

    // The keys of the entry that this program does not edit (the game's own and other tools'),
    // written back as they were read. Null when there were none. Shared, never changed.
    std::shared_ptr<const nbt::tag_compound> otherTags;
    // The model's own key for the entry, so a late query result finds its entry wherever it
    // moved; never stored.
    quint64 key = 0;
};
