/*
 * Reads a version document in one walk over its bytes into a VersionFile and the Version that
 * holds it. readVersionOnDemand() hands each root member to readRootMember(), which passes nested
 * values on to small readers that return false for whatever they do not take. One false ends the
 * whole read with null, and ParsingValidator then parses the same bytes as a JSON document, which
 * settles the verdict and words the error. Null therefore means "not read here", not "broken", and
 * anything doubtful may be refused. Members come in any order, so rules that join several of them
 * wait until the root is read.
 */
#include "meta/VersionOnDemand.h"

#include "meta/JsonFormat.h"
#include "meta/OnDemandReading.h"
#include "meta/Version.h"
#include "meta/versionfile/GameVersionJson.h"
#include "meta/versionfile/VersionFile.h"
#include "meta/versionfile/VersionFileJson.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace Meta {

namespace {

using namespace OnDemand;

// The keys of one object. A key given twice is left to the document reader, which decides
// which of the two counts; the views point into the parser's buffers, which outlive a read.
class MemberNames {
public:
    // Returns false for a key already seen, which makes the caller give up the object.
    bool first(std::string_view key)
    {
        if (has(key))
            return false;
        m_names.push_back(key);
        return true;
    }
    bool has(std::string_view key) const { return std::find(m_names.cbegin(), m_names.cend(), key) != m_names.cend(); }

private:
    std::vector<std::string_view> m_names;
};

// Every member of an object, each key once, handed to read(key, value).
template <typename Read>
bool readObject(od::value value, MemberNames &names, Read &&read)
{
    // names belongs to the caller, who can ask afterwards which keys were there and so tell a
    // missing member from an empty one.
    od::object object;
    // get() returns an error code, so a true condition means the value is no object.
    if (value.get_object().get(object))
        return false;
    // The key is noted before its value is read, so has() is also true for a member whose value
    // failed. Callers therefore look at the result first.
    return readMembers(object, [&](std::string_view key, od::value field) { return names.first(key) && read(key, field); });
}

template <typename Read>
bool readObject(od::value value, Read &&read)
{
    // For objects without required keys: the names serve only to refuse repeated ones.
    MemberNames names;
    return readObject(value, names, std::forward<Read>(read));
}

// Every element of an array, handed to read(value).
template <typename Read>
bool readArray(od::value value, Read &&read)
{
    od::array array;
    if (value.get_array().get(array))
        return false;
    for (auto element : array) {
        od::value item;
        // An element can carry an error of its own that shows only when the walk reaches it, so
        // each is checked before it is read.
        if (element.get(item) || !read(item))
            return false;
    }
    return true;
}

// A string member the format wants as a string when it is there.
bool readString(od::value value, QString &target)
{
    std::string_view text;
    if (!readText(value, text))
        return false;
    target = toQString(text);
    return true;
}

bool readBool(od::value value, bool &flag)
{
    // Negated because get() returns an error code, which is zero on success.
    return !value.get_bool().get(flag);
}

// A whole number, clamped to the 32-bit range, as the document readers read integers.
bool readInteger(od::value value, qint32 &target)
{
    double number;
    // 2.0 counts as whole and gives 2, while 2.5 is refused.
    if (value.get_double().get(number) || std::fmod(number, 1.0) != 0.0)
        return false;
    constexpr double low = std::numeric_limits<qint32>::min();
    constexpr double high = std::numeric_limits<qint32>::max();
    // The clamp happens on the double, before the cast, because casting a value outside the range
    // is undefined: 3000000000 becomes 2147483647. Both bounds are exact in a double.
    target = qint32(std::clamp(number, low, high));
    return true;
}

template <typename Add>
bool readStrings(od::value value, Add &&add)
{
    return readArray(value, [&](od::value element) {
        QString text;
        if (!readString(element, text))
            return false;
        // Texts are handed over as they are read, so those before a bad element are already in the
        // target when this fails. That is of no consequence, as a failure drops the whole version
        // file.
        add(std::move(text));
        return true;
    });
}

// A time any value may stand for: what is no text reads as no time.
bool readTime(od::value value, QDateTime &time)
{
    std::string_view text;
    if (!readTextOrEmpty(value, text))
        return false;
    time = GameVersionJson::timeFromText(toQString(text));
    return true;
}

// A download record; with assetIndex, the asset index record it is.
bool readDownload(od::value value, MojangDownloadInfo &info, MojangAssetIndexInfo *assetIndex = nullptr)
{
    MemberNames names;
    // Without assetIndex, "totalSize" and "id" are unknown keys like any other and are skipped.
    const bool read = readObject(value, names, [&](std::string_view key, od::value field) {
        if (key == "path")
            return readString(field, info.path);
        if (key == "sha1")
            return readString(field, info.sha1);
        if (key == "url")
            return readString(field, info.url);
        if (key == "size")
            return readInteger(field, info.size);
        if (assetIndex && key == "totalSize")
            return readInteger(field, assetIndex->totalSize);
        if (assetIndex && key == "id")
            return readString(field, assetIndex->id);
        return skipValue(field);
    });
    // A record needs its checksum, address and size; "path" may be missing.
    if (!read || !names.has("sha1") || !names.has("url") || !names.has("size"))
        return false;
    if (assetIndex) {
        if (!names.has("totalSize") || !names.has("id"))
            return false;
        // Set only after both extra keys were found, so a record that failed is never marked as
        // known.
        assetIndex->known = true;
    }
    return true;
}

// An object of download records by name.
bool readDownloads(od::value value, QMap<QString, MojangDownloadInfo::Ptr> &downloads)
{
    // The member's key is the name of the download, such as "client", which impliedMainJar() looks
    // up later.
    return readObject(value, [&](std::string_view key, od::value field) {
        auto info = std::make_shared<MojangDownloadInfo>();
        if (!readDownload(field, *info))
            return false;
        downloads.insert(toQString(key), std::move(info));
        return true;
    });
}

bool readLibraryDownloads(od::value value, MojangLibraryDownloadInfo &info)
{
    // Both members are optional: a library may have an artifact, classifiers, both or neither.
    return readObject(value, [&](std::string_view key, od::value field) {
        if (key == "artifact") {
            info.artifact = std::make_shared<MojangDownloadInfo>();
            return readDownload(field, *info.artifact);
        }
        if (key == "classifiers")
            return readDownloads(field, info.classifiers);
        return skipValue(field);
    });
}

bool readExtract(od::value value, Library &library)
{
    // Records that the section is there, whatever it excludes; an empty list of excludes would not
    // show that.
    library.hasExtractSection = true;
    MemberNames names;
    const bool read = readObject(value, names, [&](std::string_view key, od::value field) {
        if (key == "exclude")
            return readStrings(field, [&](QString text) { library.extractExcludes.append(std::move(text)); });
        return skipValue(field);
    });
    // An "extract" object without "exclude" is refused, while one with an empty array passes.
    return read && names.has("exclude");
}

// A classifier that is no text is logged and skipped by the document reader; one that cannot
// be a file name fails there.
bool readNatives(od::value value, Library &library)
{
    return readObject(value, [&](std::string_view key, od::value field) {
        std::string_view text;
        if (!readText(field, text))
            return false;
        const QString classifier = toQString(text);
        if (!MavenCoordinate::namePartProblem(classifier).isEmpty())
            return false;
        library.nativeClassifiers.insert(toQString(key), classifier);
        return true;
    });
}

// Only an "os" that is an object with a name constrains the rule.
bool readRuleOs(od::value value, std::optional<LibraryRule::Os> &os)
{
    od::json_type type;
    if (value.type().get(type))
        return false;
    // The type is asked first because an "os" of another kind is ignored, where readObject() would
    // fail on it.
    if (type != od::json_type::object)
        return skipValue(value);
    std::string_view name, version;
    const bool read = readObject(value, [&](std::string_view key, od::value field) {
        if (key == "name")
            return readTextOrEmpty(field, name);
        if (key == "version")
            return readTextOrEmpty(field, version);
        return skipValue(field);
    });
    // An object such as {"version": "10"} has no name, so the rule stays without a constraint and
    // the read still succeeds.
    if (read && !name.empty())
        os = LibraryRule::Os{toQString(name), toQString(version)};
    return read;
}

bool readRules(od::value value, Library &library)
{
    // Tells an empty "rules" array from a library without one; in both cases the list of rules is
    // empty.
    library.hasRulesSection = true;
    return readArray(value, [&](od::value element) {
        LibraryRule rule;
        std::string_view action;
        const bool read = readObject(element, [&](std::string_view key, od::value field) {
            if (key == "action")
                return readTextOrEmpty(field, action);
            if (key == "os")
                return readRuleOs(field, rule.os);
            return skipValue(field);
        });
        // Any other action, or none, leaves the rule with its default action, and the rule is
        // still added.
        if (action == "allow")
            rule.action = RuleAction::Allow;
        else if (action == "disallow")
            rule.action = RuleAction::Disallow;
        library.rules.append(std::move(rule));
        return read;
    });
}

// A library with the family's keys; with argument, an agent's library and its argument. Null
// for a name that is broken or cannot be a path, and for a file name that cannot be one.
Library::Ptr readLibrary(od::value value, QString *argument = nullptr)
{
    auto library = std::make_shared<Library>();
    MemberNames names;
    std::string_view name;
    QString oldAbsoluteUrl;
    const bool read = readObject(value, names, [&](std::string_view key, od::value field) {
        if (key == "name")
            return readText(field, name);
        if (key == "url")
            return readString(field, library->repositoryUrl);
        if (key == "extract")
            return readExtract(field, *library);
        if (key == "natives")
            return readNatives(field, *library);
        // Presence flags such as hasRulesSection are set by the nested readers themselves, so a
        // library without the key keeps their defaults.
        if (key == "rules")
            return readRules(field, *library);
        if (key == "downloads") {
            library->downloads = std::make_shared<MojangLibraryDownloadInfo>();
            return readLibraryDownloads(field, *library->downloads);
        }
        if (key == "ZLR-hint")
            return readString(field, library->hint);
        if (key == "ZLR-absoluteUrl")
            return readString(field, library->absoluteUrl);
        // The older spelling counts only where the current one is missing.
        if (key == "ZLR-absulute_url")
            return readString(field, oldAbsoluteUrl);
        if (key == "ZLR-md5")
            return readString(field, library->md5);
        if (key == "ZLR-filename")
            return readString(field, library->fileNameOverride);
        if (key == "ZLR-displayname")
            return readString(field, library->displayName);
        // Only readAgents() passes an argument to fill; for a plain library this key is skipped as
        // unknown.
        if (argument && key == "argument")
            return readString(field, *argument);
        return skipValue(field);
    });
    if (!read || !names.has("name"))
        return {};
    // Settled after the walk because the two spellings may come in either order. A current one
    // that is present wins even when its text is empty.
    if (!names.has("ZLR-absoluteUrl") && names.has("ZLR-absulute_url"))
        library->absoluteUrl = oldAbsoluteUrl;
    library->name = MavenCoordinate::parse(toQString(name));
    // Two separate demands: the coordinate must parse, and the path made from it must be usable.
    if (!library->name.isValid() || !library->name.pathProblem().isEmpty())
        return {};
    // An empty override means that there is none, so it is not checked as a file name.
    if (!library->fileNameOverride.isEmpty() && !MavenCoordinate::namePartProblem(library->fileNameOverride).isEmpty())
        return {};
    return library;
}

bool readLibraries(od::value value, QList<Library::Ptr> &libraries)
{
    // A single library that cannot be read refuses the whole list; none is left out silently.
    return readArray(value, [&](od::value element) {
        auto library = readLibrary(element);
        if (!library)
            return false;
        libraries.append(std::move(library));
        return true;
    });
}

bool readAgents(od::value value, QList<AgentEntry> &agents)
{
    return readArray(value, [&](od::value element) {
        AgentEntry agent;
        // The argument is optional and stays empty when the key is missing.
        agent.library = readLibrary(element, &agent.argument);
        if (!agent.library)
            return false;
        agents.append(std::move(agent));
        return true;
    });
}

// Runtimes are kept as the JSON objects they are: their own text is read into one. What is no
// array reads as none, an element that is no object as an empty one.
bool readRuntimes(od::value value, QList<QJsonObject> &runtimes)
{
    od::array array;
    bool isArray = false;
    // A false return is a failed read; a value that is no array succeeds with isArray left false,
    // and the list then stays empty.
    if (!readArrayOrNone(value, array, isArray))
        return false;
    if (!isArray)
        return true;
    for (auto element : array) {
        od::value item;
        od::json_type type;
        if (element.get(item) || item.type().get(type))
            return false;
        if (type != od::json_type::object) {
            // The value is still passed over and checked before an empty object takes its place,
            // so the list keeps one entry for each element.
            if (!skipValue(item))
                return false;
            runtimes.append(QJsonObject());
            continue;
        }
        od::object object;
        std::string_view text;
        // raw_json() gives the object's own source text, which QJsonDocument then parses by
        // itself.
        if (item.get_object().get(object) || object.raw_json().get(text))
            return false;
        QJsonParseError error;
        // fromRawData() wraps the text without copying it, so the view has to last only for this
        // parse.
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), qsizetype(text.size())), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return false;
        runtimes.append(document.object());
    }
    return true;
}

// The main jar a game version file names none of: the vendor's client jar of its game
// version, from its "client" download. Null where the document reader fails or adds a problem.
Library::Ptr impliedMainJar(const VersionFile &file)
{
    auto jar = std::make_shared<Library>();
    // A game version of 1.20.1 gives the coordinate com.mojang:minecraft:1.20.1:client.
    jar->name = MavenCoordinate::parse(QStringLiteral("com.mojang:minecraft:%1:client").arg(file.gameVersion));
    // value() gives a null pointer when there is no such download, and the test below turns that
    // into a refusal.
    const auto client = file.downloads.value(QStringLiteral("client"));
    if (!jar->name.pathProblem().isEmpty() || !client)
        return {};
    jar->downloads = std::make_shared<MojangLibraryDownloadInfo>();
    // The jar shares the record held in file.downloads, so a change to one shows in the other.
    jar->downloads->artifact = client;
    return jar;
}

// Keys the document reader reads into problems, or into fresh random coordinates.
bool leftToDocumentReader(std::string_view key)
{
    // Without this list these keys would reach skipValue() in readRootMember() and be dropped
    // without a word.
    for (const std::string_view other :
         {"+jarMods", "tweakers", "-libraries", "-tweakers", "-minecraftArguments", "+minecraftArguments"}) {
        if (key == other)
            return true;
    }
    return false;
}

// The root's members into the version file and the entry's texts.
struct Entry {
    // These are views, valid only while the DocumentReading in readVersionOnDemand() lives;
    // whatever is kept must be copied into a QString.
    std::string_view name, uid, version, releaseTime, type, sha256, mcVersion;
    bool recommended = false;
    bool isVolatile = false;
    RequireSet requirements;
    RequireSet conflicts;
};

// Returns false both for a value that cannot be read and for a key this reader does not handle;
// the caller treats the two alike.
bool readRootMember(std::string_view key, od::value field, Entry &entry, VersionFile &file, SharedTexts &texts)
{
    // Members that go into the version file as plain strings. A value of another type fails the
    // read.
    const std::pair<std::string_view, QString *> strings[] = {
        {"id", &file.gameVersion},         {"mainClass", &file.mainClass}, {"minecraftArguments", &file.minecraftArguments},
        {"assets", &file.assets},          {"appletClass", &file.appletClass},
        {"compatibleJavaName", &file.compatibleJavaName},
    };
    for (const auto &[name, target] : strings) {
        if (key == name)
            return readString(field, *target);
    }
    if (key == "formatVersion")
        return readFormatVersion(field);
    if (key == "order")
        return readInteger(field, file.order);
    if (key == "name")
        return readTextOrEmpty(field, entry.name);
    if (key == "uid")
        return readText(field, entry.uid);
    if (key == "version")
        return readText(field, entry.version);
    if (key == "releaseTime")
        return readText(field, entry.releaseTime);
    if (key == "time")
        return readTime(field, file.time);
    if (key == "type")
        return readText(field, entry.type);
    if (key == "recommended")
        return readFlag(field, entry.recommended);
    if (key == "volatile")
        return readBool(field, entry.isVolatile);
    if (key == "sha256")
        return readTextOrEmpty(field, entry.sha256);
    if (key == "requires")
        return readRequirements(field, entry.requirements, texts);
    if (key == "conflicts")
        return readRequirements(field, entry.conflicts, texts);
    if (key == "mcVersion")
        return readTextOrEmpty(field, entry.mcVersion);
    if (key == "assetIndex") {
        auto info = std::make_shared<MojangAssetIndexInfo>();
        file.assetIndex = info;
        // The same object goes in twice: as the download record for the common keys, and as the
        // asset index whose extra keys are then required.
        return readDownload(field, *info, info.get());
    }
    // A file that asks for more than supportedLauncherVersion is refused here, so that the
    // document reader deals with it.
    if (key == "minimumLauncherVersion")
        return readInteger(field, file.minimumLauncherVersion) &&
               file.minimumLauncherVersion <= VersionFileJson::supportedLauncherVersion;
    if (key == "compatibleJavaMajors")
        return readArray(field, [&](od::value element) {
            qint32 major = 0;
            if (!readInteger(element, major))
                return false;
            file.compatibleJavaMajors.append(major);
            return true;
        });
    if (key == "downloads")
        return readDownloads(field, file.downloads);
    if (key == "+tweakers")
        return readStrings(field, [&](QString text) { file.tweakers.append(std::move(text)); });
    if (key == "+traits")
        return readStrings(field, [&](QString text) { file.traits.insert(std::move(text)); });
    if (key == "+jvmArgs")
        return readStrings(field, [&](QString text) { file.jvmArgs.append(std::move(text)); });
    // Both spellings fill one list. A file that has both is refused in readVersionOnDemand().
    if (key == "libraries" || key == "+libraries")
        return readLibraries(field, file.libraries);
    if (key == "mavenFiles")
        return readLibraries(field, file.mavenFiles);
    if (key == "jarMods")
        return readLibraries(field, file.jarMods);
    if (key == "mods")
        return readLibraries(field, file.mods);
    if (key == "+agents")
        return readAgents(field, file.agents);
    if (key == "mainJar") {
        file.mainJar = readLibrary(field);
        // A main jar that is there but cannot be read fails the file, and is not taken for a
        // missing one that impliedMainJar() would replace.
        return bool(file.mainJar);
    }
    if (key == "runtimes")
        return readRuntimes(field, file.runtimes);
    // This test has to stand before the skip below, which accepts every key that is left.
    if (leftToDocumentReader(key))
        return false;
    return skipValue(field);
}

} // namespace

std::shared_ptr<Version> readVersionOnDemand(const QByteArray &bytes)
{
    // Declared first and so destroyed last: the views in entry and names are used down to the end
    // of this function.
    DocumentReading document(bytes);
    od::object root;
    if (!document.root(root))
        return {};

    auto file = std::make_shared<VersionFile>();
    Entry entry;
    SharedTexts texts;
    MemberNames names;
    const bool read = readMembers(root, [&](std::string_view key, od::value field) {
        return names.first(key) && readRootMember(key, field, entry, *file, texts);
    });
    if (!read || !document.atEnd())
        return {};
    // Presence is all that is checked here, so an empty version text passes; the uid is tested for
    // its form below.
    for (const std::string_view required : {"formatVersion", "uid", "version", "releaseTime"}) {
        if (!names.has(required))
            return {};
    }
    // Both lists of libraries make a warning.
    if (names.has("libraries") && names.has("+libraries"))
        return {};

    file->name = toQString(entry.name);
    file->uid = toQString(entry.uid);
    // The uid becomes part of the mirror path, and an unusable one refuses the file.
    if (!VersionFile::isValidUid(file->uid))
        return {};
    file->version = toQString(entry.version);
    file->type = toQString(entry.type);
    file->releaseTime = GameVersionJson::timeFromText(toQString(entry.releaseTime));
    // A file that gives an "assets" id but no "assetIndex" gets an index record made from that id.
    if (!names.has("assetIndex") && names.has("assets"))
        file->assetIndex = MojangAssetIndexInfo::fromId(file->assets);
    // Only a file with an "id" is given a main jar of its own; other components stay without one.
    // It needs the "downloads" member, so it cannot be done during the walk.
    if (!names.has("mainJar") && !file->gameVersion.isEmpty()) {
        file->mainJar = impliedMainJar(*file);
        if (!file->mainJar)
            return {};
    }
    // Copied and not moved, because setRequires() below still needs the entry's set. The
    // requirement made from "mcVersion" goes into the file's copy alone: with "mcVersion" 1.12.2
    // and no "requires", the file asks for net.minecraft 1.12.2 while the version's requiredSet()
    // is empty. insert() keeps an element with the same uid, which is how an explicit one wins.
    file->requirements = entry.requirements;
    // The old single game requirement; an explicit one in "requires" wins.
    if (!entry.mcVersion.empty())
        file->requirements.insert(Require{QStringLiteral("net.minecraft"), toQString(entry.mcVersion), {}});
    file->conflicts = entry.conflicts;
    file->isVolatile = entry.isVolatile;

    auto version = std::make_shared<Version>(file->uid, file->version);
    // The release time is kept twice: as a QDateTime in the file, and as whole seconds in the
    // version for sorting and comparing.
    version->setTime(secondsSinceEpoch(entry.releaseTime));
    version->setType(texts.shared(entry.type));
    // The flag is set on this copy, but setCarriesRecommendation() is not called, so mergeFrom()
    // leaves the live version's own flag as it is.
    version->setRecommended(entry.recommended);
    version->setVolatile(entry.isVolatile);
    // The sets are moved out of entry, so nothing after this line may read them.
    version->setRequires(std::move(entry.requirements), std::move(entry.conflicts));
    if (!entry.sha256.empty())
        version->setExpectedSha256(entry.sha256);
    // mergeParsed() later hands this same file to the live version, which counts as loaded from
    // then on.
    version->setData(file);
    return version;
}

} // namespace Meta
