/*
 * Small helpers without shared state for installing a CurseForge pack: they map the service's
 * values to local ones, read file records from a reply, choose an icon and a loader version, and
 * work out which files to list or remove. Only readFileRecords reports an error; the others answer
 * with an empty or null value when nothing fits. filesBelow and notStagedAgain look at the disk as
 * it is at the time of the call and change nothing on it.
 */
#include "modplatform/flame/FlamePackFiles.h"

#include "core/text/Json.h"
#include "modplatform/ReplyEntries.h"
#include "modplatform/flame/FlameJson.h"

#include "core/files/FileSystem.h"
#include "meta/Index.h"
#include "meta/Version.h"
#include "meta/VersionList.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>

namespace FlamePackFiles {

// The comparison is exact, so "SHA1" gives no algorithm just as an unknown kind does.
std::optional<QCryptographicHash::Algorithm> checksumAlgorithm(const QString &hashType)
{
    if (hashType == QLatin1String("sha1"))
        return QCryptographicHash::Sha1;
    if (hashType == QLatin1String("md5"))
        return QCryptographicHash::Md5;
    return std::nullopt;
}

QString expectedFolder(LocalResourceType type)
{
    switch (type) {
    case LocalResourceType::Mod:
        return QStringLiteral("mods");
    case LocalResourceType::ResourcePack:
        return QStringLiteral("resourcepacks");
    case LocalResourceType::ShaderPack:
        return QStringLiteral("shaderpacks");
    case LocalResourceType::DataPack:
        return QStringLiteral("datapacks");
    case LocalResourceType::WorldSave:
        return QStringLiteral("saves");
    case LocalResourceType::TexturePack:
        return QStringLiteral("texturepacks");
    case LocalResourceType::Unidentified:
        break;
    }
    return {};
}

Expected<QList<ModPlatform::IndexedVersion>> readFileRecords(const QByteArray &reply)
{
    // A flag nobody sets, so this overload reads to the end; the call returns before the flag goes
    // out of scope.
    const std::atomic_bool never{false};
    return readFileRecords(reply, never);
}

Expected<QList<ModPlatform::IndexedVersion>> readFileRecords(const QByteArray &reply,
                                                             const std::atomic_bool &stop)
{
    struct Records {
        QList<ModPlatform::IndexedVersion> read;
        bool ended = false; // an unreadable record was met
    };
    const auto wholeList = [](const QJsonDocument &document) -> Expected<QJsonArray> {
        const auto object = Json::documentObjectOrError(document);
        if (!object)
            return Unexpected(object.error());
        const QJsonValue data = object->value(QStringLiteral("data"));
        // A single record is wrapped into an array of one, so the reader below sees the same shape
        // in both cases.
        if (data.isObject())
            return QJsonArray{data};
        if (data.isArray())
            return data.toArray();
        return Unexpected(QStringLiteral("'data' is neither an object nor an array"));
    };
    const auto readRecord = [](const QJsonObject &entry, Records &records) {
        if (records.ended)
            return;
        auto version = FlameJson::readFileVersion(entry);
        if (!version) {
            qCritical() << "Unreadable CurseForge file record:" << version.error();
            // Ending is not an error for the caller: with five records and the third unreadable,
            // the result is a success holding two.
            records.ended = true;
            return;
        }
        records.read.append(std::move(*version));
    };
    auto records = ReplyEntries::readList<Records>(reply, {"data"}, QStringLiteral("Document"), wholeList,
                                                   readRecord, stop, FlameJson::fileVersionMembers());
    if (!records)
        return Unexpected(records.error());
    return std::move(records->read);
}

// The first test that fits wins, so the order matters for a name that holds several of these
// words. Case counts: "ftb" in small letters gets the "flame" icon.
QString iconKeyFor(const QString &packName)
{
    if (packName.contains(QLatin1String("Thornvale20")))
        return QStringLiteral("steve");
    if (packName.contains(QLatin1String("FTB")) || packName.contains(QLatin1String("Feed The Beast")))
        return QStringLiteral("ftb_logo");
    return QStringLiteral("flame");
}

std::shared_ptr<Meta::Version> recommendedLoader(const Meta::VersionList &list, const QString &loaderType,
                                     const QString &gameVersion)
{
    // Forge builds belong to one game version; other loaders run on any.
    if (loaderType == QLatin1String("forge") || loaderType == QLatin1String("neoforge"))
        return list.recommendedRequiring(QStringLiteral("net.minecraft"), gameVersion);
    // The first recommended version in the list's own order is taken; when none is recommended,
    // the result is null and callers must check for it.
    for (const Meta::Version::Ptr &version : list.versions())
        if (version->isRecommended())
            return version;
    return {};
}

QStringList filesBelow(const QString &root, const QString &folder)
{
    QStringList files;
    const QDir base(root);
    // Hidden files have to be asked for, as the iterator leaves them out by default. A folder that
    // does not exist gives an empty list.
    QDirIterator it(FS::joinPaths(root, folder), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext())
        files << base.relativeFilePath(it.next());
    return files;
}

QStringList notStagedAgain(const QStringList &filesToRemove, const QString &instanceRoot, const QString &stagingPath)
{
    const QDir root(instanceRoot);
    QStringList remove;
    for (const QString &path : filesToRemove) {
        // Moves the path over to the staging folder: with instance root "/inst" and staging
        // "/tmp/s", "/inst/mc/a.jar" is looked for at "/tmp/s/mc/a.jar". This has to run while the
        // staged files are still there, or every old file would count as gone.
        const QFileInfo staged(FS::joinPaths(stagingPath, root.relativeFilePath(path)));
        // exists() follows links and is false for one whose target is missing, so the link itself
        // is tested too; a staged dangling link also keeps its path off the removal list.
        if (!staged.exists() && !staged.isSymLink())
            remove << path;
    }
    return remove;
}

} // namespace FlamePackFiles
