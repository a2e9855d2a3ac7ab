/*
 * Fills a TexturePack from a folder or a zip archive: "pack.txt" becomes its description and
 * "pack.png" goes to the image cache. process picks the reader by the kind of file. A folder's
 * files are read by name, text first, while a zip is walked once and its entries are taken in the
 * order they come. loadPackImage repeats just the image half, and validate asks for the text
 * alone.
 */
#include "minecraft/packs/texturepacks/TexturePackUtils.h"

#include "minecraft/packs/PackImage.h"
#include "minecraft/resources/ResourceArchive.h"
#include "minecraft/packs/texturepacks/TexturePack.h"

#include <QDebug>
#include <QMutexLocker>

namespace {

const QString texturePackTxt = QStringLiteral("pack.txt");
const QString texturePackPng = QStringLiteral("pack.png");

// Bytes that are not valid UTF-8 become replacement characters; they do not make the read fail.
void texturePackStoreText(TexturePack &pack, const QByteArray &bytes)
{
    QMutexLocker locker(&pack.dataLock);
    pack.description = QString::fromUtf8(bytes);
}

bool texturePackFolderImage(TexturePack &pack)
{
    const auto bytes =
        ResourceArchive::readFolderEntry(pack.fileinfo().filePath(), texturePackPng, PackImage::imageLimit);
    return bytes && TexturePackUtils::processPackPng(pack, *bytes);
}

} // namespace

namespace TexturePackUtils {

bool process(TexturePack &pack, ProcessingLevel level)
{
    switch (pack.type()) {
    case ResourceFileKind::FOLDER:
        return processFolder(pack, level);
    case ResourceFileKind::ZIPFILE:
        return processZIP(pack, level);
    default:
        qWarning() << "Invalid type for resource pack parse task!";
        return false;
    }
}

bool processFolder(TexturePack &pack, ProcessingLevel level)
{
    const auto bytes = ResourceArchive::readFolderEntry(pack.fileinfo().filePath(), texturePackTxt,
                                                        PackImage::descriptorLimit);
    if (!bytes)
        return false;
    // Stored before the image is tried, so a false result can still leave the pack with a
    // description.
    texturePackStoreText(pack, *bytes);
    if (level == ProcessingLevel::MetadataOnly)
        return true;
    return texturePackFolderImage(pack);
}

bool processZIP(TexturePack &pack, ProcessingLevel level)
{
    const bool metadataOnly = level == ProcessingLevel::MetadataOnly;
    bool textFound = false;
    bool imageFound = false;
    // The visitor answers true once it has what it needs. If "pack.png" comes first, it answers
    // false there and true at "pack.txt"; with MetadataOnly, the text alone is enough.
    const ResourceArchive::Visitor visit = [&](const QString &name, const ResourceArchive::Read &read,
                                               const ResourceArchive::Skip &skip) -> Expected<bool> {
        // The whole name is compared, so a "pack.txt" in a subfolder does not count. The flag
        // sends a second entry of the same name on to skip().
        if (name == texturePackTxt && !textFound) {
            textFound = true;
            const auto bytes = read(PackImage::descriptorLimit);
            if (!bytes)
                return Unexpected(bytes.error());
            texturePackStoreText(pack, *bytes);
            return imageFound || metadataOnly;
        }
        if (name == texturePackPng && !imageFound) {
            imageFound = true;
            const auto bytes = read(PackImage::imageLimit);
            if (!bytes)
                return Unexpected(bytes.error());
            if (!processPackPng(pack, *bytes))
                return Unexpected(QStringLiteral("Failed to process pack.png"));
            return textFound;
        }
        if (const auto skipped = skip(); !skipped)
            return Unexpected(skipped.error());
        return false;
    };
    // Whether the walk ended well is the answer; its reason is not shown anywhere.
    return bool(ResourceArchive::walk(pack.fileinfo().filePath(), visit));
}

bool processPackPng(TexturePack &pack, const QByteArray &bytes)
{
    return PackImage::store(bytes, pack.dataLock, pack.imageKey, pack.imageCached);
}

void loadPackImage(TexturePack &pack)
{
    bool loaded = false;
    switch (pack.type()) {
    case ResourceFileKind::ZIPFILE: {
        const auto bytes =
            ResourceArchive::readEntry(pack.fileinfo().filePath(), texturePackPng, PackImage::imageLimit);
        loaded = bytes && processPackPng(pack, *bytes);
        break;
    }
    case ResourceFileKind::FOLDER:
        loaded = texturePackFolderImage(pack);
        break;
    default:
        qWarning() << "Invalid type for resource pack parse task!";
        // This case has had its own warning, so it must not reach the one about "pack.png".
        return;
    }
    if (!loaded)
        qWarning().noquote() << "Texture pack at" << pack.fileinfo().filePath()
                             << "does not have a valid pack.png";
}

bool validate(const QFileInfo &file)
{
    TexturePack pack(file);
    // An empty "pack.txt" is read without error but leaves no description, so the second test is
    // what turns it down.
    return process(pack, ProcessingLevel::MetadataOnly) && !pack.description.isEmpty();
}

} // namespace TexturePackUtils
