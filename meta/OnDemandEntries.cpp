#include "meta/OnDemandEntries.h"

#include "meta/OnDemandReading.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace Meta::OnDemand {

namespace {

// The text of a value of any kind; a container is walked to its end.
bool valueText(od::value value, od::json_type type, std::string_view &text)
{
    switch (type) {
    case od::json_type::object: {
        od::object object;
        return !value.get_object().get(object) && !object.raw_json().get(text);
    }
    case od::json_type::array: {
        od::array array;
        return !value.get_array().get(array) && !array.raw_json().get(text);
    }
    default:
        text = value.raw_json_token();
        return true;
    }
}

// Whether QJsonDocument takes the text: where it would not, it refuses the whole reply. An
// object's text is read into `object`; any other value is checked inside an array.
bool documentTakes(std::string_view text, QJsonObject *object)
{
    QJsonParseError error{-1, QJsonParseError::NoError};
    if (object) {
        *object = QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())), &error).object();
        return error.error == QJsonParseError::NoError;
    }
    QByteArray wrapped;
    wrapped.reserve(qsizetype(text.size()) + 2);
    wrapped.append('[').append(text.data(), qsizetype(text.size())).append(']');
    QJsonDocument::fromJson(wrapped, &error);
    return error.error == QJsonParseError::NoError;
}

// The value checked as QJsonDocument would check it; its object, when it is one.
bool readValue(od::value value, QJsonObject *object)
{
    od::json_type type;
    std::string_view text;
    if (value.type().get(type) || !valueText(value, type, text))
        return false;
    return documentTakes(text, type == od::json_type::object ? object : nullptr);
}

ListReading readEntries(od::array &list, const std::function<void(const QJsonObject &)> &read,
                        const std::atomic_bool &stop)
{
    for (auto element : list) {
        if (stop.load(std::memory_order_relaxed))
            return ListReading::Stopped;
        od::value value;
        QJsonObject entry;
        if (element.get(value) || !readValue(value, &entry))
            return ListReading::NotTaken;
        read(entry);
    }
    return ListReading::Read;
}

ListReading readFromRootObject(od::object &root, std::string_view member,
                               const std::function<void(const QJsonObject &)> &read,
                               const std::atomic_bool &stop)
{
    bool found = false;
    for (auto field : root) {
        od::field current;
        std::string_view key;
        if (std::move(field).get(current) || current.unescaped_key().get(key))
            return ListReading::NotTaken;
        if (key != member) {
            if (!readValue(current.value(), nullptr))
                return ListReading::NotTaken;
            continue;
        }
        // Of a list named twice, which counts is the whole reader's choice.
        od::array list;
        if (found || current.value().get_array().get(list))
            return ListReading::NotTaken;
        found = true;
        if (const ListReading outcome = readEntries(list, read, stop); outcome != ListReading::Read)
            return outcome;
    }
    return found ? ListReading::Read : ListReading::NotTaken;
}

} // namespace

ListReading readListEntries(const QByteArray &bytes, const ListPlace &place,
                            const std::function<void(const QJsonObject &entry)> &read,
                            const std::atomic_bool &stop)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return ListReading::NotTaken;
    PaddedInput input(bytes);
    od::parser parser;
    od::document document;
    od::json_type type;
    if (parser.iterate(input.view()).get(document) || document.type().get(type))
        return ListReading::NotTaken;

    ListReading outcome = ListReading::NotTaken;
    if (type == od::json_type::array && place.rootArray) {
        od::array list;
        if (document.get_array().get(list))
            return ListReading::NotTaken;
        outcome = readEntries(list, read, stop);
    } else if (type == od::json_type::object && !place.member.empty()) {
        od::object root;
        if (document.get_object().get(root))
            return ListReading::NotTaken;
        outcome = readFromRootObject(root, place.member, read, stop);
    }
    if (outcome != ListReading::Read)
        return outcome;
    // Nothing but white space may follow the root value.
    return document.current_location().error() == simdjson::OUT_OF_BOUNDS ? ListReading::Read
                                                                          : ListReading::NotTaken;
}

} // namespace Meta::OnDemand
