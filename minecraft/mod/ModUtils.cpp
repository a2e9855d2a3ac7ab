// Reading a mod file: the dispatch by kind, the one pass over a mod archive, LiteLoader
// archives, and the mod's logo.

#include "minecraft/mod/ModUtils.h"

#include "core/archive/ArchiveReader.h"
#include "minecraft/mod/Mod.h"
#include "minecraft/resources/ResourceArchive.h"
#include "minecraft/resources/ResourceImageCache.h"

#include <QDebug>
#include <QFile>
#include <QImage>

#include <functional>
#include <utility>

namespace {

const QString modsTomlEntry = QStringLiteral("META-INF/mods.toml");
const QString neoForgeTomlEntry = QStringLiteral("META-INF/neoforge.mods.toml");
const QString manifestEntry = QStringLiteral("META-INF/MANIFEST.MF");
const QString nilMappingsEntry = QStringLiteral("META-INF/nil/mappings.json");
// A toml descriptor with this version takes its version from the jar's manifest, which may come
// before or after it in the archive.
const QString jarVersionPlaceholder = QStringLiteral("${file.jarVersion}");

// What one walk over a mod archive has found so far.
struct ModArchiveWalk {
    ModDetails details;
    // Tells the manifest branch that a toml descriptor was read before it and still waits for its
    // version.
    bool forgeDescriptorSeen = false;
    bool nilMappingsSeen = false;
    bool descriptorFound = false;
    // Empty until the manifest has been passed.
    QString manifestVersion;
    QByteArray nilBytes;
    // Empty until a nil descriptor has been met, which is how the mappings branch knows whether to
    // go on.
    QString nilPath;

    using Read = std::function<Expected<QByteArray>()>;
    using Skip = std::function<Expected<void>()>;

    // One entry, in archive order; read gives its data, skip passes over it. Returns whether
    // the walk can stop here.
    Expected<bool> visit(const QString &name, const Read &read, const Skip &skip);
};

Expected<bool> ModArchiveWalk::visit(const QString &name, const Read &read, const Skip &skip)
{

    if (name == modsTomlEntry || name == neoForgeTomlEntry) {
        const auto bytes = read();
        if (!bytes)
            return Unexpected(bytes.error());
        details = ModUtils::readModsToml(*bytes);
        // Both toml files go through the same reader, so the entry's name settles the loader.
        if (name == neoForgeTomlEntry)
            details.loaders = ModPlatform::NeoForge;
        descriptorFound = true;
        if (details.version == jarVersionPlaceholder && !manifestVersion.isEmpty())
            details.version = manifestVersion;
        forgeDescriptorSeen = true;
        // The walk goes on only while the version is still the placeholder. With the manifest
        // first, its "1.4.2" is filled in above and the walk stops here; with the toml first, the
        // walk runs on to the manifest, which fills it in.
        return details.version != jarVersionPlaceholder;
    }
    if (name == manifestEntry) {
        const auto bytes = read();
        if (!bytes)
            return Unexpected(bytes.error());
        manifestVersion = ModUtils::readManifestVersion(*bytes);
        // A toml with a version of its own has already ended the walk, so this overwrites nothing
        // but the placeholder.
        if (forgeDescriptorSeen)
            details.version = manifestVersion;
        return forgeDescriptorSeen;
    }

    using Reader = ModDetails (*)(const QByteArray &);
    // The names below are compared with the whole entry path, so these descriptors count only at
    // the root of the archive. The first one met ends the walk.
    Reader reader = nullptr;
    if (name == QLatin1String("mcmod.info"))
        reader = &ModUtils::readMcmodInfo;
    else if (name == QLatin1String("fabric.mod.json"))
        reader = &ModUtils::readFabricModJson;
    else if (name == QLatin1String("forgeversion.properties"))
        reader = &ModUtils::readForgeVersionProperties;
    if (reader || name == QLatin1String("quilt.mod.json")) {
        const auto bytes = read();
        if (!bytes)
            return Unexpected(bytes.error());
        if (reader) {
            details = reader(*bytes);
        } else {
            ModDetails quilt;
            quilt.loaders = ModPlatform::Quilt;
            // Text that cannot be parsed is only logged, and the record keeps the loader and
            // whatever was read before the error. Data that cannot be read ends the walk with an
            // error.
            if (const auto filled = ModUtils::readQuiltModJson(quilt, *bytes); !filled)
                qWarning().noquote() << "Unable to parse mod info:" << filled.error();
            details = quilt;
        }
        descriptorFound = true;
        return true;
    }

    if (name == nilMappingsEntry) {
        // Only the presence of this entry matters, so its data is skipped. A nil mod needs both
        // this and its css descriptor; whichever comes second ends the walk.
        nilMappingsSeen = true;
        if (const auto skipped = skip(); !skipped)
            return Unexpected(skipped.error());
        return !nilPath.isEmpty();
    }
    if (name.endsWith(QLatin1String(".nilmod.css")) && name != QLatin1String("nilloader.nilmod.css")) {
        const auto bytes = read();
        if (!bytes)
            return Unexpected(bytes.error());
        // Until the mappings are met, a later nil descriptor replaces an earlier one.
        nilBytes = *bytes;
        nilPath = name;
        return nilMappingsSeen;
    }
    if (const auto skipped = skip(); !skipped)
        return Unexpected(skipped.error());
    return false;
}

// Walks the archive's entries in archive order until the walk says it can stop.
Expected<void> modArchiveWalk(const QString &path, ModArchiveWalk &walk)
{
    return ResourceArchive::walk(path, [&walk](const QString &name, const ResourceArchive::Read &read,
                                               const ResourceArchive::Skip &skip) {
        // Hands visit a read that is already capped, so no branch can take in an entry beyond the
        // limit of 4 MiB.
        return walk.visit(name, [&read] { return read(ModUtils::descriptorLimit); }, skip);
    });
}

// Gives false so that a caller can log the reason and fail in one statement.
bool modIconFailure(const Mod &mod, const QString &reason)
{
    qWarning().noquote() << "Mod at" << mod.fileinfo().filePath() << "does not have a valid icon:" << reason;
    return false;
}

// The logo decoded and scaled as the cache keeps it; null when the bytes are no image.
QImage decodedIcon(const QByteArray &bytes)
{
    const QImage image = QImage::fromData(bytes);
    // The longer side becomes 64 and the proportions stay: 256 x 128 becomes 64 x 32, and a
    // smaller logo is enlarged. A null image is returned as it is, since there is nothing to
    // scale.
    return image.isNull() ? image : image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

namespace ModUtils {

// CR LF has to come first, or a Windows line ending would count as two breaks with an empty line
// between them.
const QRegularExpression lineBreakRegex(QStringLiteral("\r\n|\n|\r"));

bool process(Mod &mod, ProcessingLevel level)
{
    switch (mod.type()) {
    case ResourceFileKind::ZIPFILE:
        return processZIP(mod, level);
    case ResourceFileKind::LITEMOD:
        return processLitemod(mod);
    default:
        // Folders, single files and unknown entries end up here and keep the details they had.
        qWarning().noquote() << "Invalid type" << resourceFileKindName(mod.type()) << "for mod parse task!";
        return false;
    }
}

bool processZIP(Mod &mod, ProcessingLevel)
{
    ModArchiveWalk walk;
    const auto walked = modArchiveWalk(mod.fileinfo().filePath(), walk);
    if (!walked) {
        qWarning().noquote() << "Could not parse mod zip:" << walked.error();
        // The error is kept in the mod, and its details stay untouched.
        mod.setReadError(walked.error());
        return false;
    }
    // The archive could be read, so an error from an earlier attempt is cleared. This also holds
    // when no descriptor is found and the result is false.
    mod.setReadError({});
    // The nil mappings take precedence: a descriptor met in the same walk is not used.
    if (walk.nilMappingsSeen) {
        mod.setDetails(readNilModCss(walk.nilBytes, walk.nilPath));
        return true;
    }
    if (walk.descriptorFound) {
        mod.setDetails(walk.details);
        return true;
    }
    return false;
}

bool processLitemod(Mod &mod)
{
    ZLRZip::ArchiveReader archive(mod.fileinfo().filePath());
    auto entry = archive.openEntry(QStringLiteral("litemod.json"));
    // A missing descriptor gives false without a read error; one that is there but cannot be read,
    // or is too large, records its error below.
    if (!entry)
        return false;
    const auto bytes = (*entry)->readAll(descriptorLimit);
    if (!bytes) {
        mod.setReadError(bytes.error());
        return false;
    }
    mod.setDetails(readLitemodJson(*bytes));
    return true;
}

bool validate(const QFileInfo &file)
{
    Mod mod(file);
    // The reader of an unusable descriptor gives a record with an empty id and process still
    // succeeds, so the id is tested as well.
    return process(mod, ProcessingLevel::BasicInfoOnly) && !mod.details().modId.isEmpty();
}

bool loadIcon(const Mod &mod, QPixmap &pixmap)
{
    const QString &iconFile = mod.details().iconFile;
    // The logo's path comes from the descriptor, so the mod must have been processed before.
    if (iconFile.isEmpty()) {
        qWarning() << "No Iconfile set, be sure to parse the mod first";
        return false;
    }
    switch (mod.type()) {
    case ResourceFileKind::ZIPFILE: {
        // A logo runs to a few hundred kilobytes; the cap keeps a hostile one from filling memory.
        const auto bytes = ResourceArchive::readEntry(mod.fileinfo().filePath(), iconFile, ModUtils::descriptorLimit);
        if (!bytes)
            return modIconFailure(mod, QStringLiteral("Failed to set '%1' as current file in zip archive").arg(iconFile));
        if (!processIconPng(mod, *bytes, pixmap))
            return modIconFailure(mod, QStringLiteral("invalid png image"));
        return true;
    }
    case ResourceFileKind::LITEMOD:
        return modIconFailure(mod, QStringLiteral("litemods do not have icons"));
    default:
        return modIconFailure(mod, QStringLiteral("Invalid type for mod, can not load icon."));
    }
}

bool processIconPng(const Mod &mod, const QByteArray &bytes, QPixmap &pixmap)
{
    const QImage image = decodedIcon(bytes);
    if (image.isNull()) {
        qWarning().noquote() << "Failed to parse mod logo:" << mod.details().iconFile << "from" << mod.displayName();
        return false;
    }
    pixmap = storeIcon(mod, image);
    return true;
}

QImage readIconImage(const QString &archivePath, const QString &iconFile)
{
    const auto bytes = ResourceArchive::readEntry(archivePath, iconFile, ModUtils::descriptorLimit);
    // A failed read and undecodable bytes look the same to the caller: a null image.
    return bytes ? decodedIcon(*bytes) : QImage();
}

QPixmap storeIcon(const Mod &mod, const QImage &image)
{
    const QPixmap pixmap = QPixmap::fromImage(image);
    // The cache is asked with the lock released: see Mod::iconLock.
    QPixmapCache::Key key = ResourceImageCache::storePixmap(pixmap);
    // The logo scaled for the list is of the logo replaced here.
    QPixmapCache::Key scaledKey;
    {
        QMutexLocker locker(&mod.iconLock());
        Mod::IconEntry &icon = mod.iconEntry();
        // The swaps put the new key and an empty scaled key into the entry. From here on key and
        // scaledKey hold the old ones, which are dropped once the lock is released.
        std::swap(key, icon.key);
        std::swap(scaledKey, icon.scaledKey);
        icon.scaledSize = {};
        icon.cached = true;
        icon.readAttempted = true;
        // Changes with each stored logo, so two logos of the same mod can be told apart.
        ++icon.generation;
    }
    for (const QPixmapCache::Key &replaced : {key, scaledKey}) {
        // For a mod's first logo both old keys are invalid and there is nothing to drop.
        if (replaced.isValid())
            ResourceImageCache::dropPixmap(replaced);
    }
    return pixmap;
}

} // namespace ModUtils
