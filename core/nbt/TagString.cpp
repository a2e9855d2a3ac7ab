/*
 * Loads and stores a string tag through the shared text routines, which convert between UTF-8 and
 * modified UTF-8.
 */
#include "core/nbt/TagString.h"

#include "core/nbt/TagReader.h"
#include "core/nbt/TagWriter.h"

namespace nbt {

void tag_string::load_payload(io::tag_reader &reader)
{
    // The general text error is replaced by one that names the tag; m_value keeps its old text
    // then.
    try {
        m_value = io::read_text(reader);
    } catch (const io::input_error &) {
        throw io::input_error("Error reading tag_string");
    }
}

void tag_string::store_payload(io::tag_writer &writer) const
{
    io::write_text(writer, m_value);
}

} // namespace nbt
