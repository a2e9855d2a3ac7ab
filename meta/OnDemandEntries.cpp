#include "meta/OnDemandEntries.h"

#include "meta/OnDemandReading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>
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

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What ends a number or literal.
bool isBreak(char c)
{
    return isSpace(c) || c == '"' || c == '{' || c == '}' || c == '[' || c == ']' || c == ':' || c == ',';
}

// The walks below go over text skeletonIsJson passed: its brackets pair and its strings close.
std::size_t skipSpace(std::string_view text, std::size_t at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

// From the opening quote to past the closing one.
std::size_t stringEnd(std::string_view text, std::size_t at)
{
    ++at;
    while (at < text.size() && text[at] != '"')
        at += text[at] == '\\' ? 2 : 1;
    return std::min(at + 1, text.size());
}

std::size_t valueEnd(std::string_view text, std::size_t at)
{
    if (text[at] == '"')
        return stringEnd(text, at);
    if (text[at] != '{' && text[at] != '[') {
        while (at < text.size() && !isBreak(text[at]))
            ++at;
        return at;
    }
    std::size_t depth = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            at = stringEnd(text, at);
            continue;
        }
        ++at;
        if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && --depth == 0)
            break;
    }
    return at;
}

// QJsonDocument's judgement of the strings, numbers and literals of a text whose brackets, colons
// and commas skeletonIsJson passed: that is all it judges beyond them. They are read a list of
// bounded size at a time, so a value of any size is judged without building its tree.
class LeafCheck {
public:
    // False once QJsonDocument refused one.
    bool addValue(std::string_view text)
    {
        std::size_t at = 0;
        while (at < text.size()) {
            const char c = text[at];
            if (isBreak(c) && c != '"') {
                ++at;
                continue;
            }
            const std::size_t end = valueEnd(text, at);
            if (!add(text.substr(at, end - at)))
                return false;
            at = end;
        }
        return true;
    }

    bool add(std::string_view leaf)
    {
        if (m_batch.size() > 1 && m_batch.size() + qsizetype(leaf.size()) > batchRoom && !flush())
            return false;
        if (m_batch.size() > 1)
            m_batch.append(',');
        m_batch.append(leaf.data(), qsizetype(leaf.size()));
        return true;
    }

    // Judges what was added since the last flush.
    bool flush()
    {
        if (m_batch.size() == 1)
            return true;
        m_batch.append(']');
        QJsonParseError error{-1, QJsonParseError::NoError};
        QJsonDocument::fromJson(m_batch, &error);
        m_batch.truncate(1);
        return error.error == QJsonParseError::NoError;
    }

private:
    static constexpr qsizetype batchRoom = 64 * 1024;
    QByteArray m_batch = QByteArray(1, '[');
};

bool leavesTake(std::string_view text)
{
    LeafCheck check;
    return check.addValue(text) && check.flush();
}

// The value of a text QJsonDocument takes.
bool documentValue(std::string_view text, QJsonValue &value)
{
    QJsonParseError error{-1, QJsonParseError::NoError};
    if (text.front() == '{') {
        value = QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())), &error).object();
        return error.error == QJsonParseError::NoError;
    }
    QByteArray wrapped;
    wrapped.reserve(qsizetype(text.size()) + 2);
    wrapped.append('[').append(text.data(), qsizetype(text.size())).append(']');
    value = QJsonDocument::fromJson(wrapped, &error).array().at(0);
    return error.error == QJsonParseError::NoError;
}

// An entry's object of the members its reader uses, from the entry's text. A name given twice
// counts as QJsonObject counts it, the later value over the earlier.
bool readSomeMembers(std::string_view object, const EntryMembers &members, QJsonObject &entry)
{
    LeafCheck check;
    std::size_t at = skipSpace(object, 1);
    while (at < object.size() && object[at] == '"') {
        const std::size_t nameEnd = stringEnd(object, at);
        const std::string_view rawName = object.substr(at, nameEnd - at);
        const std::size_t valueStart = skipSpace(object, skipSpace(object, nameEnd) + 1);
        const std::size_t end = valueEnd(object, valueStart);
        const std::string_view text = object.substr(valueStart, end - valueStart);
        at = skipSpace(object, end);
        if (at < object.size() && object[at] == ',')
            at = skipSpace(object, at + 1);

        // Names are nearly always plain; one with escapes is read by QJsonDocument.
        QJsonValue name;
        const bool plain = rawName.find('\\') == std::string_view::npos;
        if (plain ? !check.add(rawName) : !documentValue(rawName, name))
            return false;
        const QByteArray utf8 = plain ? QByteArray(rawName.data() + 1, qsizetype(rawName.size()) - 2)
                                      : name.toString().toUtf8();
        const std::string_view key(utf8.constData(), std::size_t(utf8.size()));
        if (std::find(members.cbegin(), members.cend(), key) == members.cend()) {
            if (!check.addValue(text))
                return false;
            continue;
        }
        QJsonValue value;
        if (!documentValue(text, value))
            return false;
        entry.insert(QString::fromUtf8(utf8), value);
    }
    return check.flush();
}

// The value checked as QJsonDocument would check it; its object, when it is one: of every
// member, or of `members` only when they are named.
bool readValue(od::value value, QJsonObject *object, const EntryMembers &members = {})
{
    od::json_type type;
    std::string_view text;
    if (value.type().get(type) || !valueText(value, type, text))
        return false;
    if (type != od::json_type::object || !object)
        return leavesTake(text);
    if (!members.empty())
        return readSomeMembers(text, members, *object);
    QJsonParseError error{-1, QJsonParseError::NoError};
    *object = QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())), &error).object();
    return error.error == QJsonParseError::NoError;
}

ListReading readEntries(od::array &list, const std::function<void(const QJsonObject &)> &read,
                        const std::atomic_bool &stop, const EntryMembers &members)
{
    for (auto element : list) {
        if (stop.load(std::memory_order_relaxed))
            return ListReading::Stopped;
        od::value value;
        QJsonObject entry;
        if (element.get(value) || !readValue(value, &entry, members))
            return ListReading::NotTaken;
        read(entry);
    }
    return ListReading::Read;
}

ListReading readFromObject(od::object &object, const ListPlace &place, bool inner,
                           const std::function<void(const QJsonObject &)> &read, const std::atomic_bool &stop,
                           const EntryMembers &members)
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
            outcome = readEntries(list, read, stop, members);
        } else {
            od::object holder;
            if (current.value().get_object().get(holder))
                return ListReading::NotTaken;
            outcome = readFromObject(holder, place, true, read, stop, members);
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

// Where the JSON text starts: QJsonDocument steps over one UTF-8 byte order mark at the very
// start, and over nothing else (a second mark, or one after white space, it refuses).
qsizetype textStart(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

// Whether the text past the byte order mark may be read on demand at all.
bool mayRead(const QByteArray &bytes)
{
    const qsizetype from = textStart(bytes);
    return skeletonIsJson(std::string_view(bytes.constData() + from, std::size_t(bytes.size() - from)));
}

// The document's root, or nothing when the reader does not take the text.
struct Root {
    explicit Root(const QByteArray &bytes) : input(bytes, textStart(bytes)) {}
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
                            const std::atomic_bool &stop, const EntryMembers &members)
{
    if (!mayRead(bytes))
        return ListReading::NotTaken;
    Root root(bytes);
    if (!root.open())
        return ListReading::NotTaken;

    if (root.type == od::json_type::array && place.rootArray) {
        od::array list;
        if (root.document.get_array().get(list))
            return ListReading::NotTaken;
        return root.end(readEntries(list, read, stop, members));
    }
    if (root.type == od::json_type::object && !place.member.empty()) {
        od::object object;
        if (root.document.get_object().get(object))
            return ListReading::NotTaken;
        return root.end(readFromObject(object, place, false, read, stop, members));
    }
    return ListReading::NotTaken;
}

ListReading readObjectMembers(const QByteArray &bytes,
                              const std::function<void(const QString &name, const QJsonObject &value)> &read,
                              const std::atomic_bool &stop, const EntryMembers &members)
{
    if (!mayRead(bytes))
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
        if (std::move(field).get(current) || current.unescaped_key().get(key) || !readValue(current.value(), &value, members))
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
