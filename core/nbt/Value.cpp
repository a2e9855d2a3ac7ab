/*
 * Creates, deep-copies and compares holders, with the empty holder treated as a state of its own.
 */
#include "core/nbt/Value.h"

#include "core/nbt/TagString.h"

namespace nbt {

value value::fromString(std::string text)
{
    return value(std::make_unique<tag_string>(std::move(text)));
}

value value::duplicate() const
{
    return m_tag ? value(m_tag->duplicate()) : value();
}

bool operator==(const value &a, const value &b)
{
    // Two empty holders are equal, an empty and a filled one are not; below this both pointers can
    // be followed.
    if (!a.m_tag || !b.m_tag)
        return !a.m_tag && !b.m_tag;
    return tag::equalsTag(*a.m_tag, *b.m_tag);
}

} // namespace nbt
