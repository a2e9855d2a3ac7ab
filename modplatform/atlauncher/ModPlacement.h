#pragma once

#include "core/Expected.h"
#include "modplatform/atlauncher/PackVersion.h"

#include <QCoreApplication>
#include <QMap>
#include <QString>

namespace ATLauncher {

// Where the mods of an ATLauncher pack go in the game folder, and the worker that unpacks and
// copies them there. Holds no state: the worker runs on the global thread pool.
class ModPlacement {
    Q_DECLARE_TR_FUNCTIONS(ATLauncher::ModPlacement)

public:
    // An archive to unpack, or the archive to take one file from.
    struct Archive {
        QString file;      // the mod's file name, for the log
        QString subfolder; // below the game folder; empty: the game folder itself
        QString inner;     // unpack: the folder inside the archive (empty: all); take: the entry
    };

    struct Work {
        QString gameFolder;               // absolute
        QMap<QString, Archive> unpack;    // by archive path
        QMap<QString, Archive> takeOne;   // by archive path
        QMap<QString, QString> copies;    // source path to target path
    };

    // The folder below the game folder for files of that type: empty for none (a type placed
    // nowhere of its own, "root" among them), an error for a type text that names no type.
    static Expected<QString> folderForModType(ModType type, const QString &rawType, const QString &gameVersion);

    // Whether the mod is an archive to unpack or to take one file from.
    static bool isArchive(ModType type);
    // Where a mod goes: its type's folder, or for an archive the folder of its destination type.
    // An error for a type text that names no type: an archive of unknown destination must not
    // spill into the game folder.
    static Expected<QString> folderForMod(const VersionMod &mod, const QString &gameVersion);
    // The work entry of an archive mod.
    static Archive archiveFor(const VersionMod &mod, const QString &gameVersion);

    // The name of a mod's file in the download cache: the file's name with the MD5 before its
    // last suffix ("a.b.jar" with d gives "a.b-d.jar"). An MD5 that is not 32 hex digits is left
    // out, as it cannot be a real digest and must not shape the path.
    static QString cacheName(const QString &file, const QString &md5);
    static bool isMd5(const QString &text);

    // Whether relative, put under folder, lies outside it.
    static bool escapesFolder(const QString &folder, const QString &relative);
    // Whether path stays below folder once the links on the way are followed: where a file is
    // written or removed, an earlier archive may have made a folder that is a link.
    static bool staysInside(const QString &folder, const QString &path);

    // Unpacks, takes single files and copies, in that order, each in ascending order of source
    // path; stops at the first problem and names it.
    static Expected<void> run(const Work &work);

private:
    static Expected<void> unpack(const QString &gameFolder, const QString &archivePath, const Archive &archive);
    static Expected<void> takeOne(const QString &gameFolder, const QString &archivePath, const Archive &archive);
    static Expected<void> copyInto(const QString &gameFolder, const QString &source, const QString &target);
};

} // namespace ATLauncher
