#include "meta/OnDemandReading.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Meta::OnDemand {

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


namespace {

using RequirementText = SharedRequirements::Record;

// Hands each record of a requirement list to add, in document order.
template <typename Add>
bool readRequirementTexts(od::value value, Add &&add)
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
        RequirementText text;
        const bool read = readMembers(record, [&](std::string_view key, od::value field) {
            if (key == "uid")
                return seen.first(Uid) && readText(field, text.uid);
            if (key == "equals")
                return seen.first(Equals) && readText(field, text.equals);
            if (key == "suggests")
                return seen.first(Suggests) && readText(field, text.suggests);
            return skipValue(field);
        });
        if (!read || !seen.has(Uid))
            return false;
        add(text);
    }
    return true;
}

Require requirementOf(const RequirementText &text, SharedTexts &texts)
{
    return Require{texts.shared(text.uid), texts.shared(text.equals), texts.shared(text.suggests)};
}

void appendKeyText(std::string &key, std::string_view text)
{
    const auto size = quint32(text.size());
    key.append(reinterpret_cast<const char *>(&size), sizeof size);
    key.append(text);
}

} // namespace

bool readRequirements(od::value value, RequireSet &requirements, SharedTexts &texts)
{
    // The set keeps the first record of a uid.
    return readRequirementTexts(value, [&](const RequirementText &text) {
        requirements.insert(requirementOf(text, texts));
    });
}

bool SharedRequirements::read(od::value value, std::shared_ptr<const RequireSet> &requirements,
                              SharedTexts &texts)
{
    // The texts stay in the parser's buffer until the document is read, so the set is made
    // only for a list not seen before.
    m_records.clear();
    m_key.clear();
    const bool read = readRequirementTexts(value, [&](const RequirementText &text) {
        appendKeyText(m_key, text.uid);
        appendKeyText(m_key, text.equals);
        appendKeyText(m_key, text.suggests);
        m_records.push_back(text);
    });
    if (!read)
        return false;
    if (m_records.empty()) {
        requirements.reset();
        return true;
    }
    if (const auto it = m_sets.find(std::string_view(m_key)); it != m_sets.end()) {
        requirements = it->second;
        return true;
    }
    RequireSet made;
    for (const RequirementText &text : m_records)
        made.insert(requirementOf(text, texts));
    requirements = m_sets.emplace(m_key, std::make_shared<const RequireSet>(std::move(made))).first->second;
    return true;
}

DocumentReading::DocumentReading(const QByteArray &bytes)
    : m_byteOrderMark(bytes.startsWith("\xEF\xBB\xBF")), m_input(bytes)
{
}

bool DocumentReading::root(od::object &root)
{
    if (m_byteOrderMark)
        return false;
    if (m_iterated)
        m_document.rewind();
    else if (m_parser.iterate(m_input.view()).get(m_document))
        return false;
    m_iterated = true;
    return !m_document.get_object().get(root);
}

bool DocumentReading::atEnd()
{
    return m_document.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

} // namespace Meta::OnDemand
