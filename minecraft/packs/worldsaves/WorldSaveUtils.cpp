/*
 * Searches a zip archive for a folder with "level.dat" and notes its name and place on a
 * WorldSave. findInArchive does the search without needing a WorldSave; process copies the answer
 * over and leaves the save untouched when nothing was found.
 */
#include "minecraft/packs/worldsaves/WorldSaveUtils.h"

#include "core/archive/ArchiveReader.h"
#include "minecraft/packs/worldsaves/WorldSave.h"

#include <QDebug>

namespace WorldSaveUtils {

bool process(WorldSave &save)
{
    if (save.type() != ResourceFileKind::ZIPFILE) {
        qWarning() << "Invalid type for world save parse task!";
        return false;
    }
    const WorldSaveLocation location = findInArchive(save.fileinfo().filePath());
    if (!location.found)
        return false;
    save.setSaveDirName(location.saveDirName);
    save.setFormat(location.inSavesFolder ? WorldSaveFormat::InSavesFolder : WorldSaveFormat::TopLevel);
    return true;
}

WorldSaveLocation findInArchive(const QString &archivePath)
{
    WorldSaveLocation location;
    ZLRZip::ArchiveReader archive(archivePath);
    if (!archive.collectFiles(true))
        return location;
    location.inSavesFolder = archive.exists(QStringLiteral("/saves"));
    const QLatin1String saves("saves/");
    for (const QString &file : archive.files()) {
        QStringView name(file);
        if (location.inSavesFolder) {
            if (!name.startsWith(saves, Qt::CaseInsensitive))
                continue;
            name = name.sliced(saves.size());
        }
        const qsizetype slash = name.indexOf(QLatin1Char('/'));
        // In an archive with a "saves" folder, "saves/Alpha/level.dat" has been cut to
        // "Alpha/level.dat": slash is 5 and the rest matches. "saves/Alpha/Beta/level.dat" leaves
        // "Beta/level.dat" after the slash and is passed over. A bare "level.dat" has no slash, so
        // it fails the first test.
        if (slash > 0 && name.sliced(slash + 1) == QLatin1String("level.dat")) {
            location.saveDirName = name.first(slash).toString();
            location.found = true;
            // The first match in listing order wins; further worlds are not reported.
            return location;
        }
    }
    return location;
}

bool validate(const QFileInfo &file)
{
    WorldSave save(file);
    return process(save) && save.valid();
}

} // namespace WorldSaveUtils
