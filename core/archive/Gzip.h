#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

class QIODevice;

// Reading gzip files (compressed logs) without holding them whole in memory.
namespace Gzip {

// Called with each decompressed block in order, possibly an empty one; returning false stops
// the reading. The bytes are valid only during the call.
using BlockHandler = std::function<bool(QByteArrayView block)>;

// Inflates the first gzip member read from the device (an open file, read to its end) and
// hands it out block by block. Returns zlib's code: 0 when the member ended or the handler
// stopped; -1 when the device failed to read; -3 when the data is not gzip, is damaged or
// ends before the member does (blocks already handed out were then not the whole content);
// -4 out of memory; -2 or -6 when zlib cannot start.
int inflateBlocks(QIODevice &device, const BlockHandler &handleBlock);

// The content of the first gzip member of data. A member that inflates to more than maxBytes
// is refused, so a small file cannot claim a large part of memory.
Expected<QByteArray> inflateAll(QByteArrayView data, qsizetype maxBytes);

// data as one gzip member at zlib's default level.
Expected<QByteArray> compress(QByteArrayView data);

} // namespace Gzip
