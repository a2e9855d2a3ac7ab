#pragma once

#include <cstdint>
#include <string_view>

namespace nbt {

// The kind byte that precedes every named tag in the stream. Null is never written: it marks a
// list whose content kind is not fixed yet.
enum class tag_type : std::uint8_t {
    End = 0,
    Byte = 1,
    Short = 2,
    Int = 3,
    Long = 4,
    Float = 5,
    Double = 6,
    ByteArray = 7,
    String = 8,
    List = 9,
    Compound = 10,
    IntArray = 11,
    LongArray = 12,
    Null = 255,
};

// "end", "byte", ... "long_array", "null"; "invalid" for any other number.
std::string_view type_name(tag_type type);

// Kinds that can be written in the stream: 1 to 12, and 0 where a compound may end.
bool is_valid_type(tag_type type, bool allowEnd = false);

} // namespace nbt
