/*
 * Decides where the mods of an ATLauncher pack version belong in the game folder and puts them
 * there. The folder methods and archiveFor turn a mod's type into a subfolder relative to the game
 * folder. run then takes the collected work through unpack, takeOne and copyInto, stopping at the
 * first error. Each of these three checks its destination before it writes, so a path named by the
 * pack cannot simply point elsewhere.
 */
#include "modplatform/atlauncher/ModPlacement.h"

#include "core/archive/ArchiveOperations.h"
#include "core/archive/ArchiveReader.h"
#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace ATLauncher {

// Has three outcomes: a folder, an empty string for types without a folder of their own, and an
// error for an unknown type. Dependency depends on the game version, so 1.7.10 gives mods/1.7.10.
// rawType serves only the messages.
Expected<QString> ModPlacement::folderForModType(ModType type, const QString &rawType, const QString &gameVersion)
{
    switch (type) {
    case ModType::Forge:
    case ModType::Jar: return QStringLiteral("jarmods");
    case ModType::Mods: return QStringLiteral("mods");
    case ModType::Flan: return QStringLiteral("Flan");
    case ModType::Dependency: return FS::joinPaths(QStringLiteral("mods"), gameVersion);
    case ModType::Ic2Lib: return FS::joinPaths(QStringLiteral("mods"), QStringLiteral("ic2"));
    case ModType::DenLib: return FS::joinPaths(QStringLiteral("mods"), QStringLiteral("denlib"));
    case ModType::Coremods: return QStringLiteral("coremods");
    case ModType::Plugins: return QStringLiteral("plugins");
    case ModType::TexturePack: return QStringLiteral("texturepacks");
    case ModType::ResourcePack: return QStringLiteral("resourcepacks");
    case ModType::ShaderPack: return QStringLiteral("shaderpacks");
    case ModType::Millenaire: qWarning() << "Unsupported mod type: " + rawType; return QString();
    case ModType::Root:
    case ModType::MCPC:
    case ModType::Extract:
    case ModType::Decomp:
    case ModType::TexturePackExtract:
    case ModType::ResourcePackExtract: return QString();
    case ModType::Unknown: break;
    }
    return Unexpected(tr("Unknown mod type: %1").arg(rawType));
}

bool ModPlacement::isArchive(ModType type)
{
    return type == ModType::Extract || type == ModType::TexturePackExtract || type == ModType::ResourcePackExtract ||
           type == ModType::Decomp;
}

// The two pack-extract types have fixed folders. Extract and Decomp are resolved through the
// second type the mod carries, so an Extract mod whose extractTo is Mods gives "mods".
Expected<QString> ModPlacement::folderForMod(const VersionMod &mod, const QString &gameVersion)
{
    switch (mod.type) {
    case ModType::Extract: return folderForModType(mod.extractTo, mod.extractToRaw, gameVersion);
    case ModType::Decomp: return folderForModType(mod.decompType, mod.decompTypeRaw, gameVersion);
    case ModType::TexturePackExtract: return FS::joinPaths(QStringLiteral("texturepacks"), QStringLiteral("extracted"));
    case ModType::ResourcePackExtract: return FS::joinPaths(QStringLiteral("resourcepacks"), QStringLiteral("extracted"));
    default: return folderForModType(mod.type, mod.typeRaw, gameVersion);
    }
}

// An empty subfolder stands for the game folder itself in unpack and takeOne. The inner path is a
// folder in the archive for Extract, with one leading slash dropped (/config becomes config), and
// a single file for Decomp. For other types it stays empty, which gives unpack an empty prefix.
ModPlacement::Archive ModPlacement::archiveFor(const VersionMod &mod, const QString &gameVersion)
{
    Archive archive{mod.file, folderForMod(mod, gameVersion).value_or(QString()), {}};
    if (mod.type == ModType::Decomp)
        archive.inner = mod.decompFile;
    else if (mod.type == ModType::Extract)
        archive.inner = mod.extractFolder.startsWith(QLatin1Char('/')) ? mod.extractFolder.mid(1) : mod.extractFolder;
    return archive;
}

bool ModPlacement::isMd5(const QString &text)
{
    static const QRegularExpression digest(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return digest.match(text).hasMatch();
}

// The digest keeps files of the same name but different content apart. Text that is no MD5 is left
// out while the dash stays: a-1.2.jar then gives a-1.2-.jar.
QString ModPlacement::cacheName(const QString &file, const QString &md5)
{
    const QFileInfo info(file);
    const QString digest = isMd5(md5) ? md5 : QString();
    return info.completeBaseName() + QLatin1Char('-') + digest + QLatin1Char('.') + info.suffix();
}

// Compares the paths as text without looking at the disk, so links are left to staysInside. The
// folder itself counts as inside.
bool ModPlacement::escapesFolder(const QString &folder, const QString &relative)
{
    QString cleaned;
    cleaned.reserve(relative.size());
    for (const QChar c : relative) {
        const bool invalid = c.unicode() < 32 || !c.isPrint() || QStringLiteral("<>:\"|?*\r\n!").contains(c);
        cleaned += invalid ? QLatin1Char('-') : c;
    }
    const QUrl folderUrl = QUrl::fromLocalFile(folder);
    const QUrl joined = QUrl::fromLocalFile(FS::joinPaths(folder, cleaned));
    return folderUrl != joined && !folderUrl.isParentOf(joined);
}

// Resolves links, unlike escapesFolder, and also works for a path that is not made yet. If /g/mods
// links to /other and a.jar is not there, /g/mods/a.jar splits into the existing /g/mods and the
// rest a.jar; the result /other/a.jar is not below /g and is refused.
bool ModPlacement::staysInside(const QString &folder, const QString &path)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist, so the game folder must be made
    // before this check can pass.
    if (root.isEmpty())
        return false;
    // The nearest part of the path that exists decides where the rest will be made.
    QString existing = QDir::cleanPath(path);
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        rest = rest.isEmpty() ? info.fileName() : info.fileName() + QLatin1Char('/') + rest;
        const QString parent = info.path();
        // The topmost path is its own parent; without this test the loop would not end there.
        if (parent == existing)
            return false;
        existing = parent;
    }
    const QString resolved = QFileInfo(existing).canonicalFilePath();
    const QString whole = rest.isEmpty() ? resolved : resolved + QLatin1Char('/') + rest;
    // The folder itself is refused too, so copyInto does not take the whole game folder for a
    // target to delete.
    return whole != root && FS::isAtOrBelow(whole, root);
}

// The order matters where destinations overlap: copies come last and replace what an archive put
// at the same path. Work done before a failure stays in place.
Expected<void> ModPlacement::run(const Work &work)
{
    for (auto it = work.unpack.cbegin(); it != work.unpack.cend(); ++it) {
        if (auto done = unpack(work.gameFolder, it.key(), it.value()); !done)
            return done;
    }
    for (auto it = work.takeOne.cbegin(); it != work.takeOne.cend(); ++it) {
        if (auto done = takeOne(work.gameFolder, it.key(), it.value()); !done)
            return done;
    }
    for (auto it = work.copies.cbegin(); it != work.copies.cend(); ++it) {
        if (auto done = copyInto(work.gameFolder, it.key(), it.value()); !done)
            return done;
    }
    return {};
}

Expected<void> ModPlacement::unpack(const QString &gameFolder, const QString &archivePath, const Archive &archive)
{
    QString destination = gameFolder;
    if (!archive.subfolder.isEmpty()) {
        const auto confined = FS::confinedPath(gameFolder, archive.subfolder);
        if (!confined)
            return Unexpected(confined.error());
        destination = *confined;
    }
    // staysInside refuses the root itself, so a destination equal to the game folder has to skip
    // that test.
    if (escapesFolder(destination, archive.inner) || (destination != gameFolder && !staysInside(gameFolder, destination))) {
        qWarning() << "Blocked path traversal in" << archive.inner;
        return Unexpected(tr("Blocked path traversal in %1 of %2").arg(archive.inner, archive.file));
    }
    qDebug() << "Extracting " + archive.file + " to " + archive.subfolder;
    ZLRZip::ArchiveReader reader(archivePath);
    // The archive's folder is matched as an entry prefix: "config" must not take "configs/".
    QString prefix = archive.inner;
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    if (const auto extracted = ZLRZip::extractSubDir(&reader, prefix, destination); !extracted) {
        qWarning() << "Failed to extract:" << extracted.error();
        return Unexpected(tr("Failed to extract %1: %2").arg(archive.file, extracted.error()));
    }
    return {};
}

Expected<void> ModPlacement::takeOne(const QString &gameFolder, const QString &archivePath, const Archive &archive)
{
    // The inner path is both the entry's name in the archive and its place below the subfolder:
    // x/a.jar with the subfolder mods goes to mods/x/a.jar.
    const QString relative = archive.subfolder.isEmpty() ? archive.inner : FS::joinPaths(archive.subfolder, archive.inner);
    const auto target = FS::confinedPath(gameFolder, relative);
    if (!target || !staysInside(gameFolder, *target)) {
        qWarning() << "Blocked path traversal in decompFile" << archive.inner;
        return Unexpected(tr("Blocked path traversal in decompFile %1").arg(archive.inner));
    }
    qDebug() << "Extracting " + archive.inner + " to " + archive.subfolder;
    if (const auto extracted = ZLRZip::extractOneFile(archivePath, archive.inner, *target); !extracted) {
        qWarning() << "Failed to extract" << archive.inner << "-" << extracted.error();
        return Unexpected(tr("Failed to extract %1 from %2: %3").arg(archive.inner, archive.file, extracted.error()));
    }
    return {};
}

Expected<void> ModPlacement::copyInto(const QString &gameFolder, const QString &source, const QString &target)
{
    if (!staysInside(gameFolder, target)) {
        qWarning() << "Blocked path traversal in" << target;
        return Unexpected(tr("Blocked path traversal in %1").arg(target));
    }
    // The old entry goes first so that the copy does not meet it; if it cannot be removed, nothing
    // is copied.
    if (FS::entryExists(target) && !FS::removePath(target)) {
        qWarning() << "Failed to delete" << target;
        return Unexpected(tr("Failed to delete %1").arg(target));
    }
    FS::copy copy(source, target);
    if (!copy.run(false)) {
        qWarning() << "Failed to copy" << source << "to" << target;
        return Unexpected(tr("Failed to copy %1 to %2").arg(source, target));
    }
    return {};
}

} // namespace ATLauncher
