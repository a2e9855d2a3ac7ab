#pragma once

#include "core/Expected.h"
#include "core/text/Json.h"
#include "meta/OnDemandEntries.h"

#include <QByteArray>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <atomic>
#include <functional>

// Reading a platform's reply one entry at a time, on the worker that reads it: what is held is
// the reply and one entry, not a document of ten times its size. A reply the entry reader does
// not take is read whole, so that its outcome and message are the whole reader's, as long as it
// is small enough for that. A stopped reading has no outcome anyone reads.
namespace ReplyEntries {

// How large a reply may be to be read whole, by what it holds. Read whole, a reply takes ten to
// forty times its size in memory, so each is a few times the largest real reply of its kind,
// and a larger one is refused before the whole reader sees it.
//
// A reply the entry reader did not take: text that is no JSON, JSON of another shape, a list
// named twice. Only the whole reader's reason is wanted of it; a sound list of any size is read
// entry by entry. The largest such replies that are still sound are pages of search results: a
// few hundred KiB for fifty CurseForge records with their latest files.
constexpr qint64 untakenCap = 4 * 1024 * 1024;
// A list of categories: about a hundred short records, some tens of KiB.
constexpr qint64 categoriesCap = 1024 * 1024;
// One project or file record, or a share code's pack: tens of KiB; a Modrinth project with its
// description and the ids of all its versions some hundreds.
constexpr qint64 recordCap = 2 * 1024 * 1024;
// A project's description or a file's changelog, HTML written by its author: cut to a quarter
// of a million characters before it is shown, a few hundred KiB.
constexpr qint64 authoredTextCap = 4 * 1024 * 1024;

// The reply read whole, or refused unread when it is larger than `cap`.
Expected<QJsonDocument> parseWhole(const QByteArray &bytes, const QString &what, qint64 cap);
// The same for a reply that must be one object.
Expected<QJsonObject> parseWholeObject(const QByteArray &bytes, const QString &what, qint64 cap);

// The entries of the reply's list (at `place`), each given to readEntry, which keeps in
// `result` what reads; wholeList finds the list in a reply read whole, no larger than wholeCap.
// With `members`, an entry holds only those members: the ones readEntry reads.
template <typename Result>
Expected<Result> readList(const QByteArray &bytes, const Meta::OnDemand::ListPlace &place, const QString &what,
                          const std::function<Expected<QJsonArray>(const QJsonDocument &)> &wholeList,
                          const std::function<void(const QJsonObject &, Result &)> &readEntry,
                          const std::atomic_bool &stop, const Meta::OnDemand::EntryMembers &members = {},
                          qint64 wholeCap = untakenCap)
{
    using Meta::OnDemand::ListReading;
    if (!place.member.empty() || place.rootArray) {
        Result result{};
        const ListReading reading = Meta::OnDemand::readListEntries(
            bytes, place, [&](const QJsonObject &entry) { readEntry(entry, result); }, stop, members);
        if (reading == ListReading::Read)
            return result;
        if (reading == ListReading::Stopped)
            return Unexpected(QString());
    }
    const auto document = parseWhole(bytes, what, wholeCap);
    const auto list = document ? wholeList(*document) : Expected<QJsonArray>(Unexpected(document.error()));
    if (!list)
        return Unexpected(list.error());
    Result result{};
    for (const QJsonValue &entry : *list) {
        if (stop.load(std::memory_order_relaxed))
            return Unexpected(QString());
        readEntry(entry.toObject(), result);
    }
    return result;
}

// The members of the reply's root object (a reply keyed by what was asked), each given to
// readMember with its name; with `members`, each value holds only those of its own members.
template <typename Result>
Expected<Result> readMembers(const QByteArray &bytes, const QString &what,
                             const std::function<void(const QString &, const QJsonObject &, Result &)> &readMember,
                             const std::atomic_bool &stop, const Meta::OnDemand::EntryMembers &members = {})
{
    using Meta::OnDemand::ListReading;
    {
        Result result{};
        const ListReading reading = Meta::OnDemand::readObjectMembers(
            bytes, [&](const QString &name, const QJsonObject &value) { readMember(name, value, result); }, stop,
            members);
        if (reading == ListReading::Read)
            return result;
        if (reading == ListReading::Stopped)
            return Unexpected(QString());
    }
    const auto object = parseWholeObject(bytes, what, untakenCap);
    if (!object)
        return Unexpected(object.error());
    Result result{};
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        if (stop.load(std::memory_order_relaxed))
            return Unexpected(QString());
        readMember(it.key(), it.value().toObject(), result);
    }
    return result;
}

// A reply of one object read whole into a value by `read` (a manifest, a build): of no list to
// walk, and no larger than `cap`. What does not read is logged with the reply, naming the service.
template <typename T>
Expected<T> readObject(const QByteArray &bytes, const QString &what, const QString &service, qint64 cap,
                       const std::function<Expected<void>(T &, const QJsonObject &)> &read)
{
    T value{};
    const auto object = parseWholeObject(bytes, what, cap);
    const Expected<void> done = object ? read(value, *object) : Expected<void>(Unexpected(object.error()));
    if (!done) {
        qWarning().noquote() << QStringLiteral("Error while parsing JSON response from %1:").arg(service)
                             << done.error();
        qWarning() << bytes;
        return Unexpected(done.error());
    }
    return value;
}

} // namespace ReplyEntries
