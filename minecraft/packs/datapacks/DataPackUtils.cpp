/*
 * Fills a DataPack from a folder or a zip file. process picks the reader by file kind; both
 * readers give "pack.mcmeta" to processMcmeta and, when the level asks for it, "pack.png" to
 * processPackPng, and neither succeeds without an accepted descriptor. loadPackImage reads the
 * image alone, for a pack whose cached pixmap is gone. The two validate functions run a
 * metadata-only pass over a temporary pack.
 */
#include "minecraft/packs/datapacks/DataPackUtils.h"

#include "core/text/Json.h"
#include "minecraft/packs/PackImage.h"
#include "minecraft/resources/ResourceArchive.h"
#include "minecraft/packs/datapacks/ResourcePack.h"
#include "minecraft/packs/TextComponent.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutexLocker>

namespace {

const QString dataPackMcmeta = QStringLiteral("pack.mcmeta");
const QString dataPackPng = QStringLiteral("pack.png");

void dataPackWarning(const DataPack &pack, const char *what)
{
    qWarning().noquote() << "Data pack at" << pack.fileinfo().filePath() << "does not have a valid" << what;
}

// "pack.png" of a pack folder; false, without a message, when it is missing or unusable.
bool dataPackFolderImage(DataPack &pack)
{
    const auto bytes =
        ResourceArchive::readFolderEntry(pack.fileinfo().filePath(), dataPackPng, PackImage::imageLimit);
    return bytes && DataPackUtils::processPackPng(pack, *bytes);
}

template <typename Pack> bool dataPackValidate(const QFileInfo &file)
{
    Pack pack(file);
    // Parsing alone is not enough: a descriptor whose "pack" object is empty is processed without
    // error, but leaves all formats at 0, which DataPack::valid rejects.
    return DataPackUtils::process(pack, DataPackUtils::ProcessingLevel::MetadataOnly) && pack.valid();
}

} // namespace

namespace DataPackUtils {

bool process(DataPack &pack, ProcessingLevel level)
{
    switch (pack.type()) {
    case ResourceFileKind::FOLDER:
        return processFolder(pack, level);
    case ResourceFileKind::ZIPFILE:
        return processZIP(pack, level);
    default:
        qWarning() << "Invalid type for data pack parse task!";
        return false;
    }
}

bool processFolder(DataPack &pack, ProcessingLevel level)
{
    const auto bytes = ResourceArchive::readFolderEntry(pack.fileinfo().filePath(), dataPackMcmeta,
                                                        PackImage::descriptorLimit);
    if (!bytes || !processMcmeta(pack, *bytes)) {
        dataPackWarning(pack, "pack.mcmeta");
        return false;
    }
    if (level == ProcessingLevel::MetadataOnly)
        return true;
    // A folder without a usable image is still a good pack, so this only warns.
    if (!dataPackFolderImage(pack))
        dataPackWarning(pack, "pack.png");
    return true;
}

bool processZIP(DataPack &pack, ProcessingLevel level)
{
    const bool withImage = level == ProcessingLevel::WithImage;
    bool mcmetaFound = false;
    bool imageFound = false;
    bool mcmetaAccepted = false;
    bool imageAccepted = false;
    // Called for the entries in archive order, so either file may come first. Returning true ends
    // the walk, false moves on to the next entry, and an error aborts it. An entry that is not
    // read has to be skipped explicitly.
    const ResourceArchive::Visitor visit = [&](const QString &name, const ResourceArchive::Read &read,
                                               const ResourceArchive::Skip &skip) -> Expected<bool> {
        // The first entry of this name counts; a duplicate goes to the skip branch.
        if (name == dataPackMcmeta && !mcmetaFound) {
            mcmetaFound = true;
            const auto bytes = read(PackImage::descriptorLimit);
            if (!bytes)
                return Unexpected(bytes.error());
            mcmetaAccepted = processMcmeta(pack, *bytes);
            // Without an accepted descriptor the result is already false, so the walk need not go
            // on.
            if (!mcmetaAccepted)
                return true;
        } else if (name == dataPackPng && !imageFound && withImage) {
            imageFound = true;
            // An image past the cap is as unusable as a spoiled one.
            const auto bytes = read(PackImage::imageLimit);
            imageAccepted = bytes && processPackPng(pack, *bytes);
            if (!imageAccepted)
                return true;
        } else if (const auto skipped = skip(); !skipped) {
            return Unexpected(skipped.error());
        }
        // With metadata only, the walk ends right after the descriptor; with the image wanted, it
        // goes on until both have been seen.
        return mcmetaFound && (imageFound || !withImage);
    };
    if (!ResourceArchive::walk(pack.fileinfo().filePath(), visit))
        return false;
    if (!mcmetaAccepted) {
        dataPackWarning(pack, "pack.mcmeta");
        return false;
    }
    if (withImage && !imageAccepted)
        dataPackWarning(pack, "pack.png");
    return true;
}

bool processMcmeta(DataPack &pack, const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = Json::parseUntilGarbage(bytes, error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << "Failed to parse JSON:" << error.errorString();
        return false;
    }
    const auto packObject = Json::objectMemberOrError(document.object(), QStringLiteral("pack"), QString());
    if (!packObject) {
        qWarning().noquote() << "Could not parse data pack:" << packObject.error();
        return false;
    }
    const QJsonObject &object = *packObject;
    {
        QMutexLocker locker(&pack.dataLock);
        // A missing or non-integer value gives 0, which DataPack::valid takes as unset.
        pack.packFormat = object.value(QLatin1String("pack_format")).toInt(0);
        pack.minFormat = readPackFormat(object.value(QLatin1String("min_format")));
        pack.maxFormat = readPackFormat(object.value(QLatin1String("max_format")));
    }
    // The HTML is built between two short locks, so readers do not wait for the conversion. One
    // that takes the lock in between sees the new formats beside the old description.
    const QString description =
        TextComponent::toHtml(object.value(QLatin1String("description")), false, false);
    QMutexLocker locker(&pack.dataLock);
    pack.description = description;
    return true;
}

// 83 gives {83, 0} and [83, 1] gives {83, 1}. A short array such as [83] also gives {83, 0}, since
// reading past its end yields an undefined value; other types give {0, 0}.
PackFormat readPackFormat(const QJsonValue &value)
{
    if (value.isDouble())
        return {value.toInt(0), 0};
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return {array.at(0).toInt(0), array.at(1).toInt(0)};
    }
    return {};
}

// An image the cache did not take now (it was too busy to answer a parse thread) stays marked as
// there, and is read again when the pack is painted, as an evicted one is.
bool processPackPng(DataPack &pack, const QByteArray &bytes)
{
    // The store function takes dataLock itself, and the mutex is not recursive, so a caller must
    // not hold it.
    return PackImage::store(bytes, pack.dataLock, pack.imageKey, pack.imageCached);
}

// Failure leaves imageCached as it was: PackImage::lookup, which runs this as its reload, clears
// the flag once its second query finds nothing.
void loadPackImage(DataPack &pack)
{
    switch (pack.type()) {
    case ResourceFileKind::ZIPFILE: {
        const auto bytes =
            ResourceArchive::readEntry(pack.fileinfo().filePath(), dataPackPng, PackImage::imageLimit);
        if (!bytes || !processPackPng(pack, *bytes))
            dataPackWarning(pack, "pack.png");
        return;
    }
    case ResourceFileKind::FOLDER:
        if (!dataPackFolderImage(pack))
            dataPackWarning(pack, "pack.png");
        return;
    default:
        qWarning() << "Invalid type for data pack parse task!";
    }
}

bool validate(const QFileInfo &file)
{
    // MetadataOnly ends before the image is decoded, so the check leaves the pixmap cache alone.
    return dataPackValidate<DataPack>(file);
}

} // namespace DataPackUtils

namespace ResourcePackUtils {

bool validate(const QFileInfo &file)
{
    // The type matters although the descriptor is read the same way: valid is virtual, so a
    // ResourcePack can apply its own rule.
    return dataPackValidate<ResourcePack>(file);
}

} // namespace ResourcePackUtils
