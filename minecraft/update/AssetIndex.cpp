/*
 * Parses asset index files and turns the objects they name into downloads for whatever the local
 * store lacks. loadAssetIndex reads the JSON and passes the entries through readObject, refusing
 * the whole index at the first bad one. AssetIndex::downloadJob then walks the loaded objects,
 * places them in the store with localPath, leaves out those that isPresent accepts and gathers the
 * rest into one batch. AssetObject::downloadRequest does the same for a single object, with a
 * request of its own. Both join assetBaseUrl and relativePath for the address, so store and server
 * share one layout.
 */
#include "minecraft/update/AssetIndex.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "core/text/Json.h"
#include "net/ApiHeaderProxy.h"
#include "net/ChecksumValidator.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {

// The structs and free functions here are no QObjects and have no tr() of their own, so the
// translation context is given by hand.
QString assetIndexTr(const char *text)
{
    return QCoreApplication::translate("Assets", text);
}

bool isSha1Text(const QString &text)
{
    // The length has to be tested as well as the digits: all_of is true for an empty text, so this
    // line is what refuses a missing hash.
    if (text.size() != 40)
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

// An object of unknown size counts as present only when its content is what the index names.
bool contentMatches(const QString &path, const QString &hash)
{
    // A file that cannot be opened or read counts as not matching, so it is downloaded again.
    // addData reads the file in pieces and never holds it whole in memory.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    if (!sha1.addData(&file))
        return false;
    // toHex gives lower-case digits while isSha1Text also lets capitals through, so the index's
    // hash is lowered before the two are compared.
    return sha1.result().toHex() == hash.toLatin1().toLower();
}

// Both callers take a refusal as nothing to download: downloadRequest returns null and downloadJob
// passes over the object, so the reason is found only in the log.
Expected<QString> localPath(const AssetObject &object, const QString &objectsFolder)
{
    auto local = FS::confinedPath(objectsFolder, object.relativePath());
    // The index loader refuses such hashes; an object made by hand cannot write elsewhere.
    if (!local)
        qCritical().noquote() << "Refusing asset object" << object.hash << ':' << local.error();
    return local;
}

// With a declared size of 1200, a file of 1200 bytes is present and one cut off at 700 is fetched
// again. The slower content check runs only for a size of -1.
bool isPresent(const AssetObject &object, const QString &local)
{
    const QFileInfo info(local);
    return info.isFile() && (object.size >= 0 ? info.size() == object.size : contentMatches(local, object.hash));
}

Net::Request::Ptr requestFor(const AssetObject &object, const QString &local, const QString &base)
{
    auto request = Net::Request::makeFileDownload(QUrl(base + object.relativePath()), local);
    request->attachHeaderProxy(std::make_unique<Net::ApiHeaderProxy>());
    request->setExpectedSize(object.size);
    if (!object.hash.isEmpty())
        request->sink()->attachValidator(
            std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, object.hash));
    // Enters the declared size as the total, unless the request has it already, and leaves the
    // count of bytes done as it is. An unknown size must not get here, as -1 is no total.
    if (object.size >= 0 && request->progressTotal() != object.size)
        request->setProgress(request->progressCurrent(), object.size);
    return request;
}

// Gives the name together with its object, or a message that names the asset. A value that is not
// a JSON object turns into an empty record, whose empty hash is then refused.
Expected<std::pair<QString, AssetObject>> readObject(const QString &name, const QJsonValue &value)
{
    // The name becomes a path below the virtual or resources folder.
    if (const auto confined = FS::confinedPath(QStringLiteral("assets"), name); !confined)
        return Unexpected(assetIndexTr("asset %1: %2").arg(name, confined.error()));
    const QJsonObject record = value.toObject();
    AssetObject object;
    object.hash = record.value(QLatin1String("hash")).toString();
    if (!isSha1Text(object.hash))
        return Unexpected(assetIndexTr("asset %1: its hash \"%2\" is not 40 hexadecimal digits").arg(name, object.hash));
    const QJsonValue size = record.value(QLatin1String("size"));
    // A missing size is allowed and leaves the default of -1, which means unknown; a size that is
    // given must be usable.
    if (!size.isUndefined()) {
        // toInteger falls back to -1 for null, for text and for a fraction such as 12.5, so one
        // test refuses these along with negative numbers.
        object.size = size.toInteger(-1);
        if (object.size < 0)
            return Unexpected(assetIndexTr("asset %1: its size is not a whole number of bytes").arg(name));
        // The limit itself is allowed: 268435456 bytes pass and 268435457 are refused.
        if (object.size > AssetObject::maxSize)
            return Unexpected(assetIndexTr("asset %1: its size of %2 bytes is more than an asset may have (%3 bytes)")
                                  .arg(name)
                                  .arg(object.size)
                                  .arg(AssetObject::maxSize));
    }
    return std::pair{name, object};
}

} // namespace

// A hash starting with "ab12" gives "ab/ab12...": the first two digits name the folder and are
// repeated in the file name.
QString AssetObject::relativePath() const
{
    return hash.left(2) + QLatin1Char('/') + hash;
}

Net::Request::Ptr AssetObject::downloadRequest(const QString &objectsFolder) const
{
    const auto local = localPath(*this, objectsFolder.isEmpty() ? Assets::objectsFolder() : objectsFolder);
    if (!local || isPresent(*this, *local))
        return {};
    return requestFor(*this, *local, Assets::assetBaseUrl());
}

NetJob::Ptr AssetIndex::downloadJob() const
{
    auto job = makeShared<NetJob>(assetIndexTr("Assets for %1").arg(id), AppServices::instance()->network());
    // Made absolute once: each download would otherwise ask the system for the working folder
    // to name its temporary file.
    const QString store = QDir::current().absoluteFilePath(Assets::objectsFolder());
    const QString base = Assets::assetBaseUrl();
    // Objects share 256 folders: a folder that is missing holds none of its objects, and in a
    // new or sparse store most are, so each is looked at once rather than once per object.
    QHash<QString, bool> folderExists; // by the folder's path
    // Many names may share one object: it is fetched and written once, not once per name, and
    // never by two transfers into the same place at once.
    QSet<QString> added;
    std::vector<Net::DownloadBatch::File> files;
    for (const AssetObject &object : objects) {
        const auto local = localPath(object, store);
        if (!local || added.contains(*local))
            continue;
        // Noted before the presence test, so a second name for the same object is skipped whether
        // the file was there or has to be fetched.
        added.insert(*local);
        const QString folder = QFileInfo(*local).path();
        auto known = folderExists.constFind(folder);
        if (known == folderExists.cend())
            known = folderExists.insert(folder, QFileInfo(folder).isDir());
        if (*known && isPresent(object, *local))
            continue;
        files.push_back({QUrl(base + object.relativePath()), *local, object.size, QCryptographicHash::Sha1, object.hash});
    }
    // The job made above is dropped unstarted; a null result tells the caller that there is
    // nothing to wait for.
    if (files.empty())
        return {};
    // Thousands of small files: one batch, not a request each.
    job->addFileBatch(std::move(files), std::make_shared<Net::ApiHeaderProxy>());
    return job;
}

namespace Assets {

QString indexesFolder()
{
    return QStringLiteral("assets/indexes");
}

QString objectsFolder()
{
    return QStringLiteral("assets/objects");
}

Expected<QString> indexPath(const QString &id)
{
    return FS::confinedPath(indexesFolder(), id + QStringLiteral(".json"));
}

// Callers append relativePath() directly, so the address has to end with a slash, an override
// included.
QString assetBaseUrl()
{
    const QString override = AppServices::stringSetting(QStringLiteral("ResourceURLOverride"));
    return override.isEmpty() ? BuildInfo::current().resourceBase : override;
}

// The result is a complete index or an error, never a part of one.
Expected<AssetIndex> loadAssetIndex(const QString &id, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "Failed to read assets index file" << path << "error:" << file.errorString();
        return Unexpected(assetIndexTr("Cannot read the assets index %1: %2").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    file.close();

    // Logs the bare reason and returns it wrapped in a message with the path, so that the two ways
    // to fail below report alike.
    const auto refuse = [&path](const QString &why) {
        qCritical().noquote() << "Failed to parse assets index file:" << why;
        return Unexpected(assetIndexTr("The assets index %1 is not valid: %2").arg(path, why));
    };
    const auto root = Json::parseObjectOrError(bytes, assetIndexTr("assets index file"));
    if (!root)
        return refuse(root.error());

    AssetIndex index;
    index.id = id;
    // A flag that is absent or not a boolean ends up false.
    if (root->contains(QLatin1String("virtual")))
        index.isVirtual = root->value(QLatin1String("virtual")).toBool();
    if (root->contains(QLatin1String("map_to_resources")))
        index.mapToResources = root->value(QLatin1String("map_to_resources")).toBool();
    // A missing "objects" gives an empty object, so such an index loads with nothing in it and its
    // downloadJob is null.
    const QJsonObject objects = root->value(QLatin1String("objects")).toObject();
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        auto object = readObject(it.key(), it.value());
        if (!object)
            return refuse(object.error());
        index.objects.insert(object->first, object->second);
    }
    return index;
}

} // namespace Assets
