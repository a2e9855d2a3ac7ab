/*
 * Reads and writes the gzip NBT files of a world and looks up typed values in them. Bytes go from
 * readWorldFile through levelDatFromBytes to a tag tree, and back through levelDatToBytes and
 * writeLevelDat. The lookups take any tag, null included, and answer with an empty result instead
 * of throwing.
 */
#include "minecraft/world/LevelData.h"

#include "core/archive/Gzip.h"
#include "core/files/FileSystem.h"
#include "core/nbt/ModifiedUtf8.h"
#include "core/nbt/TagCompound.h"
#include "core/nbt/TagPrimitive.h"
#include "core/nbt/TagReader.h"
#include "core/nbt/TagString.h"
#include "core/nbt/TagWriter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <sstream>
#include <stdexcept>

namespace {

QString levelDataTr(const char *text)
{
    return QCoreApplication::translate("LevelData", text);
}

// The tag of the type T at key, with the warnings the readers share.
template <typename T>
const T *typedChild(const nbt::tag *container, const char *key, const char *what, const char *conversion)
{
    // A dynamic_cast of null is null, so a null container takes the same logged path as one of the
    // wrong type.
    const auto *compound = dynamic_cast<const nbt::tag_compound *>(container);
    if (!compound) {
        qWarning() << "NBT tag" << key << "could not be converted to" << conversion;
        return nullptr;
    }
    const nbt::tag *found = LevelData::child(compound, key);
    if (!found) {
        qWarning() << what << key << "could not be found.";
        return nullptr;
    }
    // A tag that exists with another type ends as null without a warning: an int under a key asked
    // for as long reads as absent.
    return dynamic_cast<const T *>(found);
}

} // namespace

namespace LevelData {

Expected<std::unique_ptr<nbt::tag_compound>> levelDatFromBytes(const QByteArray &data)
{
    // The limit applies to the unpacked size, since a small gzip stream can unpack to a very large
    // one.
    auto unpacked = Gzip::inflateAll(data, maxBytes);
    if (!unpacked)
        return Unexpected(unpacked.error());
    std::istringstream stream(unpacked->toStdString());
    try {
        // The loader returns the root's name with the compound; only the compound is kept.
        return std::move(nbt::io::load_root_compound(stream).second);
    } catch (const nbt::io::input_error &error) {
        qWarning() << "Unable to parse level.dat:" << error.what();
        return Unexpected(levelDataTr("its NBT cannot be read: %1").arg(QString::fromUtf8(error.what())));
    } catch (const std::exception &error) {
        return Unexpected(levelDataTr("its NBT cannot be read: %1").arg(QString::fromUtf8(error.what())));
    }
}

QByteArray levelDatToBytes(const nbt::tag_compound &root)
{
    std::ostringstream stream;
    try {
        nbt::io::write_named_tag(stream, "", root);
    } catch (const std::exception &error) {
        qWarning() << "Unable to serialize level.dat:" << error.what();
        return {};
    }
    // A stream can fail without throwing, so its state is tested before the bytes are used.
    if (!stream)
        return {};
    return QByteArray::fromStdString(stream.str());
}

Expected<QByteArray> readWorldFile(const QFileInfo &world, const QString &name)
{
    if (!world.isDir())
        return Unexpected(levelDataTr("%1 is not a folder").arg(world.absoluteFilePath()));
    const QString path = FS::joinPaths(world.absoluteFilePath(), name);
    const QFileInfo file(path);
    if (!file.exists())
        return Unexpected(levelDataTr("%1 does not exist").arg(path));
    // Testing the size before reading keeps an oversized file out of memory; exactly maxBytes
    // still passes.
    if (file.size() > maxBytes)
        return Unexpected(levelDataTr("%1 is larger than %2 bytes").arg(path).arg(maxBytes));
    return FS::readBytes(path);
}

Expected<void> writeLevelDat(const QFileInfo &world, const QByteArray &nbt)
{
    const QString path = FS::joinPaths(world.absoluteFilePath(), QStringLiteral("level.dat"));
    if (!QFileInfo(path).isFile())
        return Unexpected(levelDataTr("%1 does not exist").arg(path));
    // Empty input skips compression and is written as an empty file; World::writeLevelName turns
    // empty bytes away before it calls this.
    if (nbt.isEmpty())
        return FS::writeBytes(path, {});
    const auto packed = Gzip::compress(nbt);
    if (!packed)
        return Unexpected(levelDataTr("Cannot compress %1: %2").arg(path, packed.error()));
    return FS::writeBytes(path, *packed);
}

qint64 readWorldGenSeed(const QByteArray &data)
{
    const auto root = levelDatFromBytes(data);
    if (!root)
        return 0;
    // The key is lower case in this file, unlike the "Data" of level.dat.
    const nbt::tag *settings = child(root->get(), "data");
    if (!settings)
        return 0;
    // A stored seed of 0 and a missing one give the same answer.
    return readLong(settings, "seed").value_or(0);
}

const nbt::tag *child(const nbt::tag *container, const char *key)
{
    const auto *compound = dynamic_cast<const nbt::tag_compound *>(container);
    if (!compound)
        return nullptr;
    // lookup throws for a missing key, which is an ordinary case here, so it becomes null.
    try {
        return compound->lookup(key).get();
    } catch (const std::out_of_range &) {
        return nullptr;
    }
}

std::optional<QString> readString(const nbt::tag *container, const char *key)
{
    if (const auto *found = typedChild<nbt::tag_string>(container, key, "String NBT tag", "string."))
        return nbt::io::to_qstring(found->get());
    return std::nullopt;
}

std::optional<qint64> readLong(const nbt::tag *container, const char *key)
{
    if (const auto *found = typedChild<nbt::tag_long>(container, key, "Long NBT tag", "long."))
        return found->get();
    return std::nullopt;
}

std::optional<qint32> readInt(const nbt::tag *container, const char *key)
{
    if (const auto *found = typedChild<nbt::tag_int>(container, key, "Int NBT tag", "int."))
        return found->get();
    return std::nullopt;
}

} // namespace LevelData
