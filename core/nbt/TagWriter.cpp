#include "core/nbt/TagWriter.h"

#include "core/nbt/Tag.h"

#include <stdexcept>

namespace nbt::io {

void write_text(tag_writer &writer, const std::string &text)
{
    if (text.size() > tag_writer::maxTextLength) {
        writer.fail();
        throw std::length_error("String is too long for NBT (" + std::to_string(text.size())
                                + " > " + std::to_string(tag_writer::maxTextLength) + ")");
    }
    write_int16(writer, static_cast<std::int16_t>(text.size()));
    writer.write_bytes(text.data(), text.size());
}

void write_named_tag(std::ostream &stream, const std::string &name, const tag &item)
{
    tag_writer writer(stream);
    writer.write_type_id(item.type_id());
    write_text(writer, name);
    item.store_payload(writer);
}

} // namespace nbt::io
