#pragma once

#include "core/archive/Gzip.h"
#include "core/nbt/TagCompound.h"
#include "core/nbt/TagPrimitive.h"
#include "core/nbt/TagString.h"
#include "core/nbt/TagWriter.h"
#include "minecraft/world/World.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TrashScope.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QString>

#include <zlib.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

// Worlds made at run time with the NBT writer, shaped as the game's versions write them.
namespace WorldFixtures {

// What a level.dat holds; unset members are left out of the file.
struct Level {
    std::optional<QString> name;
    std::optional<qint64> lastPlayed;
    std::optional<qint32> gameType;
    // Old worlds keep the seed in "RandomSeed", 1.16 and later in "WorldGenSettings".
    std::optional<qint64> randomSeed;
    std::optional<qint64> worldGenSeed;
    // Stored as a byte instead of an int, as no version does.
    bool gameTypeAsByte = false;
};

inline nbt::value longValue(qint64 number)
{
    return nbt::value(std::make_unique<nbt::tag_long>(number));
}

inline nbt::tag_compound levelRoot(const Level &level)
{
    auto data = std::make_unique<nbt::tag_compound>();
    if (level.name)
        data->entry("LevelName") = nbt::value::fromString(level.name->toStdString());
    if (level.lastPlayed)
        data->entry("LastPlayed") = longValue(*level.lastPlayed);
    if (level.gameType && level.gameTypeAsByte)
        data->entry("GameType") = nbt::value(std::make_unique<nbt::tag_byte>(qint8(*level.gameType)));
    else if (level.gameType)
        data->entry("GameType") = nbt::value(std::make_unique<nbt::tag_int>(*level.gameType));
    if (level.randomSeed)
        data->entry("RandomSeed") = longValue(*level.randomSeed);
    if (level.worldGenSeed) {
        auto settings = std::make_unique<nbt::tag_compound>();
        settings->entry("seed") = longValue(*level.worldGenSeed);
        settings->entry("generate_features") = nbt::value(std::make_unique<nbt::tag_byte>(1));
        data->entry("WorldGenSettings") = nbt::value(std::move(settings));
    }
    // A key this code never reads, which a rename must keep.
    data->entry("DataVersion") = nbt::value(std::make_unique<nbt::tag_int>(3465));
    nbt::tag_compound root;
    root.entry("Data") = nbt::value(std::move(data));
    return root;
}

// The root as an uncompressed NBT document under the given root name.
inline QByteArray nbtBytes(const nbt::tag_compound &root, const std::string &rootName = "")
{
    std::ostringstream stream;
    nbt::io::write_named_tag(stream, rootName, root);
    return QByteArray::fromStdString(stream.str());
}

inline QByteArray gzip(const QByteArray &data)
{
    return Gzip::compress(data).value_or(QByteArray());
}

inline QByteArray levelDat(const Level &level)
{
    return gzip(nbtBytes(levelRoot(level)));
}

// A gzip member whose content is prefix followed by zeros up to totalSize bytes, made in
// pieces so the test itself never holds the content.
inline QByteArray gzipBomb(const QByteArray &prefix, qint64 totalSize)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray output;
    QByteArray chunk(1 << 20, '\0');
    QByteArray buffer(1 << 16, '\0');
    const auto pump = [&](const QByteArray &input, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
        stream.avail_in = uInt(input.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            output.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    };
    pump(prefix, Z_NO_FLUSH);
    for (qint64 left = totalSize - prefix.size(); left > 0; left -= chunk.size())
        pump(left >= chunk.size() ? chunk : chunk.left(left), Z_NO_FLUSH);
    pump(QByteArray(), Z_FINISH);
    deflateEnd(&stream);
    return output;
}

// A world folder with that level data; an icon too when asked.
inline bool writeWorld(const QString &folder, const QByteArray &levelDatBytes, bool withIcon = false)
{
    if (!TestFiles::write(folder + QStringLiteral("/level.dat"), levelDatBytes))
        return false;
    if (!TestFiles::write(folder + QStringLiteral("/region/r.0.0.mca"), QByteArray(1000, 'r')))
        return false;
    return !withIcon || TestFiles::write(folder + QStringLiteral("/icon.png"), QByteArray("\x89PNG icon"));
}

inline bool writeWorld(const QString &folder, const Level &level, bool withIcon = false)
{
    return writeWorld(folder, levelDat(level), withIcon);
}

// The folder names of the worlds, in their order.
inline QStringList folderNames(const QList<World> &worlds)
{
    QStringList result;
    for (const World &world : worlds)
        result << world.folderName();
    return result;
}

// The level name the world folder's level data holds; empty when it holds none.
inline QString storedLevelName(const QString &folder)
{
    World world{QFileInfo(folder)};
    world.loadDetails();
    return world.levelName();
}

} // namespace WorldFixtures
