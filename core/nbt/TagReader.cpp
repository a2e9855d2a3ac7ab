/*
 * Turns a byte stream into a tree of tags. The root is read as kind byte, name and payload; each
 * child is then made by its kind and loads its own payload through the same reader, so the tag,
 * depth and byte counts cover the whole tree.
 */
#include "core/nbt/TagReader.h"

#include "core/nbt/ModifiedUtf8.h"
#include "core/nbt/Tag.h"
#include "core/nbt/TagCompound.h"

namespace nbt::io {

tag_type tag_reader::read_type_id(bool allowEnd)
{
    std::uint8_t byte = 0;
    if (!read_bytes(&byte, 1))
        throw input_error("Error reading tag type");
    const auto type = static_cast<tag_type>(byte);
    if (!is_valid_type(type, allowEnd)) {
        // Reading the byte worked, so the stream has to be marked as failed by hand for callers
        // that look at its state.
        m_stream.setstate(std::ios::failbit);
        throw input_error("Invalid tag type: " + std::to_string(byte));
    }
    return type;
}

std::unique_ptr<tag> tag_reader::read_child(tag_type type)
{
    // Every tag below the root is made here, so this one count bounds the tree.
    if (++m_tags > tagAllowance + m_bytesRead / inputBytesPerTag) {
        // With 4000 bytes read, 65536 + 1000 = 66536 tags are allowed, and the next one ends here.
        m_stream.setstate(std::ios::failbit);
        throw input_error("Too many tags for the size of the input");
    }
    if (++m_depth > maxDepth)
        throw input_error("Too deeply nested");
    auto child = tag::new_of_type(type);
    child->load_payload(*this);
    --m_depth;
    return child;
}

std::string read_text(tag_reader &reader)
{
    // The cast recovers the unsigned length: the bytes FF FE are read as -2 and become 65534.
    const auto length = static_cast<std::uint16_t>(read_int16(reader));
    std::string text;
    if (!reader.stream().fail()) {
        text.resize(length);
        reader.read_bytes(text.data(), length);
    }
    if (reader.stream().fail())
        throw input_error("Error reading string");
    return decode_modified_utf8(text);
}

std::pair<std::string, std::unique_ptr<tag_compound>> load_root_compound(std::istream &stream)
{
    tag_reader reader(stream);
    if (reader.read_type_id() != tag_type::Compound) {
        stream.setstate(std::ios::failbit);
        throw input_error("Tag is not a compound");
    }
    std::string name = read_text(reader);
    auto root = std::make_unique<tag_compound>();
    root->load_payload(reader);
    return {std::move(name), std::move(root)};
}

} // namespace nbt::io
