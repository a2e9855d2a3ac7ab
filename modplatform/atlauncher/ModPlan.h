#pragma once

#include "core/Expected.h"
#include "meta/Version.h"
#include "modplatform/BlockedMod.h"
#include "modplatform/atlauncher/ModPlacement.h"
#include "modplatform/atlauncher/PackVersion.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class HttpMetaCache;
class NetJob;

namespace ATLauncher {

// What the mods step of the ATLauncher install downloads, and where each file goes once it is
// there: the extraction work, the jar mods and the Forge component a "forge" mod stands for.
class ModPlan {
    Q_DECLARE_TR_FUNCTIONS(ATLauncher::ModPlan)

public:
    using VersionLookups = QMap<QString, Meta::Version::Ptr>; // "uid@version" to the version, when known

    // forge: the Forge versions the metadata knows, by forgeKey().
    ModPlan(const QString &gameFolder, const QString &gameVersion, const VersionLookups &forge);

    static QString forgeKey(const QString &version);

    // Adds the download of each mod that goes somewhere to the job, into the download cache, and
    // records where it goes; files that may only be fetched by hand are kept in blocked.
    Expected<void> addDownloads(const QList<VersionMod> &mods, HttpMetaCache &cache, NetJob &job);
    // Records the blocked files the user fetched by hand; the others are left out.
    Expected<void> addFetchedByHand(const QList<BlockedMod> &answer);

    ModPlacement::Work work;
    QStringList jarMods;
    Meta::Version::Ptr forge;
    QList<VersionMod> blocked;

private:
    Expected<void> place(const VersionMod &mod, const QString &path);

    QString m_gameFolder;
    QString m_gameVersion;
    VersionLookups m_forge;
};

} // namespace ATLauncher
