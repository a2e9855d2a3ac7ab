#pragma once

#include "core/nbt/TagType.h"

#include <QtEndian>

#include <bit>
#include <cstdint>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace nbt {
class tag;
class tag_compound;
} // namespace nbt

namespace nbt::io {

// Malformed NBT input. The message is one of the reader's fixed texts.
class input_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads tags from a big-endian byte stream. It reads exactly the bytes of the tags asked for,
// never ahead, so what follows the root compound stays in the stream.
class tag_reader {
public:
    // Deeper payloads are refused, so hostile input cannot exhaust the call stack.
    static constexpr int maxDepth = 1024;

    // A tag with its holder takes some 64 bytes, yet an empty compound or a byte in a list is
    // one byte of input: a small input that compresses well could claim gigabytes. Past the
    // first tagAllowance tags, every tag must be paid for by inputBytesPerTag bytes read so
    // far, which keeps the tree within a small multiple of the input. Strings and arrays
    // cost what the input holds.
    static constexpr std::uint64_t tagAllowance = 1 << 16;
    static constexpr std::uint64_t inputBytesPerTag = 4;

    explicit tag_reader(std::istream &stream) : m_stream(stream) {}

    std::istream &stream() { return m_stream; }

    // A kind from 1 to 12, or 0 as well when the end of a compound may come here.
    tag_type read_type_id(bool allowEnd = false);
    // A new tag of a valid kind with its payload read one level deeper.
    std::unique_ptr<tag> read_child(tag_type type);

    // Reads exactly count bytes; on a short read the stream's failure state is set and false
    // is returned.
    bool read_bytes(void *target, std::size_t count)
    {
        m_stream.read(static_cast<char *>(target), static_cast<std::streamsize>(count));
        m_bytesRead += static_cast<std::uint64_t>(m_stream.gcount());
        return !m_stream.fail();
    }

private:
    std::istream &m_stream;
    int m_depth = 0;
    std::uint64_t m_bytesRead = 0;
    std::uint64_t m_tags = 0;
};

namespace detail {

// Number reads leave failure to the caller, who checks the stream once and names what failed.
template <class T>
T read_number(tag_reader &reader)
{
    unsigned char bytes[sizeof(T)];
    if (!reader.read_bytes(bytes, sizeof(T)))
        return T();
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<float>(qFromBigEndian<std::uint32_t>(bytes));
    else if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<double>(qFromBigEndian<std::uint64_t>(bytes));
    else
        return qFromBigEndian<T>(bytes);
}

} // namespace detail

inline std::int8_t read_int8(tag_reader &reader) { return detail::read_number<std::int8_t>(reader); }
inline std::int16_t read_int16(tag_reader &reader) { return detail::read_number<std::int16_t>(reader); }
inline std::int32_t read_int32(tag_reader &reader) { return detail::read_number<std::int32_t>(reader); }
inline std::int64_t read_int64(tag_reader &reader) { return detail::read_number<std::int64_t>(reader); }
inline float read_float(tag_reader &reader) { return detail::read_number<float>(reader); }
inline double read_double(tag_reader &reader) { return detail::read_number<double>(reader); }

// An unsigned 16-bit length, then that many bytes of modified UTF-8, given back as UTF-8;
// input_error "Error reading string".
std::string read_text(tag_reader &reader);

// Reads one named tag that must be a compound. Returns its name and the compound; raises
// input_error for malformed input.
std::pair<std::string, std::unique_ptr<tag_compound>> load_root_compound(std::istream &stream);

} // namespace nbt::io
