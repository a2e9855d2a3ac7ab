#pragma once

#include <QString>

#include <string>
#include <string_view>

// The game reads and writes NBT text with Java's modified UTF-8: a character outside the basic
// plane is its two UTF-16 halves of three bytes each, and NUL is C0 80, so no byte of the text
// is zero. Tags hold UTF-8 in memory; these convert at the file's edge.
namespace nbt::io {

// The bytes as modified UTF-8 when they are that, else as they are: files written by programs
// that used plain UTF-8 are read too, and bytes that are neither stay untouched rather than
// becoming replacement characters. A lone UTF-16 half keeps its three-byte form.
std::string decode_modified_utf8(std::string_view bytes);

// UTF-8 text in modified UTF-8. Bytes that are no UTF-8 are kept as they are.
std::string encode_modified_utf8(std::string_view text);

// A tag's text as a QString and back. The game's writer makes a lone UTF-16 half of a cut
// surrogate pair and its reader takes it back as that half: it stays one half here too, where
// Qt's UTF-8 codec would read three replacement characters and write "?". Bytes that are no
// UTF-8 at all read as replacement characters.
QString to_qstring(std::string_view text);
std::string from_qstring(const QString &text);

} // namespace nbt::io
