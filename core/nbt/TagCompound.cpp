#include "core/nbt/TagCompound.h"

#include "core/nbt/TagReader.h"
#include "core/nbt/TagWriter.h"

namespace nbt {

tag_compound::tag_compound(const tag_compound &other)
{
    for (const auto &[key, element] : other.m_entries)
        m_entries.emplace_hint(m_entries.end(), key, element.duplicate());
}

tag_compound &tag_compound::operator=(const tag_compound &other)
{
    if (&other != this)
        *this = tag_compound(other);
    return *this;
}

void tag_compound::load_payload(io::tag_reader &reader)
{
    m_entries.clear();
    for (;;) {
        const tag_type entryType = reader.read_type_id(true);
        if (entryType == tag_type::End)
            return;
        std::string key;
        try {
            key = io::read_text(reader);
        } catch (const io::input_error &) {
            throw io::input_error("Error reading key of tag_" + std::string(type_name(entryType)));
        }
        value element(reader.read_child(entryType));
        // Files written in key order insert at the end, which the hint makes cheap. A repeated
        // key keeps its first entry.
        m_entries.try_emplace(m_entries.end(), std::move(key), std::move(element));
    }
}

void tag_compound::store_payload(io::tag_writer &writer) const
{
    for (const auto &[key, element] : m_entries) {
        // An entry made by entry() and never filled has nothing to write; writing it would
        // put a kind byte of 255 into the file, which no reader accepts.
        if (!element)
            continue;
        writer.write_type_id(element.type_id());
        io::write_text(writer, key);
        element.get()->store_payload(writer);
    }
    writer.write_type_id(tag_type::End);
}

} // namespace nbt
