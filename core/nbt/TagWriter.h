#pragma once

#include "core/nbt/TagType.h"

#include <QtEndian>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>

namespace nbt {
class tag;
} // namespace nbt

namespace nbt::io {

// Writes tags to a byte stream in big-endian order.
class tag_writer {
public:
    static constexpr std::size_t maxTextLength = 65535;
    static constexpr std::size_t maxCount = 2147483647;

    explicit tag_writer(std::ostream &stream) : m_stream(stream) {}

    std::ostream &stream() { return m_stream; }

    void write_bytes(const void *data, std::size_t count)
    {
        m_stream.write(static_cast<const char *>(data), static_cast<std::streamsize>(count));
    }

    void write_type_id(tag_type type) { write_bytes(&type, 1); }

    // Marks the output as broken before the caller raises its error: what was written so far
    // is incomplete.
    void fail() { m_stream.setstate(std::ios::failbit); }

private:
    std::ostream &m_stream;
};

namespace detail {

template <class T>
void write_number(tag_writer &writer, T number)
{
    unsigned char bytes[sizeof(T)];
    if constexpr (std::is_same_v<T, float>)
        qToBigEndian(std::bit_cast<std::uint32_t>(number), bytes);
    else if constexpr (std::is_same_v<T, double>)
        qToBigEndian(std::bit_cast<std::uint64_t>(number), bytes);
    else
        qToBigEndian(number, bytes);
    writer.write_bytes(bytes, sizeof(T));
}

} // namespace detail

inline void write_int8(tag_writer &writer, std::int8_t number) { detail::write_number(writer, number); }
inline void write_int16(tag_writer &writer, std::int16_t number) { detail::write_number(writer, number); }
inline void write_int32(tag_writer &writer, std::int32_t number) { detail::write_number(writer, number); }
inline void write_int64(tag_writer &writer, std::int64_t number) { detail::write_number(writer, number); }
inline void write_float(tag_writer &writer, float number) { detail::write_number(writer, number); }
inline void write_double(tag_writer &writer, double number) { detail::write_number(writer, number); }

// UTF-8 text as modified UTF-8 after its 16-bit length; std::length_error over 65535 bytes.
void write_text(tag_writer &writer, const std::string &text);

// The tag's kind byte, its name and its payload.
void write_named_tag(std::ostream &stream, const std::string &name, const tag &item);

} // namespace nbt::io
