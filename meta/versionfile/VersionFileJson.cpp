/*
 * Converts version files between JSON documents and VersionFile objects, and loads and saves them
 * on disk. A read checks the document and its format first, then fills the game fields, the
 * contributed lists and main jar, and last the requirements; the order matters, because the main
 * jar is derived from game fields. Malformed members end the read with an error naming the file,
 * while lesser faults are recorded as problems on a file that is still returned. Loading from disk
 * turns even a failed read into a VersionFile that carries the message, so its callers look at
 * problems instead of an error.
 */
#include "meta/versionfile/VersionFileJson.h"

#include "core/BuildInfo.h"
#include "core/files/RegularFile.h"
#include "core/files/TSaveFile.h"
#include "core/text/Json.h"
#include "meta/JsonFormat.h"
#include "meta/versionfile/GameVersionJson.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonParseError>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace VersionFileJson {

namespace {

// Every message is looked up under this one context. Without a matching translation Qt returns the
// source text, so the English wording is also the lookup key.
QString translated(const char *text)
{
    return QCoreApplication::translate("VersionFileJson", text);
}

// An error of one member's reader, so that it names the file and the member. A reader that
// named the file or the member itself is not repeated.
QString located(const QString &path, const QString &key, const QString &error)
{
    // Every text starts with the empty text, so without the first test an empty path would let
    // each error through without its member's name.
    if (!path.isEmpty() && error.startsWith(path))
        return error;
    if (error.startsWith(QLatin1Char('\'') + key + QLatin1Char('\'')))
        return path + QStringLiteral(": ") + error;
    // For the path "a.json", the key "mods" and the error "not an array" the result is "a.json:
    // 'mods': not an array". An error that already begins with 'mods' gets only the path in front.
    return path + QStringLiteral(": '") + key + QStringLiteral("': ") + error;
}

// An optional array of strings handed one by one to add.
template <typename Add> Expected<void> readStrings(const QJsonObject &object, const QString &key, Add add)
{
    const auto found = object.constFind(key);
    // A missing member counts as an empty list, so callers need not test for it first.
    if (found == object.constEnd())
        return {};
    const auto array = Json::arrayOrError(*found);
    if (!array)
        return Unexpected(array.error());
    // Elements before a bad one have already been handed to add when the error is returned. That
    // does no harm in a read, because the whole file is then given up.
    for (const QJsonValue &element : *array) {
        const auto text = Json::stringOrError(element);
        if (!text)
            return Unexpected(text.error());
        add(*text);
    }
    return {};
}

// Every object of an array, each read with read() and appended to target.
template <typename T, typename Read>
Expected<void> readObjects(const QJsonValue &value, QList<T> &target, Read read)
{
    // Unlike readStrings, this has no case for a missing member; callers test that the key is
    // present before they get here.
    const auto array = Json::arrayOrError(value);
    if (!array)
        return Unexpected(array.error());
    for (const QJsonValue &element : *array) {
        const auto object = Json::objectOrError(element);
        if (!object)
            return Unexpected(object.error());
        // read returns either an entry or an error. The first error stops the loop, and target
        // keeps the entries read before it.
        auto entry = read(*object);
        if (!entry)
            return Unexpected(entry.error());
        target.append(std::move(*entry));
    }
    return {};
}

Expected<void> readLibraryList(const QJsonObject &root, const QString &key, VersionFile &file,
                               const QString &path, QList<Library::Ptr> &target)
{
    // Here file only takes the problems found while reading the libraries; the libraries
    // themselves go to target, which is one of the file's own lists.
    return readObjects(root.value(key), target,
                       [&file, &path](const QJsonObject &object) { return readLibrary(file, object, path); });
}

// An agent is written as a library object with one extra member, "argument", so the same object is
// read twice: once as a library, then for the argument.
Expected<AgentEntry> readAgent(const QJsonObject &object, VersionFile &file, const QString &path)
{
    auto library = readLibrary(file, object, path);
    if (!library)
        return Unexpected(library.error());
    AgentEntry agent{*library, {}};
    if (const auto argument =
            GameVersionJson::readOptionalString(object, QStringLiteral("argument"), agent.argument);
        !argument)
        return Unexpected(argument.error());
    return agent;
}

// An explicit "mainJar" wins; otherwise the jar is derived from the game version. The derivation
// uses gameVersion and downloads, so readGameFields must have run before.
Expected<void> readMainJar(const QJsonObject &root, VersionFile &file, const QString &path)
{
    if (root.contains(QStringLiteral("mainJar"))) {
        const auto object = Json::objectMemberOrError(root, QStringLiteral("mainJar"));
        if (!object)
            return Unexpected(object.error());
        auto library = readLibrary(file, *object, path);
        if (!library)
            return Unexpected(library.error());
        file.mainJar = *library;
        return {};
    }
    // Without a game version there is nothing to derive. The main jar stays null, and the profile
    // then keeps the one an earlier version file gave.
    if (file.gameVersion.isEmpty())
        return {};

    // The game version "1.20.1" gives the coordinate "com.mojang:minecraft:1.20.1:client".
    auto jar = std::make_shared<Library>();
    jar->name =
        MavenCoordinate::parse(QStringLiteral("com.mojang:minecraft:%1:client").arg(file.gameVersion));
    // The game version becomes a folder of the main jar's path.
    if (const QString problem = jar->name.pathProblem(); !problem.isEmpty())
        return Unexpected(translated("%1: the game version 'id' %2 cannot be a folder name: %3")
                              .arg(path, file.gameVersion, problem));
    // A missing "client" entry comes back as a null pointer and leads to the other branch.
    if (const auto client = file.downloads.value(QStringLiteral("client"))) {
        jar->downloads = std::make_shared<MojangLibraryDownloadInfo>();
        jar->downloads->artifact = client;
    } else {
        // This is a recorded problem and not a read error: the jar is still set below, only
        // without download data, and the rest of the file stays usable.
        file.addProblem(ProblemSeverity::Error,
                        translated("URL for the main jar could not be determined - Mojang "
                                   "removed the server that we used as fallback."));
    }
    file.mainJar = jar;
    return {};
}

Expected<void> readRequirements(const QJsonObject &root, VersionFile &file)
{
    if (root.contains(QStringLiteral("requires"))) {
        auto requirements = Meta::readRequirementList(root, QStringLiteral("requires"));
        if (!requirements)
            return Unexpected(requirements.error());
        // This assignment replaces the whole set, so the requirement from "mcVersion" can only be
        // inserted after it.
        file.requirements = std::move(*requirements);
    }
    // The old single game requirement; an explicit one in "requires" wins, as the set keeps
    // the first record of a uid.
    const QString mcVersion = root.value(QStringLiteral("mcVersion")).toString();
    // A missing "mcVersion", or one that is not a string, arrives here as an empty text and adds
    // nothing.
    if (!mcVersion.isEmpty())
        file.requirements.insert(Meta::Require{QStringLiteral("net.minecraft"), mcVersion, {}});
    return {};
}

// Records one Error for each such key and ignores its value. The plain "tweakers" is among them,
// while "+tweakers" is the spelling that is read.
void addUnsupportedKeyProblems(const QJsonObject &root, VersionFile &file)
{
    for (const char *key :
         {"tweakers", "-libraries", "-tweakers", "-minecraftArguments", "+minecraftArguments"}) {
        if (root.contains(QLatin1String(key)))
            file.addProblem(
                ProblemSeverity::Error,
                translated("Version file contains unsupported element '%1'").arg(QLatin1String(key)));
    }
}

QJsonArray libraryArray(const QList<Library::Ptr> &libraries)
{
    QJsonArray array;
    for (const Library::Ptr &library : libraries)
        array.append(writeLibrary(*library));
    return array;
}

VersionFile::Ptr errorFile(const QFileInfo &fileInfo, const QString &message)
{
    auto file = std::make_shared<VersionFile>();
    // completeBaseName cuts only the last suffix, so "net.minecraft.json" gives "net.minecraft"
    // and the failed file still carries its component's uid. Cutting at the first dot would leave
    // "net".
    file->uid = fileInfo.completeBaseName();
    file->name = file->uid;
    file->addProblem(ProblemSeverity::Error, message);
    return file;
}

// Steps 9 to 15 of a read: the family's lists and the main jar. Each error names its member.
Expected<void> readContributions(const QJsonObject &root, VersionFile &file, const QString &path)
{
    using Step = std::pair<QString, std::function<Expected<void>()>>;
    const auto has = [&root](const char *key) { return root.contains(QLatin1String(key)); };
    const auto libraries = [&](const char *key, QList<Library::Ptr> &target) {
        return readLibraryList(root, QLatin1String(key), file, path, target);
    };
    // The steps are only collected here and run in the loop at the end, so that one place adds the
    // file and member name to any error. They capture locals by reference, which holds because
    // they run before this function returns.
    std::vector<Step> steps;
    // The three string lists are added without a presence test, because readStrings accepts a
    // missing member.
    steps.emplace_back(QStringLiteral("+tweakers"), [&] {
        return readStrings(root, QStringLiteral("+tweakers"),
                           [&file](const QString &t) { file.tweakers.append(t); });
    });
    steps.emplace_back(QStringLiteral("+traits"), [&] {
        // Traits go into a set, so a trait listed twice is kept once.
        return readStrings(root, QStringLiteral("+traits"),
                           [&file](const QString &t) { file.traits.insert(t); });
    });
    steps.emplace_back(QStringLiteral("+jvmArgs"), [&] {
        return readStrings(root, QStringLiteral("+jvmArgs"),
                           [&file](const QString &t) { file.jvmArgs.append(t); });
    });
    // The older "+jarMods" counts only when "jarMods" is missing; if both are there, the older
    // list is ignored without a message.
    if (has("jarMods")) {
        steps.emplace_back(QStringLiteral("jarMods"), [&] { return libraries("jarMods", file.jarMods); });
    } else if (has("+jarMods")) {
        // The older entries are not library objects and have their own reader. It takes the
        // version's name as a fallback for display, so file.name must be set before this step
        // runs.
        steps.emplace_back(QStringLiteral("+jarMods"), [&] {
            return readObjects(
                root.value(QStringLiteral("+jarMods")), file.jarMods,
                [&](const QJsonObject &object) { return readLegacyJarMod(object, path, file.name); });
        });
    }
    if (has("mods"))
        steps.emplace_back(QStringLiteral("mods"), [&] { return libraries("mods", file.mods); });
    // Having both lists gives only a warning, and both are still read into the same target: first
    // the entries of "libraries", then those of "+libraries".
    if (has("libraries") && has("+libraries"))
        file.addProblem(
            ProblemSeverity::Warning,
            translated("Version file has both '+libraries' and 'libraries'. This is no longer supported."));
    if (has("libraries"))
        steps.emplace_back(QStringLiteral("libraries"),
                           [&] { return libraries("libraries", file.libraries); });
    if (has("+libraries"))
        steps.emplace_back(QStringLiteral("+libraries"),
                           [&] { return libraries("+libraries", file.libraries); });
    if (has("mavenFiles"))
        steps.emplace_back(QStringLiteral("mavenFiles"),
                           [&] { return libraries("mavenFiles", file.mavenFiles); });
    if (has("+agents"))
        steps.emplace_back(QStringLiteral("+agents"), [&] {
            return readObjects(root.value(QStringLiteral("+agents")), file.agents,
                               [&](const QJsonObject &object) { return readAgent(object, file, path); });
        });
    // This step is added even without a "mainJar" member, because the jar may have to be derived
    // from the game version.
    steps.emplace_back(QStringLiteral("mainJar"), [&] { return readMainJar(root, file, path); });

    // Steps run in the order they were added, and the first failure ends the read.
    for (const auto &[key, step] : steps) {
        if (const auto done = step(); !done)
            return Unexpected(located(path, key, done.error()));
    }
    return {};
}

} // namespace

Expected<VersionFile::Ptr> read(const QJsonDocument &document, const QString &path, bool readOrder)
{
    // QJsonDocument::fromJson gives a null document when parsing fails, so a caller that passes
    // such a result on gets an error here.
    if (document.isEmpty() || document.isNull())
        return Unexpected(path + QStringLiteral(" is empty or null"));
    if (!document.isObject())
        return Unexpected(path + QStringLiteral(" is not an object"));
    const QJsonObject root = document.object();

    // Checked before any other member, so that a document with a refused format is never partly
    // interpreted.
    if (const auto format = Meta::checkFormatVersion(root, false); !format)
        return Unexpected(path + QStringLiteral(": ") + format.error());

    auto file = std::make_shared<VersionFile>();
    // With readOrder false, as in readFile, an "order" member is ignored and the file keeps order
    // 0. With it true, a malformed order is an error, but a missing one is only logged.
    if (readOrder) {
        if (const auto order = root.constFind(QStringLiteral("order")); order != root.constEnd()) {
            const auto number = Json::integerOrError(*order);
            if (!number)
                return Unexpected(located(path, QStringLiteral("order"), number.error()));
            file->order = *number;
        } else {
            // Metadata documents carry their place in the component order; one without it is a
            // fault of the service, not of the user, so the file is used all the same.
            qCritical().noquote() << path << "doesn't contain an order field";
        }
    }

    file->name = root.value(QStringLiteral("name")).toString();
    const auto uid = root.constFind(QStringLiteral("uid"));
    // "fileId" is used only when "uid" is missing altogether. A "uid" that is not a string becomes
    // an empty text, which the check below reports.
    file->uid = (uid != root.constEnd() ? *uid : root.value(QStringLiteral("fileId"))).toString();
    // An invalid uid does not end the read: the file keeps it and carries an Error. Code that
    // builds a file name from a uid therefore still has to ask isValidUid.
    if (!VersionFile::isValidUid(file->uid)) {
        qCritical().noquote() << "The component's 'uid' contains illegal characters! UID:" << file->uid;
        file->addProblem(ProblemSeverity::Error,
                         translated("The component's 'uid' contains illegal characters! "
                                    "This can cause security issues."));
    }
    file->version = root.value(QStringLiteral("version")).toString();

    // Must come before readContributions, which needs the game version and the downloads. Errors
    // from here name at most the member, so the path is added now.
    if (const auto game = readGameFields(root, *file); !game)
        return Unexpected(path + QStringLiteral(": ") + game.error());
    if (const auto applet =
            GameVersionJson::readOptionalString(root, QStringLiteral("appletClass"), file->appletClass);
        !applet)
        return Unexpected(path + QStringLiteral(": ") + applet.error());
    // These errors already went through located, so they are passed on without a second prefix.
    if (const auto contributions = readContributions(root, *file, path); !contributions)
        return Unexpected(contributions.error());

    // Only the "requires" list can fail in there, since "mcVersion" is read leniently; the error
    // can therefore name that key.
    if (const auto requirements = readRequirements(root, *file); !requirements)
        return Unexpected(located(path, QStringLiteral("requires"), requirements.error()));
    if (root.contains(QStringLiteral("conflicts"))) {
        auto conflicts = Meta::readRequirementList(root, QStringLiteral("conflicts"));
        if (!conflicts)
            return Unexpected(located(path, QStringLiteral("conflicts"), conflicts.error()));
        file->conflicts = std::move(*conflicts);
    }
    if (root.contains(QStringLiteral("volatile"))) {
        const auto isVolatile = Json::boolMemberOrError(root, QStringLiteral("volatile"));
        if (!isVolatile)
            return Unexpected(path + QStringLiteral(": ") + isVolatile.error());
        file->isVolatile = *isVolatile;
    }
    if (root.contains(QStringLiteral("runtimes"))) {
        file->runtimes.clear();
        // This list is read leniently: a value that is not an array gives no entries, and an
        // element that is not an object becomes an empty object. Nothing here can fail the read.
        for (const QJsonValue &runtime : root.value(QStringLiteral("runtimes")).toArray())
            file->runtimes.append(runtime.toObject());
    }
    // Runs last, since an earlier error would have discarded the file together with its problems.
    addUnsupportedKeyProblems(root, *file);
    return file;
}

Expected<void> readGameFields(const QJsonObject &object, VersionFile &file)
{
    // Pairs each key with the field it fills, so one loop reads them all. "assets" has to be among
    // these, because the asset index below may be made from it.
    const std::pair<const char *, QString *> texts[] = {
        {"id", &file.gameVersion},
        {"mainClass", &file.mainClass},
        {"minecraftArguments", &file.minecraftArguments},
        {"type", &file.type},
        {"assets", &file.assets},
    };
    for (const auto &[key, target] : texts) {
        if (const auto read = GameVersionJson::readOptionalString(object, QLatin1String(key), *target); !read)
            return read;
    }

    // A full "assetIndex" wins over the bare name in "assets". With only "assets" set to "1.8",
    // the file gets a record with the id "1.8" whose known flag stays false, which keeps it out of
    // written files.
    if (object.contains(QStringLiteral("assetIndex"))) {
        const auto assetIndex = Json::objectMemberOrError(object, QStringLiteral("assetIndex"));
        if (!assetIndex)
            return Unexpected(assetIndex.error());
        auto info = GameVersionJson::readAssetIndex(*assetIndex);
        if (!info)
            return Unexpected(QStringLiteral("'assetIndex': ") + info.error());
        file.assetIndex = *info;
    } else if (object.contains(QStringLiteral("assets"))) {
        file.assetIndex = MojangAssetIndexInfo::fromId(file.assets);
    }

    file.releaseTime = GameVersionJson::timeFromText(object.value(QStringLiteral("releaseTime")).toString());
    file.time = GameVersionJson::timeFromText(object.value(QStringLiteral("time")).toString());

    if (const auto found = object.constFind(QStringLiteral("minimumLauncherVersion"));
        found != object.constEnd()) {
        const auto version = Json::integerOrError(*found);
        if (!version)
            return Unexpected(QStringLiteral("'minimumLauncherVersion': ") + version.error());
        file.minimumLauncherVersion = *version;
        // The launcher version is only warned about, so the file still loads. Numbered places are
        // filled by number, not by position: %1 is the file's value, %2 the supported one and %3
        // the program's name, which the sentence mentions before %2.
        if (*version > supportedLauncherVersion)
            file.addProblem(
                ProblemSeverity::Warning,
                translated("The 'minimumLauncherVersion' value of this version (%1) is higher than "
                           "supported by %3 (%2). It might not work properly!")
                    .arg(QString::number(*version), QString::number(supportedLauncherVersion),
                         BuildInfo::current().displayName));
    }

    if (const auto found = object.constFind(QStringLiteral("compatibleJavaMajors"));
        found != object.constEnd()) {
        const auto array = Json::arrayOrError(*found);
        if (!array)
            return Unexpected(QStringLiteral("'compatibleJavaMajors': ") + array.error());
        for (const QJsonValue &element : *array) {
            const auto major = Json::integerOrError(element);
            if (!major)
                return Unexpected(QStringLiteral("'compatibleJavaMajors': ") + major.error());
            file.compatibleJavaMajors.append(*major);
        }
    }
    if (const auto read = GameVersionJson::readOptionalString(object, QStringLiteral("compatibleJavaName"),
                                                              file.compatibleJavaName);
        !read)
        return read;

    if (object.contains(QStringLiteral("downloads"))) {
        const auto downloads = Json::objectMemberOrError(object, QStringLiteral("downloads"));
        if (!downloads)
            return Unexpected(downloads.error());
        // Each entry is stored under its own key; readMainJar later looks up "client". Errors name
        // both the "downloads" member and the entry, and filling both places in one arg call keeps
        // a "%2" inside a key from being replaced.
        for (auto it = downloads->constBegin(); it != downloads->constEnd(); ++it) {
            const auto entry = Json::objectOrError(it.value());
            if (!entry)
                return Unexpected(QStringLiteral("'downloads': '%1': %2").arg(it.key(), entry.error()));
            auto info = GameVersionJson::readDownloadInfo(*entry);
            if (!info)
                return Unexpected(QStringLiteral("'downloads': '%1': %2").arg(it.key(), info.error()));
            file.downloads.insert(it.key(), *info);
        }
    }
    return {};
}

// Values still at their default are left out, so a member that was absent when read is not
// invented when the file is written.
void writeGameFields(const VersionFile &file, QJsonObject &object)
{
    const auto writeText = [&object](const char *key, const QString &text) {
        if (!text.isEmpty())
            object.insert(QLatin1String(key), text);
    };
    writeText("id", file.gameVersion);
    writeText("mainClass", file.mainClass);
    writeText("minecraftArguments", file.minecraftArguments);
    writeText("type", file.type);
    if (!file.releaseTime.isNull())
        object.insert(QStringLiteral("releaseTime"), GameVersionJson::timeToText(file.releaseTime));
    if (!file.time.isNull())
        object.insert(QStringLiteral("time"), GameVersionJson::timeToText(file.time));
    // -1 is the field's default and stands for a missing member.
    if (file.minimumLauncherVersion != -1)
        object.insert(QStringLiteral("minimumLauncherVersion"), file.minimumLauncherVersion);
    writeText("assets", file.assets);
    // A record made from the name alone is skipped. Reading the written "assets" member builds the
    // same record again.
    if (file.assetIndex && file.assetIndex->known)
        object.insert(QStringLiteral("assetIndex"), GameVersionJson::writeAssetIndex(*file.assetIndex));
    if (!file.downloads.isEmpty()) {
        QJsonObject downloads;
        for (auto it = file.downloads.constBegin(); it != file.downloads.constEnd(); ++it)
            downloads.insert(it.key(), GameVersionJson::writeDownloadInfo(**it));
        object.insert(QStringLiteral("downloads"), downloads);
    }
    if (!file.compatibleJavaMajors.isEmpty()) {
        QJsonArray majors;
        for (const qint32 major : file.compatibleJavaMajors)
            majors.append(major);
        object.insert(QStringLiteral("compatibleJavaMajors"), majors);
    }
    writeText("compatibleJavaName", file.compatibleJavaName);
}

QJsonDocument write(const VersionFile &file)
{
    // QJsonObject keeps its members sorted by key, so the order of the inserts below has no effect
    // on the saved text.
    QJsonObject root;
    const auto writeText = [&root](const char *key, const QString &text) {
        if (!text.isEmpty())
            root.insert(QLatin1String(key), text);
    };
    const auto writeStrings = [&root](const char *key, const QStringList &texts) {
        if (!texts.isEmpty())
            root.insert(QLatin1String(key), QJsonArray::fromStringList(texts));
    };
    const auto writeLibraries = [&root](const char *key, const QList<Library::Ptr> &libraries) {
        if (!libraries.isEmpty())
            root.insert(QLatin1String(key), libraryArray(libraries));
    };

    writeText("name", file.name);
    writeText("uid", file.uid);
    writeText("version", file.version);
    root.insert(QStringLiteral("formatVersion"), 1);
    writeGameFields(file, root);
    // A main jar that was derived on reading is written out too, so the next read of this document
    // takes it from the explicit member.
    if (file.mainJar)
        root.insert(QStringLiteral("mainJar"), writeLibrary(*file.mainJar));
    writeText("appletClass", file.appletClass);
    // The "+" belongs to the key: "tweakers" without it would be reported as unsupported when the
    // file is read back.
    writeStrings("+tweakers", file.tweakers);
    // A set keeps no order; sorted, the same traits always give the same file.
    QStringList traits(file.traits.cbegin(), file.traits.cend());
    std::sort(traits.begin(), traits.end());
    writeStrings("+traits", traits);
    writeStrings("+jvmArgs", file.jvmArgs);
    if (!file.agents.isEmpty()) {
        QJsonArray agents;
        for (const AgentEntry &agent : file.agents) {
            // Mirrors readAgent: the library's own members, with the argument added to the same
            // object.
            QJsonObject object = writeLibrary(*agent.library);
            if (!agent.argument.isEmpty())
                object.insert(QStringLiteral("argument"), agent.argument);
            agents.append(object);
        }
        root.insert(QStringLiteral("+agents"), agents);
    }
    // Entries read from "+libraries" are also in this list, so they are written back under
    // "libraries". In the same way, older "+jarMods" entries come out as full libraries under
    // "jarMods".
    writeLibraries("libraries", file.libraries);
    writeLibraries("mavenFiles", file.mavenFiles);
    writeLibraries("jarMods", file.jarMods);
    writeLibraries("mods", file.mods);
    // A game requirement taken from "mcVersion" is part of this set by now; the old key itself is
    // not written.
    Meta::writeRequirementList(root, &file.requirements, QStringLiteral("requires"));
    Meta::writeRequirementList(root, &file.conflicts, QStringLiteral("conflicts"));
    if (file.isVolatile)
        root.insert(QStringLiteral("volatile"), true);
    return QJsonDocument(root);
}

// The common library format is read first, then the launcher's own "ZLR-" members are added to the
// same object. An error in any of them refuses the library.
Expected<Library::Ptr> readLibrary(ProblemContainer &problems, const QJsonObject &object, const QString &path)
{
    auto library = GameVersionJson::readLibrary(problems, object, path);
    if (!library)
        return library;
    // A reference into the object the pointer owns, so the fields filled below are part of the
    // library returned at the end.
    Library &read = **library;
    if (const auto hint = GameVersionJson::readOptionalString(object, QStringLiteral("ZLR-hint"), read.hint);
        !hint)
        return Unexpected(hint.error());
    // The older spelling of the key counts only where the current one is missing.
    const QString absoluteKey = object.contains(QStringLiteral("ZLR-absoluteUrl"))
                                    ? QStringLiteral("ZLR-absoluteUrl")
                                    : QStringLiteral("ZLR-absulute_url");
    if (const auto url = GameVersionJson::readOptionalString(object, absoluteKey, read.absoluteUrl); !url)
        return Unexpected(url.error());
    if (const auto md5 = GameVersionJson::readOptionalString(object, QStringLiteral("ZLR-md5"), read.md5); !md5)
        return Unexpected(md5.error());
    if (const auto name = GameVersionJson::readOptionalString(object, QStringLiteral("ZLR-filename"),
                                                              read.fileNameOverride);
        !name)
        return Unexpected(name.error());
    if (const auto name =
            GameVersionJson::readOptionalString(object, QStringLiteral("ZLR-displayname"), read.displayName);
        !name)
        return Unexpected(name.error());

    // The override replaces a file name, so it has to be acceptable as a single name part. An
    // empty text means there is no override and is not checked.
    if (!read.fileNameOverride.isEmpty()) {
        if (const QString problem = MavenCoordinate::namePartProblem(read.fileNameOverride);
            !problem.isEmpty())
            return Unexpected(
                translated("%1 contains a library %2 whose 'ZLR-filename' cannot be a file name: %3")
                    .arg(path, read.name.toText(), problem));
    }
    return library;
}

QJsonObject writeLibrary(const Library &library)
{
    QJsonObject object = GameVersionJson::writeLibrary(library);
    // Only the current spelling of the absolute URL key is written, so a library read with the
    // older spelling changes to the current one when saved.
    const std::pair<const char *, const QString *> texts[] = {
        {"ZLR-absoluteUrl", &library.absoluteUrl},
        {"ZLR-hint", &library.hint},
        {"ZLR-md5", &library.md5},
        {"ZLR-filename", &library.fileNameOverride},
        {"ZLR-displayname", &library.displayName},
    };
    for (const auto &[key, text] : texts) {
        if (!text->isEmpty())
            object.insert(QLatin1String(key), *text);
    }
    return object;
}

Expected<Library::Ptr> readLegacyJarMod(const QJsonObject &object, const QString &path,
                                        const QString &versionName)
{
    if (!object.contains(QStringLiteral("name")))
        return Unexpected(path + QStringLiteral(" contains a jarmod that doesn't have a 'name' field"));
    // The name is the jar's file name in the instance's jar mods folder.
    const QString fileName = object.value(QStringLiteral("name")).toString();
    // Checked before any library is made. A name that is not a string has become an empty text by
    // now and goes through the same check.
    if (const QString problem = MavenCoordinate::namePartProblem(fileName); !problem.isEmpty())
        return Unexpected(
            translated("%1 contains a jarmod whose 'name' cannot be a file name: %2").arg(path, problem));

    // The old entry has no Maven coordinate, so a random UUID serves as the artifact and keeps two
    // jar mods from sharing a name. A UUID without braces has hyphens but no colons, so the
    // coordinate still splits into three parts. Reading the same file again gives a different
    // coordinate.
    auto library = std::make_shared<Library>();
    library->name = MavenCoordinate::parse(
        QStringLiteral("org.zephlor.jarmods:%1:1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    library->fileNameOverride = fileName;
    library->hint = QStringLiteral("local");
    const QString originalName = object.value(QStringLiteral("originalName")).toString();
    // Without an "originalName" the version's name is shown, less its suffix: "Foo (jar mod)"
    // becomes "Foo". The removal works on a copy, as versionName is const.
    library->displayName =
        !originalName.isEmpty() ? originalName : QString(versionName).remove(QStringLiteral(" (jar mod)"));
    return library;
}

// Never returns null: a file that cannot be opened, parsed or read gives a VersionFile named after
// the file, with one Error that says why.
VersionFile::Ptr readFile(const QFileInfo &fileInfo)
{
    // One read of the known size: version files are read by the hundred, and growing a buffer
    // while reading costs more than parsing them.
    const auto content = FS::readRegularFile(fileInfo.absoluteFilePath());
    if (!content)
        return errorFile(
            fileInfo,
            translated("Unable to open the version file %1: %2.").arg(fileInfo.fileName(), content.error()));
    const QByteArray &bytes = *content;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        // The parser reports only an offset, so line and column are counted from the bytes before
        // it. Clamping keeps first() within its allowed range of 0 to the size.
        const QByteArrayView before =
            QByteArrayView(bytes).first(std::clamp<qsizetype>(error.offset, 0, bytes.size()));
        const qsizetype lastBreak = before.lastIndexOf('\n');
        const qsizetype line = 1 + before.count('\n');
        const qsizetype column = before.size() - (lastBreak + 1);
        return errorFile(fileInfo,
                         translated("Unable to process the version file %1: %2 at line %3 column %4.")
                             .arg(fileInfo.fileName(), error.errorString())
                             .arg(line)
                             .arg(column));
    }
    // The absolute path goes into the messages of read, while the messages made above show only
    // the file name.
    auto read = VersionFileJson::read(document, fileInfo.absoluteFilePath(), false);
    if (!read)
        return errorFile(fileInfo, read.error());
    return *read;
}

bool saveFile(const QJsonDocument &document, const QString &path)
{
    // Qt's own save file reports success when its last flush fails (a full disk), leaving a
    // truncated file in place of the old one; TSaveFile does not.
    TSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "Couldn't open" << path << "for writing:" << file.errorString();
        file.cancelWriting();
        return false;
    }
    const QByteArray bytes = document.toJson(QJsonDocument::Indented);
    // A short write skips the commit, because the second test runs only when all bytes were taken.
    // Only a successful commit puts the new text in place, so callers must look at the result.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        // Uncommitted, the temporary file goes with the save file and the old file stays.
        qWarning().noquote() << "Couldn't save" << path << "error:" << file.errorString();
        return false;
    }
    return true;
}

} // namespace VersionFileJson
