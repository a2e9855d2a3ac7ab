/*
 * Names tag kinds and decides which kind bytes a stream may contain.
 */
#include "core/nbt/TagType.h"

namespace nbt {

std::string_view type_name(tag_type type)
{
    switch (type) {
    case tag_type::End: return "end";
    case tag_type::Byte: return "byte";
    case tag_type::Short: return "short";
    case tag_type::Int: return "int";
    case tag_type::Long: return "long";
    case tag_type::Float: return "float";
    case tag_type::Double: return "double";
    case tag_type::ByteArray: return "byte_array";
    case tag_type::String: return "string";
    case tag_type::List: return "list";
    case tag_type::Compound: return "compound";
    case tag_type::IntArray: return "int_array";
    case tag_type::LongArray: return "long_array";
    case tag_type::Null: return "null";
    }
    // Reached by numbers outside the enumeration, which a cast from a raw byte can produce.
    return "invalid";
}

bool is_valid_type(tag_type type, bool allowEnd)
{
    const auto value = static_cast<std::uint8_t>(type);
    // The upper bound shuts out Null (255) along with everything from 13 up; 0 passes only with
    // allowEnd.
    return value <= static_cast<std::uint8_t>(tag_type::LongArray) && (allowEnd || value != 0);
}

} // namespace nbt
