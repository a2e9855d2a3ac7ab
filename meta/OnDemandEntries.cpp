#include "meta/OnDemandEntries.h"

#include "meta/OnDemandReading.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <cstring>
#include <vector>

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

ListReading readFromObject(od::object &object, const ListPlace &place, bool inner,
                           const std::function<void(const QJsonObject &)> &read, const std::atomic_bool &stop)
{
    // The list sits in this object's member `member`, or (at the root) in the member `within`.
    const std::string_view wanted = !inner && !place.within.empty() ? place.within : place.member;
    bool found = false;
    for (auto field : object) {
        od::field current;
        std::string_view key;
        if (std::move(field).get(current) || current.unescaped_key().get(key))
            return ListReading::NotTaken;
        if (key != wanted) {
            if (!readValue(current.value(), nullptr))
                return ListReading::NotTaken;
            continue;
        }
        // Of a member named twice, which counts is the whole reader's choice.
        if (found)
            return ListReading::NotTaken;
        found = true;
        ListReading outcome;
        if (wanted == place.member && (inner || place.within.empty())) {
            od::array list;
            if (current.value().get_array().get(list))
                return ListReading::NotTaken;
            outcome = readEntries(list, read, stop);
        } else {
            od::object holder;
            if (current.value().get_object().get(holder))
                return ListReading::NotTaken;
            outcome = readFromObject(holder, place, true, read, stop);
        }
        if (outcome != ListReading::Read)
            return outcome;
    }
    return found ? ListReading::Read : ListReading::NotTaken;
}

// Whether the brackets, colons and commas between the values are JSON's. The parser reading on
// demand checks the values it is asked for but steps over what lies between them leniently
// (`["i":{]}` reads as a list of one), so the skeleton is checked whole first; every value
// itself is still judged by QJsonDocument when it is read. The depth is QJsonDocument's limit.
bool skeletonIsJson(std::string_view text)
{
    constexpr std::size_t deepest = 1024;
    enum class Want { Value, ValueOrClose, Key, KeyOrClose, Colon, CommaOrClose, Nothing };
    std::vector<char> open;
    Want want = Want::Value;
    const auto valueDone = [&] { want = open.empty() ? Want::Nothing : Want::CommaOrClose; };
    const auto wantsValue = [&] { return want == Want::Value || want == Want::ValueOrClose; };
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        switch (c) {
        case ' ': case '\t': case '\n': case '\r':
            ++at;
            continue;
        case '"': {
            ++at;
            while (at < text.size() && text[at] != '"')
                at += text[at] == '\\' ? 2 : 1;
            if (at >= text.size())
                return false;
            ++at;
            if (wantsValue())
                valueDone();
            else if (want == Want::Key || want == Want::KeyOrClose)
                want = Want::Colon;
            else
                return false;
            continue;
        }
        case '{': case '[':
            if (!wantsValue() || open.size() == deepest)
                return false;
            open.push_back(c);
            want = c == '{' ? Want::KeyOrClose : Want::ValueOrClose;
            break;
        case '}': case ']': {
            const char opener = c == '}' ? '{' : '[';
            const Want empty = c == '}' ? Want::KeyOrClose : Want::ValueOrClose;
            if (open.empty() || open.back() != opener || (want != empty && want != Want::CommaOrClose))
                return false;
            open.pop_back();
            valueDone();
            break;
        }
        case ':':
            if (want != Want::Colon)
                return false;
            want = Want::Value;
            break;
        case ',':
            if (want != Want::CommaOrClose)
                return false;
            want = open.back() == '{' ? Want::Key : Want::Value;
            break;
        default:
            // A number, true, false or null: the run up to the next separator.
            if (!wantsValue())
                return false;
            while (at < text.size() && !std::strchr(" \t\n\r\"{}[]:,", text[at]))
                ++at;
            valueDone();
            continue;
        }
        ++at;
    }
    return want == Want::Nothing;
}

// The document's root, or nothing when the reader does not take the text.
struct Root {
    explicit Root(const QByteArray &bytes) : input(bytes) {}
    PaddedInput input;
    od::parser parser;
    od::document document;
    od::json_type type = od::json_type::null;

    bool open()
    {
        return !input.view().empty() && !parser.iterate(input.view()).get(document) && !document.type().get(type);
    }
    // Nothing but white space may follow the root value.
    ListReading end(ListReading outcome)
    {
        if (outcome != ListReading::Read)
            return outcome;
        return document.current_location().error() == simdjson::OUT_OF_BOUNDS ? ListReading::Read
                                                                              : ListReading::NotTaken;
    }
};

} // namespace

ListReading readListEntries(const QByteArray &bytes, const ListPlace &place,
                            const std::function<void(const QJsonObject &entry)> &read,
                            const std::atomic_bool &stop)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || !skeletonIsJson(std::string_view(bytes.constData(), bytes.size())))
        return ListReading::NotTaken;
    Root root(bytes);
    if (!root.open())
        return ListReading::NotTaken;

    if (root.type == od::json_type::array && place.rootArray) {
        od::array list;
        if (root.document.get_array().get(list))
            return ListReading::NotTaken;
        return root.end(readEntries(list, read, stop));
    }
    if (root.type == od::json_type::object && !place.member.empty()) {
        od::object object;
        if (root.document.get_object().get(object))
            return ListReading::NotTaken;
        return root.end(readFromObject(object, place, false, read, stop));
    }
    return ListReading::NotTaken;
}

ListReading readObjectMembers(const QByteArray &bytes,
                              const std::function<void(const QString &name, const QJsonObject &value)> &read,
                              const std::atomic_bool &stop)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || !skeletonIsJson(std::string_view(bytes.constData(), bytes.size())))
        return ListReading::NotTaken;
    Root root(bytes);
    od::object object;
    if (!root.open() || root.type != od::json_type::object || root.document.get_object().get(object))
        return ListReading::NotTaken;
    QSet<QString> seen;
    for (auto field : object) {
        if (stop.load(std::memory_order_relaxed))
            return ListReading::Stopped;
        od::field current;
        std::string_view key;
        QJsonObject value;
        if (std::move(field).get(current) || current.unescaped_key().get(key) || !readValue(current.value(), &value))
            return ListReading::NotTaken;
        const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
        if (seen.contains(name))
            return ListReading::NotTaken;
        seen.insert(name);
        read(name, value);
    }
    return root.end(ListReading::Read);
}

} // namespace Meta::OnDemand
