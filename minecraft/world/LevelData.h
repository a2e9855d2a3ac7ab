#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <memory>
#include <optional>

namespace nbt {
class tag;
class tag_compound;
} // namespace nbt

// A world's level data files ("level.dat", "data/minecraft/world_gen_settings.dat"): gzip
// streams of one NBT document each.
namespace LevelData {

// The most a level data file may hold, packed or unpacked. The game's own files stay far
// below it; a file that unpacks to more is refused instead of filling memory.
constexpr qsizetype maxBytes = 8 * 1024 * 1024;

// The root compound of a gzip NBT document; the reason when it cannot be read.
Expected<std::unique_ptr<nbt::tag_compound>> levelDatFromBytes(const QByteArray &data);
// The root as one uncompressed NBT document with an empty root name; empty on failure.
QByteArray levelDatToBytes(const nbt::tag_compound &root);

// The whole content of the file at the relative name inside the world folder. Fails when the
// world is not a folder, the file is missing, unreadable or larger than maxBytes.
Expected<QByteArray> readWorldFile(const QFileInfo &world, const QString &name);
// Compresses the uncompressed NBT and replaces the world's existing "level.dat" with it
// atomically.
Expected<void> writeLevelDat(const QFileInfo &world, const QByteArray &nbt);
// The seed that "world_gen_settings.dat" holds, 0 when it holds none or cannot be read.
qint64 readWorldGenSeed(const QByteArray &data);

// The value of the key in the container when the container is a compound and the key holds
// a tag of the asked type. A missing key or a container of another type is logged.
std::optional<QString> readString(const nbt::tag *container, const char *key);
std::optional<qint64> readLong(const nbt::tag *container, const char *key);
std::optional<qint32> readInt(const nbt::tag *container, const char *key);
// The child tag of that key, null when the container is no compound or has no such key.
const nbt::tag *child(const nbt::tag *container, const char *key);

} // namespace LevelData
