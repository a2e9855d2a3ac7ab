/*
 * Turns the bytes of one metadata document into an Index or a VersionList by walking simdjson's
 * on-demand values. Each entry point takes the root object from a DocumentReading and lets
 * readMembers pass its members to a lambda, which sends the array's elements to readPackage or
 * readVersionEntry. Values gather in locals, and a record is made once its members are read and
 * its required keys seen. A refusal at any depth travels up as false or null and ends as null for
 * the whole document, so no partly filled result gets out.
 */
#include "meta/OnDemandFormat.h"

#include "meta/Index.h"
#include "meta/JsonFormat.h"
#include "meta/OnDemandReading.h"
#include "meta/Version.h"
#include "meta/VersionList.h"

#include <string_view>
#include <utility>

namespace Meta {

namespace {

using namespace OnDemand;

// Null when the entry is refused, which makes the caller give up the whole list and not just this
// version. The texts and requirement sets passed in are shared by the entries of one document.
Version::Ptr readVersionEntry(const QString &uid, od::value value, SharedTexts &texts,
                              SharedRequirements &requirementSets)
{
    od::object entry;
    if (value.get_object().get(entry))
        return {};
    // One bit for each key, so the values must stay distinct powers of two. After "version" and
    // "releaseTime" the seen bits are 3; a second "version" finds bit 1 set, first() returns false
    // and the entry is refused.
    enum : unsigned {
        Id = 1, Time = 2, Type = 4, Recommended = 8, Volatile = 16, Requires = 32, Conflicts = 64, Sha256 = 128
    };
    SeenKeys seen;
    // Views into the parser's buffers, good only until the document is rewound; the version is
    // made from them before this returns.
    std::string_view id, releaseTime, type, sha256;
    bool recommended = false;
    bool isVolatile = false;
    std::shared_ptr<const RequireSet> requirements;
    std::shared_ptr<const RequireSet> conflicts;
    const bool read = readMembers(entry, [&](std::string_view key, od::value field) {
        if (key == "version")
            return seen.first(Id) && readText(field, id);
        if (key == "releaseTime")
            return seen.first(Time) && readText(field, releaseTime);
        if (key == "type")
            return seen.first(Type) && readTextOrEmpty(field, type);
        if (key == "recommended")
            return seen.first(Recommended) && readFlag(field, recommended);
        if (key == "volatile")
            return seen.first(Volatile) && readFlag(field, isVolatile);
        if (key == "requires")
            return seen.first(Requires) && requirementSets.read(field, requirements, texts);
        if (key == "conflicts")
            return seen.first(Conflicts) && requirementSets.read(field, conflicts, texts);
        if (key == "sha256")
            return seen.first(Sha256) && readTextOrEmpty(field, sha256);
        return skipValue(field);
    });
    // Only these two keys are required. Without the others the type stays empty, the flags false
    // and the requirement sets null, and an empty "requires" list gives null as well.
    if (!read || !seen.has(Id) || !seen.has(Time))
        return {};

    auto version = std::make_shared<Version>(uid, toQString(id));
    version->setTime(secondsSinceEpoch(releaseTime));
    version->setType(texts.shared(type));
    version->setRecommended(recommended);
    version->setVolatile(isVolatile);
    version->setSharedRequires(std::move(requirements), std::move(conflicts));
    if (!sha256.empty())
        version->setExpectedSha256(sha256);
    version->setCarriesRecommendation(true);
    return version;
}

// One package of the index, appended to lists as a list of its own.
bool readPackage(od::value value, QList<VersionList::Ptr> &lists)
{
    // The list is appended as the last step, so a refused package adds nothing.
    od::object package;
    if (value.get_object().get(package))
        return false;
    enum : unsigned { Uid = 1, Name = 2, Sha256 = 4 };
    SeenKeys seen;
    std::string_view uid, name, sha256;
    const bool read = readMembers(package, [&](std::string_view key, od::value field) {
        if (key == "uid")
            return seen.first(Uid) && readText(field, uid);
        if (key == "name")
            return seen.first(Name) && readTextOrEmpty(field, name);
        if (key == "sha256")
            return seen.first(Sha256) && readTextOrEmpty(field, sha256);
        return skipValue(field);
    });
    if (!read || !seen.has(Uid))
        return false;
    auto list = std::make_shared<VersionList>(toQString(uid));
    list->setName(toQString(name));
    list->setExpectedSha256(sha256);
    lists.append(list);
    return true;
}

} // namespace

std::shared_ptr<Index> readIndexOnDemand(const QByteArray &bytes)
{
    DocumentReading document(bytes);
    od::object root;
    if (!document.root(root))
        return {};
    enum : unsigned { Format = 1, Packages = 2 };
    SeenKeys seen;
    QList<VersionList::Ptr> lists;
    const bool read = readMembers(root, [&](std::string_view key, od::value field) {
        if (key == "formatVersion")
            return seen.first(Format) && readFormatVersion(field);
        if (key != "packages")
            return skipValue(field);
        // A "packages" that is no array still counts as seen: with the value 5 the index has no
        // lists, while a missing key gives null.
        od::array packages;
        bool isArray = false;
        if (!seen.first(Packages) || !readArrayOrNone(field, packages, isArray))
            return false;
        if (!isArray)
            return true;
        for (auto element : packages) {
            od::value package;
            if (element.get(package) || !readPackage(package, lists))
                return false;
        }
        return true;
    });
    // The parser reports only on what it has walked, so atEnd() comes after the members: text left
    // behind the root's closing brace also gives null.
    if (!read || !seen.has(Format) || !seen.has(Packages) || !document.atEnd())
        return {};
    return std::make_shared<Index>(lists);
}

std::shared_ptr<VersionList> readVersionListOnDemand(const QByteArray &bytes)
{
    DocumentReading document(bytes);
    od::object root;
    if (!document.root(root))
        return {};

    // Every version is made with the list's uid, which may come after the versions: it is
    // found first, and the document read again from its start.
    // The plain search compares keys as written; a key written with escapes is looked for
    // member by member.
    std::string_view uidText;
    if (root.find_field_unordered("uid").get_string().get(uidText)) {
        bool found = false;
        const bool read = document.root(root) &&
                          readMembers(root, [&](std::string_view key, od::value field) {
                              // Values passed over here are not checked; the main pass below walks
                              // them.
                              if (key != "uid" || found)
                                  return true;
                              found = true;
                              return readText(field, uidText);
                          });
        if (!read || !found)
            return {};
    }
    // Copied into a QString before the next root() call, since rewinding lets the parser reuse the
    // buffer that uidText points into.
    const QString uid = toQString(uidText);
    if (!document.root(root))
        return {};

    enum : unsigned { Format = 1, Uid = 2, Name = 4, Versions = 8 };
    SeenKeys seen;
    std::string_view name;
    QList<Version::Ptr> versions;
    SharedTexts texts;
    SharedRequirements requirementSets;
    const bool read = readMembers(root, [&](std::string_view key, od::value field) {
        std::string_view text;
        if (key == "formatVersion")
            return seen.first(Format) && readFormatVersion(field);
        // Read again only to refuse a second "uid"; the text is dropped, as the uid is already
        // known. That is also why the check after the walk does not ask for this bit.
        if (key == "uid")
            return seen.first(Uid) && readText(field, text);
        if (key == "name")
            return seen.first(Name) && readTextOrEmpty(field, name);
        if (key != "versions")
            return skipValue(field);
        od::array entries;
        bool isArray = false;
        if (!seen.first(Versions) || !readArrayOrNone(field, entries, isArray))
            return false;
        if (!isArray)
            return true;
        // Room for every version at once: a list grown step by step copies itself into fresh
        // memory again and again.
        size_t count = 0;
        // Counting walks the array and then sets it back to its start, so the loop below still
        // gets the first entry.
        if (entries.count_elements().get(count))
            return false;
        versions.reserve(qsizetype(count));
        for (auto element : entries) {
            od::value entry;
            if (element.get(entry))
                return false;
            auto version = readVersionEntry(uid, entry, texts, requirementSets);
            if (!version)
                return false;
            versions.append(std::move(version));
        }
        return true;
    });
    if (!read || !seen.has(Format) || !seen.has(Versions) || !document.atEnd())
        return {};

    auto list = std::make_shared<VersionList>(uid);
    list->setName(toQString(name));
    list->replaceVersions(versions);
    return list;
}

} // namespace Meta
