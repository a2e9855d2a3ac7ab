#pragma once

#include <QFileInfo>
#include <QString>

class WorldSave;

// Where a world lies in an archive.
struct WorldSaveLocation {
    // The archive has a "saves" folder at its root, and only it was searched.
    bool inSavesFolder = false;
    // The folder holding "level.dat"; empty when none was found.
    QString saveDirName;
    bool found = false;
};

// A world save is an archive with a world folder holding "level.dat", at the top or inside a
// "saves" folder, one folder deep.
namespace WorldSaveUtils {

bool process(WorldSave &save);
WorldSaveLocation findInArchive(const QString &archivePath);
bool validate(const QFileInfo &file);

} // namespace WorldSaveUtils
