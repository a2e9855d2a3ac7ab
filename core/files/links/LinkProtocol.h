#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace FS {

// The outcome of one link made by the link helper.
struct LinkResult {
    QString srcName;   // the existing file or folder
    QString dstName;   // the link's path
    QString errMsg;    // the system's text for the failure, empty on success
    qint32 errValue = 0; // the system's error code, 0 on success

    friend bool operator==(const LinkResult &, const LinkResult &) = default;
};

} // namespace FS

// The two blocks exchanged with the link helper over its local socket: the request (path
// pairs) from the main program, the outcomes (one per pair, in order) back. Both are
// QDataStream data at default settings: a size field, a count and the records.
//
// The size field counts the strings in UTF-16 code units and leaves out their length fields,
// so it is only a lower bound of the bytes that follow; readers never use it to split data.
namespace LinkProtocol {

using PathPair = QPair<QString, QString>;

qint32 requestSizeField(const QList<PathPair> &pairs);
qint32 outcomeSizeField(const QList<FS::LinkResult> &outcomes);

QByteArray requestBlock(const QList<PathPair> &pairs);
QByteArray outcomeBlock(const QList<FS::LinkResult> &outcomes);

} // namespace LinkProtocol
