#pragma once

#include "core/text/Json.h"
#include "meta/Require.h"

#include <QByteArray>
#include <QString>

#include <simdjson.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What the on-demand readers of the metadata documents share: reading members, texts, flags
// and requirement lists from simdjson's on-demand values, each false when the value is not as
// the format wants it, so that the reader gives the document up to the JSON document readers.
// Only for the readers in meta/: they link simdjson.
namespace Meta::OnDemand {

namespace od = simdjson::ondemand;

// Keys a reader knows, one bit each: a key given twice is left to the document reader, which
// decides which of the two counts.
class SeenKeys {
public:
    // False when the key was seen before.
    bool first(quint64 bit)
    {
        const bool fresh = !(m_seen & bit);
        m_seen |= bit;
        return fresh;
    }
    bool has(quint64 bit) const { return m_seen & bit; }

private:
    quint64 m_seen = 0;
};

// Walks a value to its end, so that what no reader looks at is still checked to be JSON: the
// on-demand parser checks only what is read.
bool skipValue(od::value value);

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
bool readText(od::value value, std::string_view &text);

// A string where any other value reads as empty, as QJsonValue::toString() has it.
bool readTextOrEmpty(od::value value, std::string_view &text);

// A bool where any other value reads as false, as QJsonValue::toBool() has it.
bool readFlag(od::value value, bool &flag);

// A value that should be an array: array is set when it is one; any other value is walked past
// and reads as an empty array, as QJsonValue::toArray() has it.
bool readArrayOrNone(od::value value, od::array &array, bool &isArray);

// Only format versions 0 and 1; a number that is no whole number in int range reads as 0.
bool readFormatVersion(od::value value);

QString toQString(std::string_view text);

// Finds a std::string key by a string_view, with no string made for the lookup.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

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
    std::unordered_map<std::string, QString, TextHash, std::equal_to<>> m_texts;
};

// A list of requirement records; of several records with the same uid the first is kept.
bool readRequirements(od::value value, RequireSet &requirements, SharedTexts &texts);

// The requirement lists of one document, each set made once and shared by every entry that
// writes the same records: most versions of a list ask for the same few things, and each set
// made is memory a worker's heap grows for.
class SharedRequirements {
public:
    // As readRequirements(); the set is null when the list is empty.
    bool read(od::value value, std::shared_ptr<const RequireSet> &requirements, SharedTexts &texts);

    // One record as written; the texts point into the parser's buffer.
    struct Record {
        std::string_view uid, equals, suggests;
    };

private:
    // The records as written, each text with its length before it, so no two lists share a key.
    std::string m_key;
    std::vector<Record> m_records;
    std::unordered_map<std::string, std::shared_ptr<const RequireSet>, TextHash, std::equal_to<>> m_sets;
};

// The parser reads a little past the end of the text; a buffer without that room is copied.
// The room is what the array has allocated past its bytes: raw data the array does not own
// (QByteArray::fromRawData) has none at all. With `from`, the text starts that many bytes in.
class PaddedInput {
public:
    explicit PaddedInput(const QByteArray &bytes, qsizetype from = 0)
    {
        const char *start = bytes.constData() + from;
        const auto size = size_t(bytes.size() - from);
        const qsizetype room = Json::roomAfter(bytes);
        if (room >= qsizetype(simdjson::SIMDJSON_PADDING))
            m_view = simdjson::padded_string_view(start, size, size + size_t(room));
        else {
            m_copy = simdjson::padded_string(start, size);
            m_view = m_copy;
        }
    }
    simdjson::padded_string_view view() const { return m_view; }

private:
    simdjson::padded_string m_copy;
    simdjson::padded_string_view m_view;
};

// One document read on demand: its bytes with the parser's padding and a parser of its own
// (its buffers are as large as the document, and a worker thread that kept them would hold them
// for the rest of the run). The bytes must outlive it.
class DocumentReading {
public:
    explicit DocumentReading(const QByteArray &bytes);

    // The root object from the document's start; false when the root is no object, or when the
    // text starts with a byte order mark, which is left to the document reader to allow or not.
    bool root(od::object &root);
    // Nothing but white space follows the root value.
    bool atEnd();

private:
    bool m_byteOrderMark;
    PaddedInput m_input;
    od::parser m_parser;
    od::document m_document;
    bool m_iterated = false;
};

} // namespace Meta::OnDemand
