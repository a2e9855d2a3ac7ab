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
