/*
 * Decodes one block step by step: the size field, then the count, then the records, each taken
 * only when its bytes are complete. Feeding appends to a buffer and loops over readNextItem, which
 * tells from the two optional fields what comes next and hands over to finish once the record
 * count is met. The state leaves Incomplete once and never returns to it, so a reader serves a
 * single block.
 */
#include "core/files/links/LinkBlockReader.h"

#include <QDataStream>
#include <QIODevice>

LinkBlockReader::LinkBlockReader(Kind kind, qint64 expectedCount) : m_kind(kind), m_expectedCount(expectedCount)
{
}

LinkBlockReader::State LinkBlockReader::feed(const QByteArray &data)
{
    if (m_state != State::Incomplete)
        return m_state;
    m_started = m_started || !data.isEmpty();
    m_buffer.append(data);
    while (m_state == State::Incomplete && readNextItem()) {
    }
    // Complete and garbled blocks have already dropped their buffer, so only an unfinished one
    // still has read bytes to cut off.
    if (m_state == State::Incomplete) {
        m_buffer.remove(0, m_position);
        m_position = 0;
    }
    return m_state;
}

QList<LinkProtocol::PathPair> LinkBlockReader::pairs() const
{
    QList<LinkProtocol::PathPair> pairs;
    pairs.reserve(m_records.size());
    for (const FS::LinkResult &record : m_records)
        pairs.append({record.srcName, record.dstName});
    return pairs;
}

// Reads the next item (size field, count or one record) when all of its bytes are there and
// moves past them. Returns whether an item was read.
bool LinkBlockReader::readNextItem()
{
    // The stream reads the unread rest in place; the buffer is only shortened after the loop
    // of feed(), so a large block costs no copying per record.
    QDataStream in(QByteArray::fromRawData(m_buffer.constData() + m_position, m_buffer.size() - m_position));
    FS::LinkResult record;
    quint32 count = 0;
    qint32 size = 0;
    if (!m_sizeField)
        in >> size;
    else if (!m_count)
        in >> count;
    else if (m_kind == Kind::Request)
        in >> record.srcName >> record.dstName;
    else
        in >> record.srcName >> record.dstName >> record.errMsg >> record.errValue;

    // The position has not moved yet, so a record whose second text is still missing is read again
    // from its first text at the next feed.
    if (in.status() == QDataStream::ReadPastEnd)
        return false;
    if (in.status() != QDataStream::Ok) {
        garble(tr("a text in the block has an odd byte length"));
        return false;
    }
    m_position += qsizetype(in.device()->pos());

    if (!m_sizeField) {
        m_sizeField = size;
    } else if (!m_count) {
        if (m_kind == Kind::Outcome && qint32(count) < 0) {
            garble(tr("the block declares a negative number of records (%1)").arg(qint32(count)));
            return false;
        }
        if (m_expectedCount >= 0 && qint64(count) != m_expectedCount) {
            garble(tr("the block holds %1 records where %2 were expected").arg(count).arg(m_expectedCount));
            return false;
        }
        m_count = count;
    } else {
        m_records.append(record);
    }
    // Checked after the count too: a count of 0 finishes the block at once, with no record to wait
    // for.
    if (m_count && quint32(m_records.size()) == *m_count)
        finish();
    return true;
}

void LinkBlockReader::finish()
{
    const qint32 expected = m_kind == Kind::Request ? LinkProtocol::requestSizeField(pairs())
                                                    : LinkProtocol::outcomeSizeField(m_records);
    // A request for "a" and "bc" must carry 4 + 1 + 2 = 7 here. Bytes behind the last record are
    // discarded unread.
    if (*m_sizeField != expected) {
        garble(tr("the block's size field %1 does not match its content (%2)").arg(*m_sizeField).arg(expected));
        return;
    }
    m_state = State::Complete;
    m_buffer.clear();
    m_position = 0;
}

void LinkBlockReader::garble(const QString &why)
{
    m_state = State::Garbled;
    m_error = why;
    m_buffer.clear();
    m_position = 0;
}
