/*
 * Converts between the NBT bytes of a server list and ServerEntry values, carrying along the keys
 * it does not edit. On reading, the size is checked first, then the root is parsed, its other keys
 * are set aside and each list element becomes an entry. Writing goes the other way: each compound
 * starts from the kept keys and the edited ones are set over them. Failures, including exceptions
 * from the NBT code, come back as Unexpected with a reason.
 */
#include "minecraft/servers/ServerListFile.h"

#include "core/files/FileSystem.h"
#include "core/nbt/ModifiedUtf8.h"
#include "core/nbt/TagCompound.h"
#include "core/nbt/TagList.h"
#include "core/nbt/TagPrimitive.h"
#include "core/nbt/TagReader.h"
#include "core/nbt/TagString.h"
#include "core/nbt/TagWriter.h"
#include "minecraft/world/LevelData.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace {

QString serverFileTr(const char *text)
{
    return QCoreApplication::translate("ServerListFile", text);
}

// The cast gives null for a tag of another type, so callers treat a wrongly typed key like an
// absent one.
const nbt::tag_string *serverStringTag(const nbt::tag_compound &compound, const char *key)
{
    return dynamic_cast<const nbt::tag_string *>(LevelData::child(&compound, key));
}

// The compound's entries other than the keys, copied; null when there are none.
std::shared_ptr<const nbt::tag_compound> otherServerTags(const nbt::tag_compound &compound,
                                                     std::initializer_list<std::string> keys)
{
    // The values are duplicated because the parsed tree they come from is freed when fromBytes
    // returns, while the entries live on.
    auto others = std::make_shared<nbt::tag_compound>();
    for (const auto &[key, element] : compound) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            others->insert_new(key, element.duplicate());
    }
    if (others->size() == 0)
        return nullptr;
    return others;
}

// The index counts from 0 but the messages count from 1, so a fault in the first element is
// reported as server 1.
Expected<ServerEntry> serverEntryFrom(const nbt::value &element, std::size_t index)
{
    const auto *compound = dynamic_cast<const nbt::tag_compound *>(element.get());
    if (!compound)
        return Unexpected(serverFileTr("server %1 is not a compound").arg(index + 1));
    const nbt::tag_string *name = serverStringTag(*compound, "name");
    const nbt::tag_string *ip = serverStringTag(*compound, "ip");
    if (!name || !ip)
        return Unexpected(serverFileTr("server %1 has no text \"name\" and \"ip\"").arg(index + 1));

    ServerEntry entry;
    entry.name = nbt::io::to_qstring(name->get());
    entry.address = nbt::io::to_qstring(ip->get());
    // An icon that is no Base64 is kept as it was: decoding it leniently and writing it back
    // would change it.
    bool iconRead = true;
    if (const nbt::tag_string *icon = serverStringTag(*compound, "icon")) {
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(icon->get()),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            entry.icon = *decoded;
        else
            iconRead = false;
    }
    // Without the byte the policy stays Ask, which is how serverEntryValue writes Ask. Any value
    // other than 0 reads as Always and is written back as 1.
    if (const auto *policy = dynamic_cast<const nbt::tag_byte *>(LevelData::child(compound, "acceptTextures")))
        entry.acceptsTextures = policy->get() != 0 ? TexturePolicy::Always : TexturePolicy::Never;
    // When the icon could not be decoded, its key is left among the other tags. entry.icon is then
    // empty, so serverEntryValue does not replace the original text on writing.
    entry.otherTags = iconRead ? otherServerTags(*compound, {"name", "ip", "icon", "acceptTextures"})
                               : otherServerTags(*compound, {"name", "ip", "acceptTextures"});
    return entry;
}

nbt::value trimmedServerText(const QString &text)
{
    return nbt::value(std::make_unique<nbt::tag_string>(nbt::io::from_qstring(text.trimmed())));
}

nbt::value serverEntryValue(const ServerEntry &entry)
{
    // The kept tags are shared between copies of the entry and must not change, so the edited keys
    // go into a fresh copy of them.
    auto compound = entry.otherTags ? std::make_unique<nbt::tag_compound>(*entry.otherTags)
                                    : std::make_unique<nbt::tag_compound>();
    compound->entry("name") = trimmedServerText(entry.name);
    compound->entry("ip") = trimmedServerText(entry.address);
    if (!entry.icon.isEmpty())
        compound->entry("icon") = nbt::value(std::make_unique<nbt::tag_string>(entry.icon.toBase64().toStdString()));
    if (entry.acceptsTextures != TexturePolicy::Ask) {
        const std::int8_t accept = entry.acceptsTextures == TexturePolicy::Always ? 1 : 0;
        compound->entry("acceptTextures") = nbt::value(std::make_unique<nbt::tag_byte>(accept));
    }
    return nbt::value(std::move(compound));
}

} // namespace

namespace ServerListFile {

Expected<Contents> fromBytes(const QByteArray &bytes)
{
    // The string takes the bytes by length, so the zero bytes that binary NBT is full of do not
    // cut it short.
    std::istringstream stream(bytes.toStdString());
    std::pair<std::string, std::unique_ptr<nbt::tag_compound>> root;
    try {
        root = nbt::io::load_root_compound(stream);
    } catch (const std::exception &error) {
        return Unexpected(serverFileTr("it is no NBT compound: %1").arg(QString::fromUtf8(error.what())));
    }
    // toBytes writes the root with an empty name, so a name found here would be lost on saving;
    // the file is refused instead.
    if (!root.first.empty())
        return Unexpected(serverFileTr("its root is named \"%1\" instead of having no name")
                              .arg(QString::fromStdString(root.first)));

    Contents contents;
    // Taken before the list is looked for, so that a file without "servers" still returns its
    // other keys.
    contents.otherTags = otherServerTags(*root.second, {"servers"});
    const nbt::tag *servers = LevelData::child(root.second.get(), "servers");
    // A file without the list holds no servers; its other keys are kept all the same.
    if (!servers)
        return contents;
    const auto *list = dynamic_cast<const nbt::tag_list *>(servers);
    if (!list)
        return Unexpected(serverFileTr("its \"servers\" is no list"));
    // One bad element refuses the whole file. Skipping it would show a shorter list, and the next
    // save would then delete that server from the file.
    for (std::size_t index = 0; index < list->size(); ++index) {
        auto entry = serverEntryFrom(list->at(index), index);
        if (!entry)
            return Unexpected(entry.error());
        contents.entries.append(std::move(*entry));
    }
    return contents;
}

Expected<QByteArray> toBytes(const Contents &contents)
{
    nbt::tag_compound root = contents.otherTags ? nbt::tag_compound(*contents.otherTags) : nbt::tag_compound();
    auto servers = std::make_unique<nbt::tag_list>();
    for (const ServerEntry &entry : contents.entries)
        servers->append(serverEntryValue(entry));
    root.entry("servers") = nbt::value(std::move(servers));

    std::ostringstream stream;
    try {
        nbt::io::write_named_tag(stream, "", root);
    } catch (const std::exception &error) {
        return Unexpected(serverFileTr("the list cannot be written as NBT: %1").arg(QString::fromUtf8(error.what())));
    }
    // Stream errors do not throw by default; they only set the stream's state, so it is checked in
    // addition to the catch above.
    if (!stream)
        return Unexpected(serverFileTr("the list cannot be written as NBT"));
    return QByteArray::fromStdString(stream.str());
}

Expected<Contents> read(const QString &path)
{
    // The size of a missing file is 0, which passes this check, so the failure comes from reading
    // it.
    const qint64 size = QFileInfo(path).size();
    if (size > maxFileBytes)
        return Unexpected(QCoreApplication::translate("ServerListFile", "%1 is %2 bytes, more than the %3 a server list may be")
                              .arg(path)
                              .arg(size)
                              .arg(maxFileBytes));
    const auto bytes = FS::readBytes(path);
    if (!bytes)
        return Unexpected(bytes.error());
    return fromBytes(*bytes);
}

} // namespace ServerListFile
