/*
 * Converts NBT text between modified UTF-8 bytes, UTF-8 in a std::string and UTF-16 in a QString.
 * Reading a file's text goes through decode_modified_utf8 and showing it through to_qstring;
 * from_qstring and encode_modified_utf8 lead back. takeUnit reads modified UTF-8, utf8Sequence
 * reads UTF-8 and appendUtf8 writes the bytes of both. A lone UTF-16 half passes through as three
 * bytes, so these helpers have to go on accepting D800 to DFFF. No state is kept between calls.
 */
#include "core/nbt/ModifiedUtf8.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace nbt::io {

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}
bool isHighHalf(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowHalf(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Shortest UTF-8 form; a UTF-16 half gets the three bytes it has in modified UTF-8.
void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // Example: 0x20AC splits into 0x2, 0x02 and 0x2C and is written as E2 82 AC.
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// One unit of modified UTF-8 as Java's reader takes it: one byte below 0x80, two bytes with a
// 110 lead, three with a 1110 lead; anything else is no modified UTF-8.
std::optional<char32_t> takeUnit(std::string_view bytes, std::size_t &at)
{
    const auto byte = [&](std::size_t offset) { return static_cast<unsigned char>(bytes[at + offset]); };
    // The caller must make sure that at lies inside bytes; only the bytes after the lead are
    // checked against the end here.
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        at += 1;
        return lead;
    }
    // Overlong forms are let through on purpose: C0 80 has to give 0, since that is how NUL is
    // stored.
    if ((lead >> 5) == 0x6 && at + 1 < bytes.size() && isContinuation(byte(1))) {
        const char32_t unit = ((lead & 0x1F) << 6) | (byte(1) & 0x3F);
        at += 2;
        return unit;
    }
    if ((lead >> 4) == 0xE && at + 2 < bytes.size() && isContinuation(byte(1)) && isContinuation(byte(2))) {
        const char32_t unit = ((lead & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        at += 3;
        return unit;
    }
    return std::nullopt;
}

// The length of the UTF-8 sequence at the start and its character, or 0 when the bytes there
// are no well-formed UTF-8. A UTF-16 half in three bytes counts, as decoding may leave one.
std::size_t utf8Sequence(std::string_view bytes, std::size_t at, char32_t &code)
{
    const auto byte = [&](std::size_t offset) { return static_cast<unsigned char>(bytes[at + offset]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t smallest = 0;
    // C0 and C1 could only start overlong forms, and leads from F5 up would pass 0x10FFFF, so both
    // ranges end in the 0 below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (std::size_t offset = 1; offset < length; ++offset) {
        if (!isContinuation(byte(offset)))
            return 0;
        code = (code << 6) | (byte(offset) & 0x3F);
    }
    // The lead alone does not rule out every bad value: E0 80 80 gives 0, below 0x800, and F4 90
    // 80 80 gives 0x110000.
    if (code < smallest || code > 0x10FFFF)
        return 0;
    return length;
}

// With nulIsPlain false a NUL counts as not plain, because encoding has to turn it into two bytes
// and so cannot return the text unchanged.
bool isPlainAscii(std::string_view bytes, bool nulIsPlain)
{
    return std::all_of(bytes.begin(), bytes.end(), [nulIsPlain](char c) {
        return static_cast<unsigned char>(c) < 0x80 && (nulIsPlain || c != 0);
    });
}

} // namespace

std::string decode_modified_utf8(std::string_view bytes)
{
    if (isPlainAscii(bytes, true))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    std::optional<char32_t> pendingHigh;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto unit = takeUnit(bytes, at);
        // One unreadable unit discards everything converted so far and returns the whole input, so
        // a result never mixes both readings. The F0 lead of a four-byte UTF-8 character ends
        // here.
        if (!unit)
            return std::string(bytes);
        if (pendingHigh) {
            const char32_t high = *std::exchange(pendingHigh, std::nullopt);
            if (isLowHalf(*unit)) {
                // Example: halves D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
                // which is written as one four-byte character.
                appendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (*unit - 0xDC00));
                continue;
            }
            // The held half had no partner, so it is written alone; the current unit is still
            // handled below and may itself be a high half that starts a new pair.
            appendUtf8(out, high);
        }
        if (isHighHalf(*unit))
            pendingHigh = unit;
        else
            appendUtf8(out, *unit);
    }
    // A high half at the very end has no next unit to flush it, so without this it would be lost.
    if (pendingHigh)
        appendUtf8(out, *pendingHigh);
    return out;
}

std::string encode_modified_utf8(std::string_view text)
{
    if (isPlainAscii(text, false))
        return std::string(text);
    std::string out;
    // A four-byte character grows to six bytes, hence half as much again; a text with many NULs
    // may need more, and the string then grows by itself.
    out.reserve(text.size() + text.size() / 2);
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            if (lead == 0)
                out += "\xC0\x80";
            else
                out += char(lead);
            ++at;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = utf8Sequence(text, at, code);
        if (length == 0) {
            // Only this one byte is copied, and the search for a sequence resumes at the next, so
            // valid characters after a bad byte are still converted.
            out += char(lead);
            ++at;
            continue;
        }
        if (code >= 0x10000) {
            // The reverse of the joining in decode_modified_utf8: 0x1F600 less 0x10000 is 0xF600,
            // which gives D83D and DE00, three bytes each.
            appendUtf8(out, 0xD800 + ((code - 0x10000) >> 10));
            appendUtf8(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

QString to_qstring(std::string_view text)
{
    if (isPlainAscii(text, true))
        return QString::fromLatin1(text.data(), qsizetype(text.size()));
    QString out;
    out.reserve(qsizetype(text.size()));
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            out += QChar(lead);
            ++at;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = utf8Sequence(text, at, code);
        if (length == 0) {
            // One replacement character stands for each bad byte, so converting such text back
            // with from_qstring does not restore its bytes.
            out += QChar::ReplacementCharacter;
            ++at;
            continue;
        }
        if (code >= 0x10000) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(char16_t(code));
        }
        at += length;
    }
    return out;
}

std::string from_qstring(const QString &text)
{
    std::string out;
    out.reserve(std::size_t(text.size()));
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text.at(at).unicode();
        // Only a high half directly followed by a low one is joined; a lone half falls through to
        // appendUtf8 and gets its three bytes.
        if (QChar::isHighSurrogate(unit) && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, text.at(at + 1).unicode()));
            ++at;
            continue;
        }
        appendUtf8(out, unit);
    }
    return out;
}

} // namespace nbt::io
