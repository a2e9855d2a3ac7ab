/*
 * Turns the JSON object of an ATLauncher pack manifest into a PackVersion, checking it on the way.
 * readPackVersion walks the top-level members and hands nested objects to the other readers, each
 * of which fills a struct owned by its caller and returns an Expected. The first error ends the
 * whole read, and the struct then keeps what was filled so far, so its content counts only after
 * success. Optional texts and flags fall back to empty or false, while required members and
 * unacceptable paths become errors. Paths are checked here, during reading, so a manifest with a
 * bad one is refused before it can be used.
 */
#include "modplatform/atlauncher/PackVersion.h"

#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/text/Json.h"
#include "meta/versionfile/libraries/MavenCoordinate.h"

#include <QHash>
#include <QJsonArray>

#include <initializer_list>
#include <utility>

namespace ATLauncher {

namespace {

// A missing key and a value that is not a string both give an empty text, so callers cannot tell
// them from a member that is really empty.
QString optionalText(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

// Only a JSON true counts: a missing key, the text "true" or the number 1 all give false.
bool optionalBool(const QJsonObject &object, const QString &key)
{
    return object.value(key).toBool(false);
}

// Reads the required string member into target.
Expected<void> readText(const QJsonObject &object, const QString &key, QString &target)
{
    const auto text = Json::stringMemberOrError(object, key);
    if (!text)
        return Unexpected(text.error());
    target = *text;
    return {};
}

// Reads in list order and stops at the first failure; members before it have already been written
// to their targets, later ones are untouched.
Expected<void> readRequiredTexts(const QJsonObject &object, std::initializer_list<std::pair<const char *, QString *>> members)
{
    for (const auto &[key, target] : members) {
        if (auto read = readText(object, QString::fromLatin1(key), *target); !read)
            return read;
    }
    return {};
}

// Each element of the array must be an object, read by reader into a new list entry.
template <typename T, typename Reader>
Expected<void> readObjectList(const QJsonArray &array, QList<T> &list, Reader reader)
{
    for (const QJsonValue &value : array) {
        const auto object = Json::objectOrError(value);
        if (!object)
            return Unexpected(object.error());
        // A fresh entry for each element keeps optional members of one element from carrying over
        // into the next.
        T entry;
        if (auto read = reader(entry, *object); !read)
            return read;
        list.append(entry);
    }
    return {};
}

// Present keys must hold an array of objects.
template <typename T, typename Reader>
Expected<void> readOptionalObjectList(const QJsonObject &object, const QString &key, QList<T> &list, Reader reader)
{
    // An absent key is success and leaves the list as it was. A key that holds null still counts
    // as present and goes on to the array check.
    if (!object.contains(key))
        return {};
    const auto array = Json::arrayMemberOrError(object, key);
    if (!array)
        return Unexpected(array.error());
    return readObjectList(*array, list, reader);
}

// Lenient about the member itself, strict about its content: when key is missing or holds no
// object, the loop sees an empty object and the map stays unchanged, but a single value that fails
// the string check fails the read.
Expected<void> readTextMap(const QJsonObject &object, const QString &key, const QString &what,
                           QMap<QString, QString> &map)
{
    const QJsonObject members = object.value(key).toObject();
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        const auto text = Json::stringOrError(it.value(), what);
        if (!text)
            return Unexpected(text.error());
        map.insert(it.key(), *text);
    }
    return {};
}

// Turns the problem text of manifestPathProblem, where empty means no problem, into an Expected
// that the readers can pass on.
Expected<void> checkPath(const QString &key, const QString &path)
{
    if (const QString problem = manifestPathProblem(key, path); !problem.isEmpty())
        return Unexpected(problem);
    return {};
}

// The secondary kind counts only together with its matching main kind: "extract" with extractTo
// "dependency" gives true, while "mods" with the same extractTo gives false.
bool usesGameVersionFolder(const VersionMod &mod)
{
    return mod.type == ModType::Dependency || (mod.type == ModType::Extract && mod.extractTo == ModType::Dependency) ||
           (mod.type == ModType::Decomp && mod.decompType == ModType::Dependency);
}

} // namespace

// Matches exactly, including case. Other texts are no error but become Unknown; the readers keep
// the manifest's own wording in downloadRaw beside it.
DownloadType parseDownloadType(const QString &text)
{
    if (text == QLatin1String("server"))
        return DownloadType::Server;
    if (text == QLatin1String("browser"))
        return DownloadType::Browser;
    if (text == QLatin1String("direct"))
        return DownloadType::Direct;
    return DownloadType::Unknown;
}

ModType parseModType(const QString &text)
{
    // Built once, on the first call, and only read afterwards. Both "dependency" and "depandency"
    // lead to the same kind, so removing either would turn mods that use that spelling into
    // Unknown.
    static const QHash<QString, ModType> types{
        {QStringLiteral("root"), ModType::Root},
        {QStringLiteral("forge"), ModType::Forge},
        {QStringLiteral("jar"), ModType::Jar},
        {QStringLiteral("mods"), ModType::Mods},
        {QStringLiteral("flan"), ModType::Flan},
        {QStringLiteral("dependency"), ModType::Dependency},
        {QStringLiteral("depandency"), ModType::Dependency},
        {QStringLiteral("ic2lib"), ModType::Ic2Lib},
        {QStringLiteral("denlib"), ModType::DenLib},
        {QStringLiteral("coremods"), ModType::Coremods},
        {QStringLiteral("mcpc"), ModType::MCPC},
        {QStringLiteral("plugins"), ModType::Plugins},
        {QStringLiteral("extract"), ModType::Extract},
        {QStringLiteral("decomp"), ModType::Decomp},
        {QStringLiteral("texturepack"), ModType::TexturePack},
        {QStringLiteral("resourcepack"), ModType::ResourcePack},
        {QStringLiteral("shaderpack"), ModType::ShaderPack},
        {QStringLiteral("texturepackextract"), ModType::TexturePackExtract},
        {QStringLiteral("resourcepackextract"), ModType::ResourcePackExtract},
        {QStringLiteral("millenaire"), ModType::Millenaire},
    };
    return types.value(text, ModType::Unknown);
}

// Returns an empty text for an acceptable path, otherwise a message that names key. The folder
// given to confinedPath serves only this check: the resulting path is dropped and just the error
// is used.
QString manifestPathProblem(const QString &key, const QString &path)
{
    // Backslashes are refused outright: on Windows they separate folders, so "a\..\b" would
    // climb where a check that splits only at "/" sees one name.
    if (path.contains(QLatin1Char('\\')))
        return QStringLiteral("'%1' holds a backslash: %2").arg(key, path);
    if (const auto confined = FS::confinedPath(QStringLiteral("/instance"), path); !confined)
        return QStringLiteral("'%1' leads outside the instance: %2").arg(key, confined.error());
    return {};
}

// Reads in a fixed order, because the check on dependency mods needs both the game version and the
// finished mod list.
Expected<void> readPackVersion(PackVersion &version, const QJsonObject &object)
{
    if (auto read = readRequiredTexts(object, {{"version", &version.version}, {"minecraft", &version.minecraft}}); !read)
        return read;
    version.noConfigs = optionalBool(object, QStringLiteral("noConfigs"));

    // The member is an object that holds a text of the same name, as in {"mainClass":
    // {"mainClass": "a.B", "depends": "x"}}. The object may be absent, and so may either text
    // inside it.
    if (object.contains(QStringLiteral("mainClass"))) {
        const auto mainClass = Json::objectMemberOrError(object, QStringLiteral("mainClass"));
        if (!mainClass)
            return Unexpected(mainClass.error());
        version.mainClass.mainClass = optionalText(*mainClass, QStringLiteral("mainClass"));
        version.mainClass.depends = optionalText(*mainClass, QStringLiteral("depends"));
    }
    if (object.contains(QStringLiteral("extraArguments"))) {
        const auto arguments = Json::objectMemberOrError(object, QStringLiteral("extraArguments"));
        if (!arguments)
            return Unexpected(arguments.error());
        version.extraArguments.arguments = optionalText(*arguments, QStringLiteral("arguments"));
        version.extraArguments.depends = optionalText(*arguments, QStringLiteral("depends"));
    }
    if (object.contains(QStringLiteral("loader"))) {
        const auto loader = Json::objectMemberOrError(object, QStringLiteral("loader"));
        if (!loader)
            return Unexpected(loader.error());
        if (auto read = readVersionLoader(version.loader, *loader); !read)
            return read;
    }
    if (auto read = readOptionalObjectList(object, QStringLiteral("libraries"), version.libraries, &readVersionLibrary); !read)
        return read;
    if (auto read = readOptionalObjectList(object, QStringLiteral("mods"), version.mods, &readVersionMod); !read)
        return read;
    // Mods of the "dependency" kind go into a folder named after the game version.
    for (const VersionMod &mod : std::as_const(version.mods)) {
        // Checked only when a mod needs that folder, so a pack without such mods is not refused
        // for its game version text.
        if (usesGameVersionFolder(mod) && !FS::isPlainFileName(version.minecraft))
            return Unexpected(QStringLiteral("'minecraft' cannot name the folder of dependency mods: %1").arg(version.minecraft));
    }
    // noConfigs plays no part here: a configs member that is present must be readable even when
    // that flag is true.
    if (object.contains(QStringLiteral("configs"))) {
        const auto configs = Json::objectMemberOrError(object, QStringLiteral("configs"));
        if (!configs)
            return Unexpected(configs.error());
        if (auto read = readVersionConfigs(version.configs, *configs); !read)
            return read;
    }
    if (auto read = readTextMap(object, QStringLiteral("colours"), QStringLiteral("colour"), version.colours); !read)
        return read;
    if (auto read = readTextMap(object, QStringLiteral("warnings"), QStringLiteral("warning"), version.warnings); !read)
        return read;
    const QJsonObject messages = object.value(QStringLiteral("messages")).toObject();
    version.messages.install = optionalText(messages, QStringLiteral("install"));
    version.messages.update = optionalText(messages, QStringLiteral("update"));
    // keeps and deletes have the same shape and share one reader. A missing member becomes an
    // empty object, which leaves both lists untouched and succeeds.
    if (auto read = readVersionKeeps(version.keeps, object.value(QStringLiteral("keeps")).toObject()); !read)
        return read;
    return readVersionKeeps(version.deletes, object.value(QStringLiteral("deletes")).toObject());
}

// The metadata object is required even when type turns out to be empty, because it is read first.
Expected<void> readVersionLoader(VersionLoader &loader, const QJsonObject &object)
{
    loader.choose = optionalBool(object, QStringLiteral("choose"));
    const auto metadata = Json::objectMemberOrError(object, QStringLiteral("metadata"));
    if (!metadata)
        return Unexpected(metadata.error());
    loader.latest = optionalBool(*metadata, QStringLiteral("latest"));
    loader.recommended = optionalBool(*metadata, QStringLiteral("recommended"));
    const auto type = Json::stringMemberOrError(object, QStringLiteral("type"));
    if (!type)
        return Unexpected(type.error());
    // An empty type is accepted as naming no loader: type and version stay as they were, while
    // choose, latest and recommended are already set.
    if (type->isEmpty())
        return {};
    const ModPlatform::ModLoaderType loaderType = ModPlatform::modLoaderFromName(*type);
    loader.type = loaderType;
    // The version sits under a different metadata key for each loader: for Fabric, {"loader":
    // "0.14.9"} gives "0.14.9", whereas Forge and NeoForge read "version". If the key is missing,
    // the version is empty and the read still succeeds. Any other loader type is an error, so
    // supporting another one needs a case here.
    switch (loaderType) {
    case ModPlatform::NeoForge:
    case ModPlatform::Forge: loader.version = optionalText(*metadata, QStringLiteral("version")); return {};
    case ModPlatform::Fabric: loader.version = optionalText(*metadata, QStringLiteral("loader")); return {};
    default: return Unexpected(QStringLiteral("unknown launcher: ") + *type);
    }
}

Expected<void> readVersionLibrary(VersionLibrary &library, const QJsonObject &object)
{
    if (auto read = readRequiredTexts(object, {{"url", &library.url},
                                               {"file", &library.file},
                                               {"md5", &library.md5},
                                               {"download", &library.downloadRaw}});
        !read)
        return read;
    library.downloadType = parseDownloadType(library.downloadRaw);
    // Must be set before libraryCoordinate runs below, which derives the coordinate from server,
    // file and md5, in that order of preference.
    library.server = optionalText(object, QStringLiteral("server"));
    if (library.file.isEmpty())
        return Unexpected(QStringLiteral("library %1 names no file").arg(library.url));
    if (auto checked = checkPath(QStringLiteral("file"), library.file); !checked)
        return checked;
    // The coordinate becomes folders under the libraries folder.
    const MavenCoordinate coordinate = MavenCoordinate::parse(libraryCoordinate(library));
    // An empty part ("guava-" gives no version) makes a component that does not load.
    if (!coordinate.isValid())
        return Unexpected(QStringLiteral("library %1 makes no usable library name %2: it is no group:artifact:version")
                              .arg(library.file, coordinate.toText()));
    if (const QString problem = coordinate.pathProblem(); !problem.isEmpty())
        return Unexpected(QStringLiteral("library %1 makes no usable library name %2: %3")
                              .arg(library.file, coordinate.toText(), problem));
    return {};
}

Expected<void> readVersionMod(VersionMod &mod, const QJsonObject &object)
{
    if (auto read = readRequiredTexts(
            object, {{"name", &mod.name}, {"version", &mod.version}, {"url", &mod.url}, {"file", &mod.file}});
        !read)
        return read;
    // Optional for mods, unlike the md5 of a library, which can become part of its coordinate.
    mod.md5 = optionalText(object, QStringLiteral("md5"));
    if (auto read = readText(object, QStringLiteral("download"), mod.downloadRaw); !read)
        return read;
    mod.downloadType = parseDownloadType(mod.downloadRaw);
    if (auto read = readText(object, QStringLiteral("type"), mod.typeRaw); !read)
        return read;
    mod.type = parseModType(mod.typeRaw);
    // Such an entry is treated as the loader rather than as a jar mod. Raw text and parsed kind
    // change together so that they keep agreeing.
    if (mod.name == QLatin1String("Minecraft Forge") && mod.type == ModType::Jar) {
        mod.typeRaw = QStringLiteral("forge");
        mod.type = ModType::Forge;
    }
    if (object.contains(QStringLiteral("extractTo"))) {
        if (auto read = readText(object, QStringLiteral("extractTo"), mod.extractToRaw); !read)
            return read;
        mod.extractTo = parseModType(mod.extractToRaw);
        // The manifest writes folder separators as "%s%", so "config%s%sub" becomes "config/sub".
        // This has to happen before the path check further down, which would otherwise see one
        // name instead of two folders. Without extractTo the folder is not read at all.
        mod.extractFolder = optionalText(object, QStringLiteral("extractFolder")).replace(QStringLiteral("%s%"), QStringLiteral("/"));
    }
    if (object.contains(QStringLiteral("decompType"))) {
        if (auto read = readText(object, QStringLiteral("decompType"), mod.decompTypeRaw); !read)
            return read;
        mod.decompType = parseModType(mod.decompTypeRaw);
        if (auto read = readText(object, QStringLiteral("decompFile"), mod.decompFile); !read)
            return read;
        if (auto checked = checkPath(QStringLiteral("decompFile"), mod.decompFile); !checked)
            return checked;
    }
    // An empty name would make the mod's folder itself its target.
    if (mod.file.isEmpty())
        return Unexpected(QStringLiteral("mod %1 names no file").arg(mod.name));
    if (auto checked = checkPath(QStringLiteral("file"), mod.file); !checked)
        return checked;
    // One leading "/" names the archive's root; the rest must stay inside the archive's target.
    const QString folder = mod.extractFolder.startsWith(QLatin1Char('/')) ? mod.extractFolder.mid(1) : mod.extractFolder;
    if (!folder.isEmpty()) {
        if (auto checked = checkPath(QStringLiteral("extractFolder"), folder); !checked)
            return checked;
    }

    mod.description = optionalText(object, QStringLiteral("description"));
    mod.optional = optionalBool(object, QStringLiteral("optional"));
    mod.recommended = optionalBool(object, QStringLiteral("recommended"));
    mod.selected = optionalBool(object, QStringLiteral("selected"));
    mod.hidden = optionalBool(object, QStringLiteral("hidden"));
    mod.library = optionalBool(object, QStringLiteral("library"));
    mod.group = optionalText(object, QStringLiteral("group"));
    if (object.contains(QStringLiteral("depends"))) {
        const auto depends = Json::arrayMemberOrError(object, QStringLiteral("depends"));
        if (!depends)
            return Unexpected(depends.error());
        // The names are kept in manifest order and are not matched against the pack's mods here.
        for (const QJsonValue &value : *depends) {
            const auto name = Json::stringOrError(value);
            if (!name)
                return Unexpected(name.error());
            mod.depends.append(*name);
        }
    }
    mod.colour = optionalText(object, QStringLiteral("colour"));
    mod.warning = optionalText(object, QStringLiteral("warning"));
    mod.client = optionalBool(object, QStringLiteral("client"));
    // Derived once from both flags, so a library mod counts as hidden even when its own hidden
    // flag is false. Code that changes either flag later must update this too.
    mod.effectivelyHidden = mod.hidden || mod.library;
    return {};
}

// Once a configs object exists, both its size and its sha1 are required.
Expected<void> readVersionConfigs(VersionConfigs &configs, const QJsonObject &object)
{
    const auto size = Json::integerMemberOrError(object, QStringLiteral("filesize"));
    if (!size)
        return Unexpected(size.error());
    configs.filesize = *size;
    return readText(object, QStringLiteral("sha1"), configs.sha1);
}

Expected<void> readVersionKeeps(VersionKeeps &keeps, const QJsonObject &object)
{
    if (auto read = readOptionalObjectList(object, QStringLiteral("files"), keeps.files, &readVersionKeep); !read)
        return read;
    return readOptionalObjectList(object, QStringLiteral("folders"), keeps.folders, &readVersionKeep);
}

Expected<void> readVersionKeep(VersionKeep &keep, const QJsonObject &object)
{
    if (auto read = readRequiredTexts(object, {{"base", &keep.base}, {"target", &keep.target}}); !read)
        return read;
    // The separators are replaced in a copy: "config%s%a.cfg" is checked as "config/a.cfg", but
    // keep.target still holds "%s%". Whoever builds a path from target has to make the same
    // replacement.
    return checkPath(QStringLiteral("target"), QString(keep.target).replace(QStringLiteral("%s%"), QStringLiteral("/")));
}

// Tries three sources in turn: the server path, two known file names, and finally the md5. The
// result is not validated here; readVersionLibrary does that.
QString libraryCoordinate(const VersionLibrary &library)
{
    const QStringList parts = library.server.split(QLatin1Char('/'));
    // Reads the path as group folders, artifact, version and file name.
    // "com/google/code/gson/gson/2.8.0/gson-2.8.0.jar" has seven parts and gives
    // "com.google.code.gson:gson:2.8.0". More than two parts are needed to keep the index of the
    // artifact from going negative; with exactly three the group is empty, as in ":a:1" for
    // "a/1/a.jar".
    if (!library.server.isEmpty() && parts.size() > 2) {
        const QString version = parts.at(parts.size() - 2);
        const QString artifact = parts.at(parts.size() - 3);
        const QString group = parts.mid(0, parts.size() - 3).join(QLatin1Char('.'));
        return QStringLiteral("%1:%2:%3").arg(group, artifact, version);
    }
    // The last dash is the one that separates the version: "commons-lang3-3.1.jar" splits into
    // "commons-lang3" and "3.1", where the first dash would leave only "commons". A name such as
    // "guava-17.0-rc1.jar" splits into "guava-17.0" and "rc1", matches neither known library and
    // falls through to the md5.
    const qsizetype dash = library.file.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0) {
        const QString name = library.file.left(dash);
        const QString version = library.file.mid(dash + 1).remove(QStringLiteral(".jar"));
        if (name == QLatin1String("guava"))
            return QStringLiteral("com.google.guava:guava:") + version;
        if (name == QLatin1String("commons-lang3"))
            return QStringLiteral("org.apache.commons:commons-lang3:") + version;
    }
    // With no better name the md5 serves as the artifact, under the fixed version 1, so libraries
    // with different md5 texts get different coordinates and the same md5 gives the same one.
    return QStringLiteral("org.zephlor.atlauncher:") + library.md5 + QStringLiteral(":1");
}

} // namespace ATLauncher
