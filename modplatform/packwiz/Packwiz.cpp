/*
 * Keeps one TOML record per mod in an index folder: where the mod came from, which file it is and
 * how to download it again. packwizParse and packwizTable mirror each other, so a field added to
 * one must be added to the other or it is lost at the next save. Loading, storing and removing
 * turn a slug into a path with packwizRecordPath, then look up the name under which the folder
 * holds it. buildMetadata only fills a Mod in memory; storeMetadata writes it. Failures are logged
 * and come back as an empty Mod or false.
 */
#include "modplatform/packwiz/Packwiz.h"

#include "core/files/FileSystem.h"
#include "core/files/TSaveFile.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>

#include <sstream>
#include <string>

#include <toml++/toml.h>

namespace Packwiz::V1 {

namespace {

const QString packwizSuffix = QStringLiteral(".pw.toml");

// A node view may stand for nothing, so callers can chain keys, as in table["download"]["url"],
// without checking the steps between. A missing key and a value that is not a string both give an
// empty string.
QString packwizString(const toml::node_view<const toml::node> node)
{
    if (const auto value = node.value<std::string>())
        return QString::fromStdString(*value);
    return {};
}

std::string packwizStd(const QString &text)
{
    return text.toStdString();
}

// The numbers are 1 for the client, 2 for the server and 3 for both. Anything else, a missing
// value included, reads as both.
quint8 packwizSideFromText(const QString &side)
{
    if (side == QLatin1String("client"))
        return 1;
    if (side == QLatin1String("server"))
        return 2;
    return 3;
}

// The way back from packwizSideFromText. A side of 0 is written as "both" and so returns as 3 at
// the next load.
QString packwizSideText(quint8 side)
{
    switch (side) {
    case 1:
        return QStringLiteral("client");
    case 2:
        return QStringLiteral("server");
    default:
        return QStringLiteral("both");
    }
}

// Gathers the names into one set of flags. A missing list gives no flags, and an entry that is not
// a string counts as an empty name.
ModPlatform::ModLoaderTypes packwizLoaders(const toml::array *array)
{
    ModPlatform::ModLoaderTypes loaders;
    if (!array)
        return loaders;
    for (const toml::node &entry : *array) {
        const QString name = QString::fromStdString(entry.value_or(std::string()));
        loaders |= ModPlatform::modLoaderFromName(name);
        // Data packs are compared by name here, in addition to what modLoaderFromName gives for
        // the text.
        if (name == ModPlatform::modLoaderName(ModPlatform::DataPack))
            loaders |= ModPlatform::DataPack;
    }
    return loaders;
}

// The name as the folder holds it: the exact one, else the first that matches ignoring case.
QString packwizExistingName(const QDir &indexDir, const QString &fileName)
{
    // The exact name is tried first, which spares listing the folder in the common case and makes
    // it win over a neighbour that differs only in case.
    if (QFileInfo(indexDir.filePath(fileName)).isFile())
        return fileName;
    const QStringList names = indexDir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &candidate : names)
        if (candidate.compare(fileName, Qt::CaseInsensitive) == 0)
            return candidate;
    return {};
}

// Takes a slug with or without the suffix: "examplemod" and "examplemod.pw.toml" lead to the same
// file.
Expected<QString> packwizRecordPath(const QDir &indexDir, const QString &slug)
{
    const QString fileName = slug.endsWith(packwizSuffix) ? slug : slug + packwizSuffix;
    // The slug is tested as well as the file name, because the suffix can hide a bad one: an empty
    // slug gives ".pw.toml" and ".." gives "...pw.toml", both plain names by themselves.
    if (!isPlainName(fileName) || !isPlainName(slug))
        return Unexpected(QStringLiteral("\"%1\" is not a plain file name").arg(slug));
    return FS::confinedPath(indexDir.absolutePath(), fileName);
}

// The slug comes from the caller, as the record does not store it. Missing or mistyped values fall
// back to empties or defaults; deciding whether the result is usable is left to loadMetadata and
// its callers.
Mod packwizParse(const toml::table &table, const QString &slug)
{
    Mod mod;
    mod.slug = slug;
    mod.name = packwizString(table["name"]);
    mod.filename = packwizString(table["filename"]);
    mod.side = packwizSideFromText(packwizString(table["side"]));
    mod.loaders = packwizLoaders(table["x-tarvolauncher-loaders"].as_array());
    if (const toml::array *versions = table["x-tarvolauncher-mc-versions"].as_array())
        for (const toml::node &entry : *versions)
            mod.mcVersions << QString::fromStdString(entry.value_or(std::string()));
    mod.releaseType = ModPlatform::versionTypeFromName(packwizString(table["x-tarvolauncher-release-type"]));
    mod.versionNumber = packwizString(table["x-tarvolauncher-version-number"]);
    mod.updateLock = table["x-tarvolauncher-lock-update"].value_or(false);

    mod.mode = packwizString(table["download"]["mode"]);
    mod.url = packwizString(table["download"]["url"]);
    mod.hashFormat = packwizString(table["download"]["hash-format"]);
    mod.hash = packwizString(table["download"]["hash"]);

    // When a record holds both update tables, this one wins and the other is not read. With
    // neither, the provider keeps its default.
    if (const toml::table *flame = table["update"]["curseforge"].as_table()) {
        mod.provider = ModPlatform::ResourceProvider::FLAME;
        // These ids are integers in the record, while Modrinth's below are text. A value of
        // another type leaves the id unset.
        if (const auto fileId = (*flame)["file-id"].value<int64_t>())
            mod.fileId = qint64(*fileId);
        if (const auto projectId = (*flame)["project-id"].value<int64_t>())
            mod.projectId = qint64(*projectId);
    } else if (const toml::table *modrinth = table["update"]["modrinth"].as_table()) {
        mod.provider = ModPlatform::ResourceProvider::MODRINTH;
        const QString projectId = packwizString((*modrinth)["mod-id"]);
        // An empty id is not stored, so projectId stays unset instead of holding an empty text.
        if (!projectId.isEmpty())
            mod.projectId = projectId;
        mod.version = packwizString((*modrinth)["version"]);
    }
    if (const toml::array *dependencies = table["x-tarvolauncher-dependencies"].as_array()) {
        for (const toml::node &entry : *dependencies) {
            const toml::table *dependency = entry.as_table();
            // An entry that is not a table is skipped, and the rest of the list is still read.
            if (!dependency)
                continue;
            ModPlatform::Dependency parsed;
            parsed.projectId = packwizString((*dependency)["id"]);
            // The kind is stored as its bare number, and a missing one reads as 0. Renumbering
            // DependencyKind would therefore change the meaning of records already on disk.
            parsed.kind = ModPlatform::DependencyKind((*dependency)["type"].value_or(int64_t(0)));
            mod.dependencies << parsed;
        }
    }
    return mod;
}

// Writes what packwizParse reads, under the same keys. The slug is left out, since the file name
// carries it.
toml::table packwizTable(const Mod &mod)
{
    toml::array loaders;
    for (const ModPlatform::ModLoaderType type : ModPlatform::splitModLoaders(mod.loaders))
        loaders.push_back(packwizStd(ModPlatform::modLoaderName(type)));
    toml::array mcVersions;
    for (const QString &version : mod.mcVersions)
        mcVersions.push_back(packwizStd(version));
    toml::array dependencies;
    // The id is written as text even if it is a number, and loads as text again. That is why ids
    // are best compared as text, as findByProjectId does.
    for (const ModPlatform::Dependency &dependency : mod.dependencies)
        dependencies.push_back(toml::table{{"id", packwizStd(dependency.projectId.toString())},
                                           {"type", int64_t(dependency.kind)}});

    toml::table update;
    // Any provider other than this one is written as Modrinth. The ids go out as integers here,
    // and one that is not a number becomes 0.
    if (mod.provider == ModPlatform::ResourceProvider::FLAME)
        update.insert("curseforge", toml::table{{"file-id", int64_t(mod.fileId.toLongLong())},
                                                {"project-id", int64_t(mod.projectId.toLongLong())}});
    else
        update.insert("modrinth", toml::table{{"mod-id", packwizStd(mod.projectId.toString())},
                                              {"version", packwizStd(mod.version)}});

    toml::table download{{"mode", packwizStd(mod.mode)},
                         {"hash-format", packwizStd(mod.hashFormat)},
                         {"hash", packwizStd(mod.hash)}};
    // Only this mode has an address to give. For other modes the key is absent, and packwizParse
    // then reads an empty url.
    if (mod.mode == QLatin1String("url"))
        download.insert("url", packwizStd(mod.url));

    return toml::table{
        {"name", packwizStd(mod.name)},
        {"filename", packwizStd(mod.filename)},
        {"side", packwizStd(packwizSideText(mod.side))},
        {"x-tarvolauncher-loaders", loaders},
        {"x-tarvolauncher-mc-versions", mcVersions},
        {"x-tarvolauncher-release-type", packwizStd(ModPlatform::releaseTypeName(int(mod.releaseType)))},
        {"x-tarvolauncher-version-number", packwizStd(mod.versionNumber)},
        {"x-tarvolauncher-lock-update", mod.updateLock},
        {"x-tarvolauncher-dependencies", dependencies},
        {"download", download},
        {"update", update},
    };
}

} // namespace

// Accepts one path component and nothing that leads elsewhere: "a/b", "a\b", "." and ".." are
// refused, "a.b" and "..a" pass. Since an empty text is refused too, storeMetadata needs no extra
// test for a missing file name.
bool isPlainName(const QString &text)
{
    return !text.isEmpty() && text != QLatin1String(".") && text != QLatin1String("..")
           && !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\')) && !text.contains(QChar(u'\0'));
}

// Takes the name with or without the suffix. The returned Mod bears the slug as asked, even when
// the file was found under another case.
Mod loadMetadata(const QDir &indexDir, const QString &name)
{
    const QString slug = name.endsWith(packwizSuffix) ? name.chopped(packwizSuffix.size()) : name;
    const auto path = packwizRecordPath(indexDir, slug);
    if (!path) {
        qWarning().noquote() << "Ignoring metadata" << path.error();
        return {};
    }
    const QString existing = packwizExistingName(indexDir, QFileInfo(*path).fileName());
    if (existing.isEmpty()) {
        qWarning().noquote() << "No metadata file" << *path;
        return {};
    }
    QFile file(indexDir.filePath(existing));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Cannot open metadata file" << file.fileName() << file.errorString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    toml::table table;
    try {
        // The parser throws on bad syntax, and catching it here turns one broken record into an
        // empty Mod instead of ending the caller's loop, such as the one in findByProjectId.
        table = toml::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    } catch (const toml::parse_error &error) {
        qCritical().noquote() << "Could not parse" << file.fileName() << ":" << error.description().data();
        return {};
    }
    Mod mod = packwizParse(table, slug);
    // A record naming a path such as "../a.jar" is dropped whole. An empty name is let through
    // here, though storeMetadata would not write such a record back.
    if (!mod.filename.isEmpty() && !isPlainName(mod.filename)) {
        qWarning().noquote() << "Ignoring metadata" << file.fileName() << "naming the file" << mod.filename;
        return {};
    }
    return mod;
}

// Opens and parses records one after another until one matches, so a miss costs a read of the
// whole folder. Ids are compared as text, which lets the number 1234 find a record holding "1234".
Mod findByProjectId(const QDir &indexDir, const QVariant &projectId)
{
    const QStringList names = indexDir.entryList({QStringLiteral("*") + packwizSuffix}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const Mod mod = loadMetadata(indexDir, name);
        if (mod.isValid() && mod.projectId.toString() == projectId.toString())
            return mod;
    }
    return {};
}

Mod buildMetadata(const ModPlatform::IndexedPack &project, const ModPlatform::IndexedVersion &version)
{
    Mod mod;
    mod.slug = project.slug;
    mod.name = project.name;
    mod.filename = version.fileName;
    // A version that does not say where it runs is recorded as running on both sides.
    mod.side = version.side == ModPlatform::SideSupport::UnknownSide ? 3 : quint8(version.side);
    mod.loaders = version.loaders;
    mod.mcVersions = version.gameVersions;
    mod.releaseType = version.releaseType;
    // The mode tells how the file is fetched later. This provider's records keep no address; for
    // the other, a version without a download address still builds a Mod, but storeMetadata
    // refuses it, as mode "url" needs one.
    if (project.provider == ModPlatform::ResourceProvider::FLAME) {
        mod.mode = QStringLiteral("metadata:curseforge");
    } else {
        mod.mode = QStringLiteral("url");
        mod.url = version.downloadUrl;
    }
    mod.hashFormat = version.hashType;
    mod.hash = version.hash;
    mod.provider = project.provider;
    mod.fileId = version.fileId;
    mod.projectId = project.projectId;
    mod.version = version.name;
    mod.versionNumber = version.versionNumber;
    mod.dependencies = version.dependencies;
    return mod;
}

// All checks come before the disk is touched, so a refused record leaves an existing one as it
// was.
bool storeMetadata(const QDir &indexDir, const Mod &mod)
{
    if (!mod.isValid()) {
        qCritical() << "Tried to update metadata of an invalid mod!";
        return false;
    }
    const auto path = packwizRecordPath(indexDir, mod.slug);
    if (!path || !isPlainName(mod.filename) || mod.mode.isEmpty()
        || (mod.mode == QLatin1String("url") && mod.url.isEmpty())) {
        qCritical().noquote() << QStringLiteral("Did not write file %1 because missing information!").arg(mod.slug);
        return false;
    }
    // The record may be stored under another case; it is replaced, not doubled.
    const QString existing = packwizExistingName(indexDir, QFileInfo(*path).fileName());
    // If the folder holds "ExampleMod.pw.toml" and the slug is "examplemod", the former is written
    // over and keeps its spelling.
    const QString target = existing.isEmpty() ? *path : indexDir.filePath(existing);
    std::ostringstream text;
    text << packwizTable(mod) << '\n';
    TSaveFile file(target);
    // The steps are chained, so commit is reached only after both the open and the write have
    // succeeded.
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::fromStdString(text.str())) < 0 || !file.commit()) {
        qCritical().noquote() << "Cannot write metadata file" << target << file.errorString();
        return false;
    }
    return true;
}

// A slug that is refused and a record that is not there end alike: a warning and false. True means
// that a file was really deleted.
bool removeMetadata(const QDir &indexDir, const QString &slug)
{
    const auto path = packwizRecordPath(indexDir, slug);
    const QString existing = path ? packwizExistingName(indexDir, QFileInfo(*path).fileName()) : QString();
    if (existing.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Tried to delete non-existent mod metadata for %1!").arg(slug);
        return false;
    }
    if (!QFile::remove(indexDir.filePath(existing))) {
        qWarning().noquote() << QStringLiteral("Failed to remove metadata for mod %1!").arg(slug);
        return false;
    }
    return true;
}

} // namespace Packwiz::V1
