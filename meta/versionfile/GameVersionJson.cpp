/*
 * Turns library, download and asset index objects into records and back again. Each reader checks
 * a value's type, stops at the first failure and hands the error text to its caller, so a
 * half-filled record is dropped with it. Data flows from readLibrary through one helper per
 * section into a single Library, and readLibrary adds the library's name to most errors on their
 * way out. The download fields have one reader and one writer, shared by plain downloads and the
 * asset index. Writers build new objects and leave out optional parts that are not set.
 */
#include "meta/versionfile/GameVersionJson.h"

#include "core/text/Json.h"
#include "meta/versionfile/ProblemContainer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>

#include <cstdlib>

namespace GameVersionJson {

namespace {

// Reads the download record members into info.
Expected<void> readDownloadFields(const QJsonObject &object, MojangDownloadInfo &info)
{
    // The path is the only optional member: when absent, info.path stays as it was, and the three
    // members below are required.
    if (const auto read = readOptionalString(object, QStringLiteral("path"), info.path); !read)
        return read;
    const auto sha1 = Json::stringMemberOrError(object, QStringLiteral("sha1"));
    if (!sha1)
        return Unexpected(sha1.error());
    const auto url = Json::stringMemberOrError(object, QStringLiteral("url"));
    if (!url)
        return Unexpected(url.error());
    const auto size = Json::integerMemberOrError(object, QStringLiteral("size"));
    if (!size)
        return Unexpected(size.error());
    // Copied only once all three reads have succeeded; an earlier return leaves them untouched,
    // though the path may already be set.
    info.sha1 = *sha1;
    info.url = *url;
    info.size = *size;
    return {};
}

void writeDownloadFields(const MojangDownloadInfo &info, QJsonObject &object)
{
    // Tests for null, not for empty, so a path that is set but empty is still written.
    if (!info.path.isNull())
        object.insert(QStringLiteral("path"), info.path);
    object.insert(QStringLiteral("sha1"), info.sha1);
    object.insert(QStringLiteral("size"), info.size);
    object.insert(QStringLiteral("url"), info.url);
}

Expected<void> readExtract(const QJsonValue &value, Library &library)
{
    // Set before the content is looked at, so a section with an empty exclude list still counts as
    // present.
    library.hasExtractSection = true;
    const auto extract = Json::objectOrError(value);
    if (!extract)
        return Unexpected(extract.error());
    const auto excludes = Json::arrayOrError(extract->value(QStringLiteral("exclude")));
    if (!excludes)
        return Unexpected(excludes.error());
    for (const QJsonValue &element : *excludes) {
        const auto exclude = Json::stringOrError(element);
        if (!exclude)
            return Unexpected(exclude.error());
        library.extractExcludes.append(*exclude);
    }
    return {};
}

// Treats bad entries in two ways: a value that is no string is logged and skipped, while a
// classifier that cannot be part of a file name ends the read.
Expected<void> readNatives(const QJsonValue &value, Library &library, const QString &path)
{
    const auto natives = Json::objectOrError(value);
    if (!natives)
        return Unexpected(natives.error());
    for (auto it = natives->constBegin(); it != natives->constEnd(); ++it) {
        if (!it.value().isString()) {
            qWarning().noquote() << path << "contains an invalid native (skipping)";
            continue;
        }
        // The classifier becomes part of the stored file's name.
        const QString classifier = it.value().toString();
        // An empty text means no problem. The check comes before the insert, so the map holds only
        // classifiers that passed it. The message starts with path, which readLibrary looks for to
        // tell this error from the others.
        if (const QString problem = MavenCoordinate::namePartProblem(classifier); !problem.isEmpty())
            return Unexpected(QCoreApplication::translate("GameVersionJson",
                                                          "%1 contains a library %2 whose native classifier "
                                                          "for %3 cannot be a file name: %4")
                                  .arg(path, library.name.toText(), it.key(), problem));
        library.nativeClassifiers.insert(it.key(), classifier);
    }
    return {};
}

Expected<void> readRules(const QJsonValue &value, Library &library)
{
    // Records that the member was there even when its array is empty, which the rules list alone
    // could not show.
    library.hasRulesSection = true;
    const auto rules = Json::arrayOrError(value);
    if (!rules)
        return Unexpected(rules.error());
    for (const QJsonValue &element : *rules) {
        const auto rule = Json::objectOrError(element);
        if (!rule)
            return Unexpected(rule.error());
        // Appending keeps the rules in document order.
        library.rules.append(LibraryRule::fromJson(*rule));
    }
    return {};
}

// Both members are optional, so an empty object gives a record with a null artifact and no
// classifiers. One malformed entry fails the whole section.
Expected<MojangLibraryDownloadInfo::Ptr> readDownloadsValue(const QJsonValue &value)
{
    const auto downloads = Json::objectOrError(value);
    if (!downloads)
        return Unexpected(downloads.error());
    auto info = std::make_shared<MojangLibraryDownloadInfo>();
    if (const auto artifact = downloads->constFind(QStringLiteral("artifact"));
        artifact != downloads->constEnd()) {
        const auto object = Json::objectOrError(*artifact, QStringLiteral("'artifact'"));
        if (!object)
            return Unexpected(object.error());
        auto record = readDownloadInfo(*object);
        if (!record)
            return Unexpected(record.error());
        info->artifact = *record;
    }
    if (const auto classifiers = downloads->constFind(QStringLiteral("classifiers"));
        classifiers != downloads->constEnd()) {
        const auto object = Json::objectOrError(*classifiers, QStringLiteral("'classifiers'"));
        if (!object)
            return Unexpected(object.error());
        for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
            const auto entry = Json::objectOrError(it.value());
            if (!entry)
                return Unexpected(entry.error());
            auto record = readDownloadInfo(*entry);
            if (!record)
                return Unexpected(record.error());
            info->classifiers.insert(it.key(), *record);
        }
    }
    return info;
}

} // namespace

Expected<void> readOptionalString(const QJsonObject &object, const QString &key, QString &target)
{
    // Looks the key up instead of reading its value, so an absent member differs from one that
    // holds JSON null: the first succeeds, the second goes on to the string check.
    const auto found = object.constFind(key);
    if (found == object.constEnd())
        return {};
    auto text = Json::stringOrError(*found);
    // The text begins with the quoted key, as in 'url': followed by the reason. The fail lambda in
    // readLibrary relies on that leading quote to avoid naming the key twice.
    if (!text)
        return Unexpected(QLatin1Char('\'') + key + QStringLiteral("': ") + text.error());
    target = *text;
    return {};
}

Expected<MojangDownloadInfo::Ptr> readDownloadInfo(const QJsonObject &object)
{
    auto info = std::make_shared<MojangDownloadInfo>();
    if (const auto read = readDownloadFields(object, *info); !read)
        return Unexpected(read.error());
    return info;
}

QJsonObject writeDownloadInfo(const MojangDownloadInfo &info)
{
    QJsonObject object;
    writeDownloadFields(info, object);
    return object;
}

Expected<MojangAssetIndexInfo::Ptr> readAssetIndex(const QJsonObject &object)
{
    auto info = std::make_shared<MojangAssetIndexInfo>();
    // The asset index is read as a download record first, from the same object, and its own two
    // members follow.
    if (const auto read = readDownloadFields(object, *info); !read)
        return Unexpected(read.error());
    const auto totalSize = Json::integerMemberOrError(object, QStringLiteral("totalSize"));
    if (!totalSize)
        return Unexpected(totalSize.error());
    const auto id = Json::stringMemberOrError(object, QStringLiteral("id"));
    if (!id)
        return Unexpected(id.error());
    info->totalSize = *totalSize;
    info->id = *id;
    // Set last, so only a record whose members were all read is marked as known.
    info->known = true;
    return info;
}

QJsonObject writeAssetIndex(const MojangAssetIndexInfo &info)
{
    QJsonObject object;
    // The known flag is not written, because readAssetIndex sets it again on each successful read.
    writeDownloadFields(info, object);
    object.insert(QStringLiteral("totalSize"), info.totalSize);
    object.insert(QStringLiteral("id"), info.id);
    return object;
}

Expected<MojangLibraryDownloadInfo::Ptr> readLibraryDownloads(const QJsonObject &libraryObject)
{
    // A missing member arrives as an undefined value and is judged by the object check.
    // readLibrary looks for the member first instead, so a library without downloads is accepted
    // there.
    return readDownloadsValue(libraryObject.value(QStringLiteral("downloads")));
}

QJsonObject writeLibraryDownloads(const MojangLibraryDownloadInfo &info)
{
    QJsonObject object;
    // A null artifact or an empty classifier map leaves its member out, matching what
    // readDownloadsValue accepts.
    if (info.artifact)
        object.insert(QStringLiteral("artifact"), writeDownloadInfo(*info.artifact));
    if (!info.classifiers.isEmpty()) {
        QJsonObject classifiers;
        for (auto it = info.classifiers.constBegin(); it != info.classifiers.constEnd(); ++it)
            classifiers.insert(it.key(), writeDownloadInfo(**it));
        object.insert(QStringLiteral("classifiers"), classifiers);
    }
    return object;
}

Expected<Library::Ptr> readLibrary(ProblemContainer &problems, const QJsonObject &object, const QString &path)
{
    auto library = std::make_shared<Library>();
    const auto name = object.constFind(QStringLiteral("name"));
    if (name == object.constEnd())
        return Unexpected(path + QStringLiteral(" contains a library that doesn't have a 'name' field"));
    // A name that is not a string gives an empty text here and then goes through the same parse
    // and checks as any other.
    const QString nameText = name->toString();
    library->name = MavenCoordinate::parse(nameText);
    // There is no return here: the problem is recorded and reading goes on, so one broken name
    // does not hide the rest of the file.
    if (!library->name.isValid())
        problems.addProblem(ProblemSeverity::Error,
                            QCoreApplication::translate("GameVersionJson",
                                                        "Library %1 name is broken and cannot be processed.")
                                .arg(nameText));
    // Done before any other section is read, and also for a name that failed to parse, since this
    // check is the one that ends the read.
    if (const QString problem = library->name.pathProblem(); !problem.isEmpty())
        return Unexpected(QCoreApplication::translate("GameVersionJson",
                                                      "%1 contains a library whose name %2 cannot be a file "
                                                      "path: %3")
                              .arg(path, nameText, problem));

    // Errors of the members name the library, so the user can find it in a long list.
    const auto fail = [&nameText](const QString &key, const QString &error) {
        // With the name a:b:1, an error that already starts with 'url': becomes library a:b:1:
        // 'url': and the reason. An error without a leading quote gets the key from the caller in
        // the branch below.
        if (error.startsWith(QLatin1Char('\'')))
            return Unexpected(QStringLiteral("library %1: %2").arg(nameText, error));
        return Unexpected(QStringLiteral("library %1: '%2': %3").arg(nameText, key, error));
    };
    if (const auto read = readOptionalString(object, QStringLiteral("url"), library->repositoryUrl); !read)
        return fail(QStringLiteral("url"), read.error());
    // Sections are found by presence, so one that holds null is still handed to its reader and not
    // taken as absent.
    if (const auto extract = object.constFind(QStringLiteral("extract")); extract != object.constEnd()) {
        if (const auto read = readExtract(*extract, *library); !read)
            return fail(QStringLiteral("extract"), read.error());
    }
    if (const auto natives = object.constFind(QStringLiteral("natives")); natives != object.constEnd()) {
        if (const auto read = readNatives(*natives, *library, path); !read) {
            // A rejected classifier's message already names the file and the library, so it passes
            // unchanged; a natives value of the wrong type still needs the prefix.
            if (read.error().startsWith(path))
                return Unexpected(read.error());
            return fail(QStringLiteral("natives"), read.error());
        }
    }
    if (const auto rules = object.constFind(QStringLiteral("rules")); rules != object.constEnd()) {
        if (const auto read = readRules(*rules, *library); !read)
            return fail(QStringLiteral("rules"), read.error());
    }
    if (const auto found = object.constFind(QStringLiteral("downloads")); found != object.constEnd()) {
        auto downloads = readDownloadsValue(*found);
        if (!downloads)
            return fail(QStringLiteral("downloads"), downloads.error());
        library->downloads = *downloads;
    }
    return library;
}

QJsonObject writeLibrary(const Library &library)
{
    QJsonObject object;
    // Writes the parsed coordinate's text, not the raw name from the document.
    object.insert(QStringLiteral("name"), library.name.toText());
    if (!library.repositoryUrl.isEmpty())
        object.insert(QStringLiteral("url"), library.repositoryUrl);
    if (library.hasNatives()) {
        QJsonObject natives;
        for (auto it = library.nativeClassifiers.constBegin(); it != library.nativeClassifiers.constEnd();
             ++it)
            natives.insert(it.key(), *it);
        object.insert(QStringLiteral("natives"), natives);
        // Excludes are written only along with natives, and only when there are some.
        if (!library.extractExcludes.isEmpty())
            object.insert(QStringLiteral("extract"),
                          QJsonObject{{QStringLiteral("exclude"),
                                       QJsonArray::fromStringList(library.extractExcludes)}});
    }
    if (!library.rules.isEmpty()) {
        QJsonArray rules;
        for (const LibraryRule &rule : library.rules)
            rules.append(rule.toJson());
        object.insert(QStringLiteral("rules"), rules);
    }
    if (library.downloads)
        object.insert(QStringLiteral("downloads"), writeLibraryDownloads(*library.downloads));
    return object;
}

QDateTime timeFromText(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    // An invalid date-time need not be null in Qt, so it is replaced with a default one, and
    // callers can rely on a null test.
    return time.isValid() ? time : QDateTime();
}

QString timeToText(const QDateTime &time)
{
    const int offset = time.offsetFromUtc();
    // Works on the absolute offset so that the sign is written just once. For -12600 seconds this
    // gives 210 minutes, hence -03:30. For -1800 the hours are 0, and only the separate sign keeps
    // -00:30 negative. A zero offset is written as +00:00.
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace GameVersionJson
