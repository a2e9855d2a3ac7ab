/*
 * Writes text and whole named tags, in the order the reader expects: kind byte, name, payload.
 */
#include "core/nbt/TagWriter.h"

#include "core/nbt/ModifiedUtf8.h"
#include "core/nbt/Tag.h"

#include <stdexcept>

namespace nbt::io {

void write_text(tag_writer &writer, const std::string &text)
{
    const std::string encoded = encode_modified_utf8(text);
    // The limit counts encoded bytes, which can outnumber the UTF-8 ones: a NUL character takes
    // two.
    if (encoded.size() > tag_writer::maxTextLength) {
        writer.fail();
        throw std::length_error("String is too long for NBT (" + std::to_string(encoded.size())
                                + " > " + std::to_string(tag_writer::maxTextLength) + ")");
    }
    // Lengths over 32767 turn negative but keep their 16 bits: 40000 is passed as -25536.
    write_int16(writer, static_cast<std::int16_t>(encoded.size()));
    writer.write_bytes(encoded.data(), encoded.size());
}

void write_named_tag(std::ostream &stream, const std::string &name, const tag &item)
{
    tag_writer writer(stream);
    writer.write_type_id(item.type_id());
    write_text(writer, name);
    item.store_payload(writer);
}

} // namespace nbt::io
