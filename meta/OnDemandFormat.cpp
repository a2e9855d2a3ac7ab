#include "meta/OnDemandFormat.h"

#include "meta/Index.h"
#include "meta/JsonFormat.h"
#include "meta/Version.h"
#include "meta/VersionList.h"

#include <simdjson.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Meta {

namespace {

namespace od = simdjson::ondemand;

// Keys a reader knows, one bit each: a key given twice is left to the document reader, which
// decides which of the two counts.
class SeenKeys {
public:
    // False when the key was seen before.
    bool first(unsigned bit)
    {
        const bool fresh = !(m_seen & bit);
        m_seen |= bit;
        return fresh;
    }
    bool has(unsigned bit) const { return m_seen & bit; }

private:
    unsigned m_seen = 0;
};

// Walks a value to its end, so that what no reader looks at is still checked to be JSON: the
// on-demand parser checks only what is read.
bool skipValue(od::value value)
{
    od::json_type type;
    if (value.type().get(type))
        return false;
    switch (type) {
    case od::json_type::array: {
        od::array array;
        if (value.get_array().get(array))
            return false;
        for (auto element : array) {
            od::value item;
            if (element.get(item) || !skipValue(item))
                return false;
        }
        return true;
    }
    case od::json_type::object: {
        od::object object;
        if (value.get_object().get(object))
            return false;
        for (auto member : object) {
            od::field field;
            std::string_view key;
            if (std::move(member).get(field) || field.unescaped_key().get(key) || !skipValue(field.value()))
                return false;
        }
        return true;
    }
    case od::json_type::number: {
        double number;
        return !value.get_double().get(number);
    }
    case od::json_type::string: {
        std::string_view text;
        return !value.get_string().get(text);
    }
    case od::json_type::boolean: {
        bool flag;
        return !value.get_bool().get(flag);
    }
    case od::json_type::null: {
        bool null = false;
        return !value.is_null().get(null) && null;
    }
    }
    return false;
}

// Hands every member of an object, in document order, to read(key, value), which reads what it
// knows and walks past the rest; false at the first member it refuses or that is no JSON.
template <typename Read>
bool readMembers(od::object &object, Read &&read)
{
    for (auto member : object) {
        od::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key) || !read(key, field.value()))
            return false;
    }
    return true;
}

// A string where the format wants one; anything else is no document of the kind.
bool readText(od::value value, std::string_view &text)
{
    return !value.get_string().get(text);
}

// A string where any other value reads as empty, as QJsonValue::toString() has it.
bool readTextOrEmpty(od::value value, std::string_view &text)
{
    od::json_type type;
    if (value.type().get(type))
        return false;
    if (type != od::json_type::string) {
        text = {};
        return skipValue(value);
    }
    return readText(value, text);
}

// A bool where any other value reads as false, as QJsonValue::toBool() has it.
bool readFlag(od::value value, bool &flag)
{
    od::json_type type;
    if (value.type().get(type))
        return false;
    if (type != od::json_type::boolean) {
        flag = false;
        return skipValue(value);
    }
    return !value.get_bool().get(flag);
}

// A value that should be an array: array is set when it is one; any other value is walked past
// and reads as an empty array, as QJsonValue::toArray() has it.
bool readArrayOrNone(od::value value, od::array &array, bool &isArray)
{
    od::json_type type;
    if (value.type().get(type))
        return false;
    isArray = type == od::json_type::array;
    return isArray ? !value.get_array().get(array) : skipValue(value);
}

// Only format versions 0 and 1; a number that is no whole number in int range reads as 0.
bool readFormatVersion(od::value value)
{
    double number;
    if (value.get_double().get(number))
        return false;
    const bool whole = std::trunc(number) == number && number >= std::numeric_limits<int>::min() &&
                       number <= std::numeric_limits<int>::max();
    const int version = whole ? int(number) : 0;
    return version == 0 || version == 1;
}

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The texts most entries repeat (types, uids, the versions they ask for), made once each and
// shared by every entry, found by their bytes before any QString is made of them.
class SharedTexts {
public:
    QString shared(std::string_view text)
    {
        if (text.empty())
            return {};
        if (const auto it = m_texts.find(text); it != m_texts.end())
            return it->second;
        return m_texts.emplace(std::string(text), toQString(text)).first->second;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
};

bool readRequirements(od::value value, RequireSet &requirements, SharedTexts &texts)
{
    od::array array;
    if (value.get_array().get(array))
        return false;
    for (auto element : array) {
        od::object record;
        if (element.get_object().get(record))
            return false;
        enum : unsigned { Uid = 1, Equals = 2, Suggests = 4 };
        SeenKeys seen;
        std::string_view uid, equals, suggests;
        const bool read = readMembers(record, [&](std::string_view key, od::value field) {
            if (key == "uid")
                return seen.first(Uid) && readText(field, uid);
            if (key == "equals")
                return seen.first(Equals) && readText(field, equals);
            if (key == "suggests")
                return seen.first(Suggests) && readText(field, suggests);
            return skipValue(field);
        });
        if (!read || !seen.has(Uid))
            return false;
        // The set keeps the first record of a uid.
        requirements.insert(Require{texts.shared(uid), texts.shared(equals), texts.shared(suggests)});
    }
    return true;
}

Version::Ptr readVersionEntry(const QString &uid, od::value value, SharedTexts &texts)
{
    od::object entry;
    if (value.get_object().get(entry))
        return {};
    enum : unsigned {
        Id = 1, Time = 2, Type = 4, Recommended = 8, Volatile = 16, Requires = 32, Conflicts = 64, Sha256 = 128
    };
    SeenKeys seen;
    std::string_view id, releaseTime, type, sha256;
    bool recommended = false;
    bool isVolatile = false;
    RequireSet requirements;
    RequireSet conflicts;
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
            return seen.first(Requires) && readRequirements(field, requirements, texts);
        if (key == "conflicts")
            return seen.first(Conflicts) && readRequirements(field, conflicts, texts);
        if (key == "sha256")
            return seen.first(Sha256) && readTextOrEmpty(field, sha256);
        return skipValue(field);
    });
    if (!read || !seen.has(Id) || !seen.has(Time))
        return {};

    auto version = std::make_shared<Version>(uid, toQString(id));
    version->setTime(secondsSinceEpoch(releaseTime));
    version->setType(texts.shared(type));
    version->setRecommended(recommended);
    version->setVolatile(isVolatile);
    version->setRequires(std::move(requirements), std::move(conflicts));
    if (!sha256.empty())
        version->setExpectedSha256(toQString(sha256));
    version->setCarriesRecommendation(true);
    return version;
}

// The parser reads a little past the end of the text; a buffer without that room is copied.
class PaddedInput {
public:
    explicit PaddedInput(const QByteArray &bytes)
    {
        if (size_t(bytes.capacity() - bytes.size()) >= simdjson::SIMDJSON_PADDING)
            m_view = simdjson::padded_string_view(bytes.constData(), size_t(bytes.size()), size_t(bytes.capacity()));
        else {
            m_copy = simdjson::padded_string(bytes.constData(), size_t(bytes.size()));
            m_view = m_copy;
        }
    }
    simdjson::padded_string_view view() const { return m_view; }

private:
    simdjson::padded_string m_copy;
    simdjson::padded_string_view m_view;
};

// One package of the index, appended to lists as a list of its own.
bool readPackage(od::value value, QList<VersionList::Ptr> &lists)
{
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
    list->setExpectedSha256(toQString(sha256));
    lists.append(list);
    return true;
}

// Nothing but white space follows the root value.
bool atEnd(od::document &document)
{
    return document.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

// A byte order mark is left to the document reader, which decides whether it is allowed.
bool startsWithByteOrderMark(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF");
}

} // namespace

std::shared_ptr<Index> readIndexOnDemand(const QByteArray &bytes)
{
    if (startsWithByteOrderMark(bytes))
        return {};
    const PaddedInput input(bytes);
    // A parser of its own for each document: its buffers are as large as the document, and
    // a worker thread that kept them would hold them for the rest of the run.
    od::parser parser;
    od::document document;
    od::object root;
    if (parser.iterate(input.view()).get(document) || document.get_object().get(root))
        return {};
    enum : unsigned { Format = 1, Packages = 2 };
    SeenKeys seen;
    QList<VersionList::Ptr> lists;
    const bool read = readMembers(root, [&](std::string_view key, od::value field) {
        if (key == "formatVersion")
            return seen.first(Format) && readFormatVersion(field);
        if (key != "packages")
            return skipValue(field);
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
    if (!read || !seen.has(Format) || !seen.has(Packages) || !atEnd(document))
        return {};
    return std::make_shared<Index>(lists);
}

std::shared_ptr<VersionList> readVersionListOnDemand(const QByteArray &bytes)
{
    if (startsWithByteOrderMark(bytes))
        return {};
    const PaddedInput input(bytes);
    // A parser of its own for each document: its buffers are as large as the document, and
    // a worker thread that kept them would hold them for the rest of the run.
    od::parser parser;
    od::document document;
    od::object root;
    if (parser.iterate(input.view()).get(document) || document.get_object().get(root))
        return {};

    // Every version is made with the list's uid, which may come after the versions: it is
    // found first, and the document read again from its start.
    // The plain search compares keys as written; a key written with escapes is looked for
    // member by member.
    std::string_view uidText;
    if (root.find_field_unordered("uid").get_string().get(uidText)) {
        document.rewind();
        bool found = false;
        const bool read = !document.get_object().get(root) &&
                          readMembers(root, [&](std::string_view key, od::value field) {
                              if (key != "uid" || found)
                                  return true;
                              found = true;
                              return readText(field, uidText);
                          });
        if (!read || !found)
            return {};
    }
    const QString uid = toQString(uidText);
    document.rewind();
    if (document.get_object().get(root))
        return {};

    enum : unsigned { Format = 1, Uid = 2, Name = 4, Versions = 8 };
    SeenKeys seen;
    std::string_view name;
    QList<Version::Ptr> versions;
    SharedTexts texts;
    const bool read = readMembers(root, [&](std::string_view key, od::value field) {
        std::string_view text;
        if (key == "formatVersion")
            return seen.first(Format) && readFormatVersion(field);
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
        for (auto element : entries) {
            od::value entry;
            if (element.get(entry))
                return false;
            auto version = readVersionEntry(uid, entry, texts);
            if (!version)
                return false;
            versions.append(std::move(version));
        }
        return true;
    });
    if (!read || !seen.has(Format) || !seen.has(Versions) || !atEnd(document))
        return {};

    auto list = std::make_shared<VersionList>(uid);
    list->setName(toQString(name));
    list->replaceVersions(versions);
    return list;
}

} // namespace Meta
