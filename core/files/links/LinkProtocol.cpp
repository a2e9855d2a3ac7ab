/*
 * Writes the request and outcome blocks as size field, count and records, through QDataStream. The
 * size functions are shared with the reader, which recomputes the value from the decoded records,
 * so a change to either sum must reach both ends.
 */
#include "core/files/links/LinkProtocol.h"

#include <QDataStream>
#include <QIODevice>

namespace LinkProtocol {

qint32 requestSizeField(const QList<PathPair> &pairs)
{
    qint64 size = 4;
    for (const PathPair &pair : pairs)
        size += pair.first.size() + pair.second.size();
    return qint32(size);
}

qint32 outcomeSizeField(const QList<FS::LinkResult> &outcomes)
{
    // Source and destination of 3 and 5 units with no error text give 4 + 3 + 5 + 0 + 4 = 16.
    qint64 size = 4;
    for (const FS::LinkResult &outcome : outcomes)
        size += outcome.srcName.size() + outcome.dstName.size() + outcome.errMsg.size() + 4;
    return qint32(size);
}

QByteArray requestBlock(const QList<PathPair> &pairs)
{
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << requestSizeField(pairs) << qint32(pairs.size());
    for (const PathPair &pair : pairs)
        out << pair.first << pair.second;
    return block;
}

QByteArray outcomeBlock(const QList<FS::LinkResult> &outcomes)
{
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << outcomeSizeField(outcomes) << qint32(outcomes.size());
    for (const FS::LinkResult &outcome : outcomes)
        out << outcome.srcName << outcome.dstName << outcome.errMsg << outcome.errValue;
    return block;
}

} // namespace LinkProtocol
