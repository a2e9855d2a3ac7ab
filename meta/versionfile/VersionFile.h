#pragma once

#include "meta/Require.h"
#include "meta/versionfile/AgentEntry.h"
#include "meta/versionfile/LaunchPlatform.h"
#include "meta/versionfile/libraries/Library.h"
#include "meta/versionfile/MojangAssetIndexInfo.h"
#include "meta/versionfile/MojangDownloadInfo.h"
#include "meta/versionfile/ProblemContainer.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class LaunchProfile;

// One parsed version file: what one version of one component (the game, a mod loader, a jar
// mod, an agent) contributes to a launch. The metadata service's version documents are version
// files; so are an instance's custom component files. Filled once by the reader, then only
// read, except that problems may still be added.
class VersionFile : public ProblemContainer {
public:
    using Ptr = std::shared_ptr<VersionFile>;

    ~VersionFile() override;

    // Later version files override or extend what earlier ones set on the profile.
    void applyToProfile(LaunchProfile &profile, const LaunchPlatform &platform) const;

    // Whether a uid is one or more dot-separated runs of letters, digits, "-" and "_". Only such
    // a uid may ever name a file (patches, mirror documents).
    static bool isValidUid(const QString &uid);

    // The place in the component order metadata documents carry.
    qint32 order = 0;
    QString name;
    QString uid;
    QString version;
    qint32 minimumLauncherVersion = -1;
    // The game version a game version file describes ("id").
    QString gameVersion;
    QString mainClass;
    QString appletClass;
    QString minecraftArguments;
    QStringList jvmArgs;
    QList<qint32> compatibleJavaMajors;
    QString compatibleJavaName;
    QString type;
    QDateTime releaseTime;
    QDateTime time;
    QString assets;
    QStringList tweakers;
    QList<Library::Ptr> libraries;
    QList<Library::Ptr> mavenFiles;
    QList<AgentEntry> agents;
    Library::Ptr mainJar;
    QSet<QString> traits;
    QList<Library::Ptr> jarMods;
    QList<Library::Ptr> mods;
    // "requires" and "conflicts"; one record per uid.
    Meta::RequireSet requirements;
    Meta::RequireSet conflicts;
    // May be removed as soon as nothing requires it.
    bool isVolatile = false;
    // The Java runtimes offered with this version, as the document gave them; the Java layer
    // reads them.
    QList<QJsonObject> runtimes;
    QMap<QString, MojangDownloadInfo::Ptr> downloads;
    MojangAssetIndexInfo::Ptr assetIndex;
};
