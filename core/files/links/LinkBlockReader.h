#pragma once

#include "core/files/links/LinkProtocol.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <optional>

// Reads one request or outcome block of the link helper exchange as its bytes arrive, in any
// number of pieces. The block counts as read only once every record is there and its size
// field matches the records, so a block cut short never reads as fewer (or no) records, and
// a block that cannot be decoded is reported as such instead of being waited for.
class LinkBlockReader {
    Q_DECLARE_TR_FUNCTIONS(LinkBlockReader)

public:
    enum class Kind { Request, Outcome };
    enum class State { Incomplete, Complete, Garbled };

    // expectedCount: the number of records the block must hold; -1 takes any count.
    explicit LinkBlockReader(Kind kind, qint64 expectedCount = -1);

    // Takes the bytes that arrived and reads as far as they go. Once complete or garbled the
    // reader ignores further bytes.
    State feed(const QByteArray &data);

    State state() const { return m_state; }
    // Whether any byte has arrived.
    bool started() const { return m_started; }
    // Why the block is garbled.
    const QString &error() const { return m_error; }
    std::optional<qint32> sizeField() const { return m_sizeField; }

    // The records read so far; complete once the state is Complete. Request records carry only
    // the two paths.
    const QList<FS::LinkResult> &records() const { return m_records; }
    QList<LinkProtocol::PathPair> pairs() const;

private:
    bool readNextItem();
    void finish();
    void garble(const QString &why);

    Kind m_kind;
    qint64 m_expectedCount;
    State m_state = State::Incomplete;
    bool m_started = false;
    QByteArray m_buffer;
    qsizetype m_position = 0; // bytes of m_buffer already read
    std::optional<qint32> m_sizeField;
    std::optional<quint32> m_count;
    QList<FS::LinkResult> m_records;
    QString m_error;
};
