/*
 * Keeps a list's elements beside a single content type, and reads and writes them as that type, a
 * count and the bare payloads. Since elements carry no kind of their own in the file, append and
 * store_payload refuse one that differs from the content type. Null means the type is still open:
 * the first append settles it, and the file shows it as End.
 */
#include "core/nbt/TagList.h"

#include "core/nbt/TagReader.h"
#include "core/nbt/TagWriter.h"

#include <algorithm>
#include <stdexcept>

namespace nbt {

namespace {

// The declared count comes from the input: room for at most this many elements is made before
// they arrive, the rest grows as they are read. Lists nest, so a larger step would let a short
// forged input claim this much at every level.
constexpr std::size_t reserveLimit = 1024;

} // namespace

tag_list::tag_list(const tag_list &other) : m_type(other.m_type)
{
    m_values.reserve(other.m_values.size());
    for (const value &element : other.m_values)
        m_values.push_back(element.duplicate());
}

tag_list &tag_list::operator=(const tag_list &other)
{
    // The full copy is made before anything here changes, so an exception while duplicating leaves
    // this list as it was.
    if (&other != this)
        *this = tag_list(other);
    return *this;
}

// The source is left empty but keeps its content type, so unless that is Null it still accepts
// only elements of that kind.
tag_list::tag_list(tag_list &&other) noexcept
    : m_values(std::exchange(other.m_values, {})), m_type(other.m_type)
{
}

tag_list &tag_list::operator=(tag_list &&other) noexcept
{
    m_values = std::exchange(other.m_values, {});
    m_type = other.m_type;
    return *this;
}

void tag_list::append(value element)
{
    if (!element)
        throw std::invalid_argument("The value must not be null");
    if (m_type == tag_type::Null)
        m_type = element.type_id();
    else if (element.type_id() != m_type)
        throw std::invalid_argument("The tag type does not match the list's content type");
    m_values.push_back(std::move(element));
}

void tag_list::reset_to(tag_type contentType)
{
    m_values.clear();
    m_type = contentType;
}

void tag_list::load_payload(io::tag_reader &reader)
{
    const tag_type contentType = reader.read_type_id(true);
    const std::int32_t count = io::read_int32(reader);
    if (count < 0)
        reader.stream().setstate(std::ios::failbit);
    if (reader.stream().fail())
        throw io::input_error("Error reading length of tag_list");

    // A count given with End is ignored, even a positive one, and the type is left open for a
    // later append.
    if (contentType == tag_type::End) {
        reset_to(tag_type::Null);
        return;
    }
    reset_to(contentType);
    m_values.reserve(std::min(static_cast<std::size_t>(count), reserveLimit));
    // If reading a child throws, the elements read before it stay in the list.
    for (std::int32_t i = 0; i < count; ++i)
        m_values.emplace_back(reader.read_child(contentType));
}

void tag_list::store_payload(io::tag_writer &writer) const
{
    if (m_values.size() > io::tag_writer::maxCount) {
        writer.fail();
        throw std::length_error("List is too large for NBT");
    }
    writer.write_type_id(m_type == tag_type::Null ? tag_type::End : m_type);
    io::write_int32(writer, static_cast<std::int32_t>(m_values.size()));
    for (const value &element : m_values) {
        // Checked while writing, so the header and earlier elements may already be out when a
        // mismatch is found; the writer is therefore marked failed before the throw.
        if (element.type_id() != m_type) {
            writer.fail();
            throw std::logic_error("The tags in the list do not all match the content type");
        }
        element.get()->store_payload(writer);
    }
}

bool operator==(const tag_list &a, const tag_list &b)
{
    return a.m_type == b.m_type && a.m_values == b.m_values;
}

} // namespace nbt
