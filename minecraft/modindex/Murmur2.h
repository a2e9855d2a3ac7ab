#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

// The CurseForge fingerprint: the 32-bit MurmurHash2 (seed 1) of a file's bytes with the bytes a
// filter rejects left out. The kept length enters the hash first, so a source is read twice.
namespace Murmur2 {

// A byte source that can be read from the start again.
class Reader {
public:
    virtual ~Reader() = default;
    // Up to maxCount bytes into buffer; the count read, or -1 on a read error.
    virtual qint64 read(char *buffer, qint64 maxCount) = 0;
    virtual bool atEnd() const = 0;
    virtual bool rewind() = 0;
    virtual void close() = 0;
};

// True for a byte that is left out of the hash.
using ByteFilter = std::function<bool(char)>;

// No value when the source cannot be read whole, or reads differently the second time: a
// fingerprint of part of a file would name a file that does not exist.
std::optional<quint32> hash(Reader &reader, const ByteFilter &skip);

} // namespace Murmur2
