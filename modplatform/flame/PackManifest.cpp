/*
 * Reads a pack manifest from JSON into a PackManifest, writes one back, and translates between
 * loader ids and components with one shared table. readManifestFile() checks the type and version,
 * then readManifestBody() hands the parts to readGameSection() and readFileEntry(). Members read
 * with the Json::...OrError helpers stop the reading when they fail, while the local helpers for
 * optional members put a fallback in place. Because records are filled as reading goes, a failed
 * read leaves them partly filled, and loaded is set as the very last step.
 */
#include "modplatform/flame/PackManifest.h"

#include "core/text/Json.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace Flame {

namespace {

// Free functions have no tr() of their own, so the translation context is named here. Changing
// that name would cut the messages off from their existing translations.
QString manifestText(const char *text)
{
    return QCoreApplication::translate("Flame::PackManifest", text);
}

// The fallback also replaces a value of another type, but not an empty string: a "name" of ""
// stays empty and does not become "Unnamed".
QString stringOr(const QJsonObject &object, const QString &key, const QString &fallback)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

// A whole number that fits 32 bits; 0 otherwise.
qint32 optionalInteger(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The range is tested before the cast because converting a double that does not fit the
    // integer type is undefined. 4096 passes; 4096.5 and 3000000000 both give 0.
    if (std::trunc(number) != number || number < double(INT32_MIN) || number > double(INT32_MAX))
        return 0;
    return qint32(number);
}

// Only a real JSON boolean counts: 1 or "true" gives the fallback.
bool boolOr(const QJsonObject &object, const QString &key, bool fallback)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

// The elements of an optional array member, each of which must be an object.
Expected<QList<QJsonObject>> objectElements(const QJsonObject &object, const QString &key)
{
    QList<QJsonObject> elements;
    const QJsonValue value = object.value(key);
    // A missing member and one that is no array both give an empty list without an error. Only a
    // bad element inside an array fails the read.
    if (!value.isArray())
        return elements;
    for (const QJsonValue &element : value.toArray()) {
        auto read = Json::objectOrError(element);
        if (!read)
            return Unexpected(read.error());
        elements.append(*read);
    }
    return elements;
}

// One row ties together the id prefix, dash included, the loader type and the component uid.
// loaderIdFor() picks rows by their index, so reordering or inserting rows means changing it as
// well.
struct LoaderPrefix {
    QLatin1String prefix;
    QLatin1String type;
    QLatin1String uid;
};

// The order in which the installer tries them: "forge-" is also the end of "neoforge-".
const LoaderPrefix loaderPrefixes[] = {
    {QLatin1String("neoforge-"), QLatin1String("neoforge"), QLatin1String("net.neoforged")},
    {QLatin1String("forge-"), QLatin1String("forge"), QLatin1String("net.minecraftforge")},
    {QLatin1String("fabric-"), QLatin1String("fabric"), QLatin1String("net.fabricmc.fabric-loader")},
    {QLatin1String("quilt-"), QLatin1String("quilt"), QLatin1String("org.quiltmc.quilt-loader")},
};

// NeoForge's first versions were published for 1.20.1 only and carry that game version in the
// loader id.
const QLatin1String neoForgeLegacyGame("1.20.1");

} // namespace

Expected<void> readManifestFile(PackManifest &manifest, const QString &path)
{
    const auto object = Json::readObjectOrError(path, QStringLiteral("Document"), maxManifestBytes);
    if (!object)
        return Unexpected(object.error());

    const auto type = Json::stringMemberOrError(*object, QStringLiteral("manifestType"));
    if (!type)
        return Unexpected(type.error());
    // Stored before it is compared, so the record still shows the type that was found when the
    // manifest is refused.
    manifest.manifestType = *type;
    if (manifest.manifestType != QLatin1String("minecraftModpack"))
        return Unexpected(manifestText("Not a modpack manifest!"));

    const auto version = Json::integerMemberOrError(*object, QStringLiteral("manifestVersion"));
    if (!version)
        return Unexpected(version.error());
    manifest.manifestVersion = *version;
    // Only version 1 is accepted, which is also the number writeManifest() puts in.
    if (manifest.manifestVersion != 1)
        return Unexpected(manifestText("Unknown manifest version (%1)").arg(manifest.manifestVersion));

    return readManifestBody(manifest, *object);
}

Expected<void> readManifestBody(PackManifest &manifest, const QJsonObject &object)
{
    const auto minecraft = Json::objectMemberOrError(object, QStringLiteral("minecraft"));
    if (!minecraft)
        return Unexpected(minecraft.error());
    if (auto game = readGameSection(manifest.game, *minecraft); !game)
        return game;

    manifest.name = stringOr(object, QStringLiteral("name"), QStringLiteral("Unnamed"));
    manifest.version = stringOr(object, QStringLiteral("version"), QString());
    manifest.author = stringOr(object, QStringLiteral("author"), QStringLiteral("Anonymous"));

    const auto files = objectElements(object, QStringLiteral("files"));
    if (!files)
        return Unexpected(files.error());
    for (const QJsonObject &element : *files) {
        FileRef file;
        if (auto read = readFileEntry(file, element); !read)
            return read;
        // The map sorts by file id, so the document's order of files is lost here.
        manifest.files.insert(file.fileId, file);
    }

    manifest.overrides = stringOr(object, QStringLiteral("overrides"), QStringLiteral("overrides"));
    // Reached only after every part was read. A caller passing a fresh record can therefore tell a
    // complete manifest from a partly filled one.
    manifest.loaded = true;
    return {};
}

Expected<void> readGameSection(GameSection &game, const QJsonObject &object)
{
    const auto version = Json::stringMemberOrError(object, QStringLiteral("version"));
    if (!version)
        return Unexpected(version.error());
    game.version = *version;
    game.libraries = stringOr(object, QStringLiteral("libraries"), QString());

    const auto loaders = objectElements(object, QStringLiteral("modLoaders"));
    if (!loaders)
        return Unexpected(loaders.error());
    for (const QJsonObject &element : *loaders) {
        const auto id = Json::stringMemberOrError(element, QStringLiteral("id"));
        if (!id)
            return Unexpected(id.error());
        // Appended one at a time, so loaders before a faulty entry remain in the record after an
        // error. A missing "primary" counts as false.
        game.modLoaders.append({*id, boolOr(element, QStringLiteral("primary"), false)});
    }

    // Negative whole numbers pass through unchanged; writeManifest() later leaves out anything not
    // above 0.
    game.recommendedRam = optionalInteger(object, QStringLiteral("recommendedRam"));
    return {};
}

Expected<void> readFileEntry(FileRef &file, const QJsonObject &object)
{
    const auto projectId = Json::integerMemberOrError(object, QStringLiteral("projectID"));
    if (!projectId)
        return Unexpected(projectId.error());
    file.projectId = *projectId;
    const auto fileId = Json::integerMemberOrError(object, QStringLiteral("fileID"));
    if (!fileId)
        return Unexpected(fileId.error());
    file.fileId = *fileId;
    // A file counts as required unless the manifest says otherwise with a real boolean.
    file.required = boolOr(object, QStringLiteral("required"), true);
    return {};
}

std::optional<ManifestLoader> parseLoaderId(const QString &id)
{
    for (const LoaderPrefix &known : loaderPrefixes) {
        // The match is at the start of the id and case-sensitive, so "neoforge-21.1.5" cannot
        // match the "forge-" row.
        if (!id.startsWith(known.prefix))
            continue;
        QString version = id.mid(known.prefix.size());
        // "neoforge-1.20.1-47.1.0" first loses its prefix and becomes "1.20.1-47.1.0"; cutting 6 +
        // 1 more characters leaves "47.1.0". The dash is part of the test so that a version merely
        // beginning with the same digits is kept whole.
        if (known.type == QLatin1String("neoforge") && version.startsWith(neoForgeLegacyGame + QLatin1Char('-')))
            version = version.mid(neoForgeLegacyGame.size() + 1);
        // The version is not checked: "forge-" alone still yields a loader, with an empty version.
        return ManifestLoader{known.type, known.uid, version};
    }
    return std::nullopt;
}

QString loaderIdFor(const std::function<QString(const QString &uid)> &componentVersion)
{
    // The export writes one loader; an instance holding several names the first of these.
    const LoaderPrefix *const written[] = {&loaderPrefixes[3], &loaderPrefixes[2], &loaderPrefixes[1],
                                           &loaderPrefixes[0]};
    for (const LoaderPrefix *loader : written) {
        const QString version = componentVersion(loader->uid);
        if (version.isEmpty())
            continue;
        QString id = loader->prefix;
        // The pointer comparison singles out the NeoForge row, the only one whose id may carry the
        // game version. 47.1.0 on game 1.20.1 gives "neoforge-1.20.1-47.1.0", while 21.1.5 on
        // 1.21.1 gives "neoforge-21.1.5"; parseLoaderId() undoes both.
        if (loader == &loaderPrefixes[0] && componentVersion(QStringLiteral("net.minecraft")) == neoForgeLegacyGame)
            id += neoForgeLegacyGame + QLatin1Char('-');
        return id + version;
    }
    return {};
}

QByteArray writeManifest(const PackManifest &manifest, const QList<FileRef> &files)
{
    // Written even when empty: the reader requires it, and the file must read back.
    QJsonObject minecraft{{QStringLiteral("version"), manifest.game.version}};
    QJsonArray loaders;
    for (const LoaderEntry &loader : manifest.game.modLoaders)
        loaders.append(QJsonObject{{QStringLiteral("id"), loader.id}, {QStringLiteral("primary"), loader.primary}});
    minecraft.insert(QStringLiteral("modLoaders"), loaders);
    // Leaving the member out reads back as 0, so no memory recommendation survives the round trip.
    if (manifest.game.recommendedRam > 0)
        minecraft.insert(QStringLiteral("recommendedRam"), manifest.game.recommendedRam);

    // Only the ids and the required flag are written; the pack and version records and the target
    // folder are filled again when the file is resolved.
    QJsonArray fileArray;
    for (const FileRef &file : files)
        fileArray.append(QJsonObject{{QStringLiteral("projectID"), file.projectId},
                                     {QStringLiteral("fileID"), file.fileId},
                                     {QStringLiteral("required"), file.required}});

    // The overrides folder is always written as "overrides", whatever manifest.overrides holds, so
    // the exported files have to be stored under that name.
    const QJsonObject document{
        {QStringLiteral("manifestType"), QStringLiteral("minecraftModpack")},
        {QStringLiteral("manifestVersion"), 1},
        {QStringLiteral("name"), manifest.name},
        {QStringLiteral("version"), manifest.version},
        {QStringLiteral("author"), manifest.author},
        {QStringLiteral("overrides"), QStringLiteral("overrides")},
        {QStringLiteral("minecraft"), minecraft},
        {QStringLiteral("files"), fileArray},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

} // namespace Flame
