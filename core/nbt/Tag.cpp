/*
 * Implements the two static members of the tag base that work across the concrete classes:
 * comparing two nodes of possibly different kinds, and making an empty node from a kind.
 */
#include "core/nbt/Tag.h"

#include "core/nbt/TagArray.h"
#include "core/nbt/TagCompound.h"
#include "core/nbt/TagList.h"
#include "core/nbt/TagPrimitive.h"
#include "core/nbt/TagString.h"

#include <stdexcept>

namespace nbt {

// The kinds must be compared first, because same_content in crtp_tag casts without a check; &&
// skips it when they differ.
bool tag::equalsTag(const tag &a, const tag &b)
{
    // One class per kind, so equal kinds mean equal classes.
    return a.type_id() == b.type_id() && a.same_content(b);
}

std::unique_ptr<tag> tag::new_of_type(tag_type type)
{
    switch (type) {
    case tag_type::Byte: return std::make_unique<tag_byte>();
    case tag_type::Short: return std::make_unique<tag_short>();
    case tag_type::Int: return std::make_unique<tag_int>();
    case tag_type::Long: return std::make_unique<tag_long>();
    case tag_type::Float: return std::make_unique<tag_float>();
    case tag_type::Double: return std::make_unique<tag_double>();
    case tag_type::ByteArray: return std::make_unique<tag_byte_array>();
    case tag_type::String: return std::make_unique<tag_string>();
    case tag_type::List: return std::make_unique<tag_list>();
    case tag_type::Compound: return std::make_unique<tag_compound>();
    case tag_type::IntArray: return std::make_unique<tag_int_array>();
    case tag_type::LongArray: return std::make_unique<tag_long_array>();
    // Neither of these has a class to create, so they reach the throw, as does a number outside
    // the enumeration that was cast to tag_type.
    case tag_type::End:
    case tag_type::Null:
        break;
    }
    throw std::invalid_argument("Invalid tag type");
}

} // namespace nbt
