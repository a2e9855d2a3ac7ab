#pragma once

#include "core/Expected.h"
#include "core/tasks/Task.h"
#include "modplatform/BlockedMod.h"
#include "modplatform/flame/PackManifest.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class NetJob;
namespace ZLRZip {
class LinkFreePaths;
}

// Where the files of a CurseForge pack go below the staged game folder, and how they get there:
// the downloads, the copies of the files the user fetched by hand, and the moves of the files the
// pack filed in the wrong folder. Every path stays inside the game folder. What goes wrong with a
// single file is a warning for the install, not its failure.
class FlamePackPlacement {
    Q_DECLARE_TR_FUNCTIONS(FlamePackPlacement)

public:
    // Whether the user kept a file of the pack (an optional one may be left out: it is then
    // stored disabled).
    using KeepsFile = std::function<bool(const Flame::FileRef &file)>;
    // (file name, target folder) of a file whose project is no mod.
    using OtherResource = QPair<QString, QString>;
    // What placing the files that are no mods did.
    struct Placed {
        QStringList modsFoundByContent; // file names whose content is a mod
        QStringList warnings;
    };

    // gameFolder: absolute, in the staging folder.
    explicit FlamePackPlacement(QString gameFolder);

    // The path of a file of the pack below the game folder, with ".disabled" when asked; an
    // error names the file when it would leave the game folder.
    Expected<QString> filePath(const QString &targetFolder, const QString &fileName, bool disabled) const;

    // The files CurseForge keeps from other launchers, as the blocked-files dialog asks for them.
    static QList<BlockedMod> blockedFiles(const QMap<qint32, Flame::FileRef> &files, const KeepsFile &keeps);
    // Adds a download of every file that is not blocked to job, checked against the hash
    // CurseForge gives. An error for a file that would leave the game folder or whose address is
    // not https (http only to this machine, where tests serve).
    Expected<void> addDownloads(NetJob &job, const QMap<qint32, Flame::FileRef> &files, const KeepsFile &keeps) const;
    // Copies the user's downloads of the blocked files into place (never moves them: an abort or
    // a failed commit must not lose them); copied(done, total) after each copy. The warnings.
    QStringList copyBlockedFiles(const QList<BlockedMod> &blocked,
                                 const std::function<void(int done, int total)> &copied) const;
    // Moves every file that is no mod where its content belongs, and installs the worlds among
    // them into "saves". A file of unknown content stays where the pack put it.
    Placed placeOtherResources(const QList<OtherResource> &resources) const;
    // The job writing the metadata records of the pack's mods, limit records at a time; not
    // started. A ".zip" among the mods counts only when its content is a mod.
    Task::Ptr metadataJob(const QMap<qint32, Flame::FileRef> &files, const QStringList &modsFoundByContent,
                          int limit) const;

private:
    // filePath(), readied for a write: the folders on the way are made, and a link on the way
    // is refused, whatever it leads to.
    Expected<QString> writablePath(ZLRZip::LinkFreePaths &way, const QString &targetFolder, const QString &fileName,
                                   bool disabled) const;
    // The walk that keeps the writes below the game folder off links; makes the game folder.
    ZLRZip::LinkFreePaths linkFreeWay() const;
    // The warning when the world at path could not be installed.
    QString installWorld(const QString &path) const;

    QString m_gameFolder;
};
