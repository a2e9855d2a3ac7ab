#pragma once

#include "meta/versionfile/LaunchPlatform.h"
#include "meta/versionfile/libraries/LibraryRule.h"
#include "meta/versionfile/libraries/MavenCoordinate.h"
#include "meta/versionfile/libraries/MojangLibraryDownloadInfo.h"
#include "net/Request.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class HttpMetaCache;

// One library entry of a version file: a class-path library, a native library, a maven file,
// a jar mod, a mod, an agent or the main jar. It names its file by coordinate, says where to
// fetch it and on which platforms it applies, and turns into local files and download
// requests for one platform. Read once and then shared; the launch profile works on copies.
class Library {
    Q_DECLARE_TR_FUNCTIONS(Library)

public:
    using Ptr = std::shared_ptr<Library>;

    MavenCoordinate name;
    // A Maven repository holding the file; empty means the game vendor's library server.
    QString repositoryUrl;
    // The full download address; wins over everything else when set.
    QString absoluteUrl;
    // The MD5 (hexadecimal) the file must have, for sources that give no SHA-1; checked on
    // download when no SHA-1 is known.
    QString md5;
    // Stored under this file name instead of the coordinate's; the folders stay.
    QString fileNameOverride;
    QString displayName;
    // "local": supplied by the user, never downloaded; "always-stale": fetched every time.
    QString hint;
    // The folder the storage path goes under; empty means "libraries/" of the data folder.
    QString storagePrefix;
    bool hasExtractSection = false;
    QStringList extractExcludes;
    // Platform name (such as "windows" or "windows-arm64") to classifier; not empty for a
    // native library.
    QMap<QString, QString> nativeClassifiers;
    bool hasRulesSection = false;
    QList<LibraryRule> rules;
    MojangLibraryDownloadInfo::Ptr downloads;

    // What the launch profile keeps of a library: everything but the display name and the
    // two flags that tell which sections the JSON had.
    static Ptr launchCopy(const Library &source);

    bool isLocal() const;
    bool hasNatives() const;
    // Null when the library has no classifier for this platform.
    QString nativeClassifierFor(const LaunchPlatform &platform) const;
    bool isApplicable(const LaunchPlatform &platform) const;
    QString storageFileName(const LaunchPlatform &platform) const;
    // Relative to the libraries folder; may hold "${arch}", which becomes "32" or "64".
    QString storagePath(const LaunchPlatform &platform) const;

    // Appends absolute local paths: the class-path file, or the native file, or for natives
    // per word size one file to each of the 32- and 64-bit lists. A local library is looked
    // for in overrideFolder when one is given. A path that would leave its folder is logged
    // and left out. Storage paths are relative to the data folder: the working directory of a
    // run unless dataFolder names it (a caller collecting many libraries asks for it once).
    void collectFiles(const LaunchPlatform &platform, QStringList &jars, QStringList &natives,
                      QStringList &natives32, QStringList &natives64, const QString &overrideFolder,
                      const QString &dataFolder = {}) const;

    // The requests that bring the library's files into the download cache's "libraries"
    // base, in order. Missing files of a local library go to missingLocal; downloads refused
    // for safety (a path that would leave its folder, an address that is no http(s), or no
    // checksum over plain http to a host other than this machine) go to refused, one message
    // each, so the caller can fail with them.
    QList<Net::Request::Ptr> applicableFiles(const LaunchPlatform &platform, HttpMetaCache &cache,
                                             QStringList &missingLocal, QStringList &refused,
                                             const QString &overrideFolder) const;

private:
    // The file of a storage path on disk. Characters that file names cannot hold become "-";
    // the download cache stores its entries the same way, so a file fetched into the cache is
    // the one the launch finds.
    Expected<QString> localFile(const QString &storagePath, const QString &overrideFolder,
                                const QString &dataFolder) const;
    MavenCoordinate storageCoordinate(const LaunchPlatform &platform) const;
    void addDownload(QList<Net::Request::Ptr> &requests, HttpMetaCache &cache, QStringList &missingLocal,
                     QStringList &refused, const QString &overrideFolder, const QString &storage,
                     const QString &url, const QString &sha1, qint64 size) const;
};
