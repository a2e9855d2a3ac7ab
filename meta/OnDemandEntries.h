#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <atomic>
#include <functional>
#include <string_view>
#include <vector>

// Reading the list of a web reply one entry at a time. A QJsonDocument of a whole reply takes
// about ten times the reply's size (a platform's list of a project's files runs to tens of
// megabytes); read this way, what is held is the reply, the parser's index of it and one entry.
// Each entry is read by QJsonDocument from its own text, so it reads as it would in the whole
// document; a byte order mark at the start is stepped over, as QJsonDocument steps over it.
// Whatever this reader does not take (no JSON, a list missing or named twice, a value
// QJsonDocument refuses) is reported, so that the caller reads the reply whole and the outcome,
// or its message, is the whole reader's.
namespace Meta::OnDemand {

// Where the list is: the member `member` of the root object, or of the root object's member
// `within` when that is given; with rootArray, also the root itself when that is an array.
struct ListPlace {
    std::string_view member;
    bool rootArray = false;
    std::string_view within;
};

// The members of an entry its reader uses; empty: every member. Only these are made into the
// entry's object: a record's other members (a file's modules, a project's latest files) are
// judged as QJsonDocument would judge them, but no tree is built of them, which for small nested
// records costs many times their text.
using EntryMembers = std::vector<std::string_view>;

enum class ListReading {
    Read,     // every entry went to the reader, and the rest of the text is JSON
    NotTaken, // read it whole; the entries given so far are to be dropped
    Stopped,  // `stop` was set
};

// Hands each entry of the list, in order, to `read`; an entry that is no object as an empty one,
// as QJsonValue::toObject() has it.
ListReading readListEntries(const QByteArray &bytes, const ListPlace &place,
                            const std::function<void(const QJsonObject &entry)> &read,
                            const std::atomic_bool &stop, const EntryMembers &members = {});

// Hands each member of the root object, in order, to `read` with its name; a value that is no
// object as an empty one. A name given twice is left to the whole reader.
ListReading readObjectMembers(const QByteArray &bytes,
                              const std::function<void(const QString &name, const QJsonObject &value)> &read,
                              const std::atomic_bool &stop, const EntryMembers &members = {});

} // namespace Meta::OnDemand
