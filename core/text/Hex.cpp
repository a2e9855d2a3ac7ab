#include "core/text/Hex.h"

#include <array>

namespace {

char16_t hexTextUnit(QChar c)
{
    return c.unicode();
}

char16_t hexTextUnit(char c)
{
    return static_cast<unsigned char>(c);
}

// The value of each lower-case hexadecimal digit, -1 for any other byte. A table, as a test of
// ranges mispredicts on every other digit of a checksum, and a list holds thousands of them.
constexpr auto lowerHexDigits = [] {
    std::array<qint8, 256> values{};
    values.fill(-1);
    for (int digit = 0; digit < 10; ++digit)
        values[size_t('0' + digit)] = qint8(digit);
    for (int digit = 0; digit < 6; ++digit)
        values[size_t('a' + digit)] = qint8(10 + digit);
    return values;
}();

int lowerHexDigit(char16_t c)
{
    return c < 256 ? lowerHexDigits[c] : -1;
}

template <typename Text>
bool readLowerHexDigits(Text text, std::span<quint8> bytes)
{
    if (std::size_t(text.size()) != bytes.size() * 2)
        return false;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const int high = lowerHexDigit(hexTextUnit(text[2 * at]));
        const int low = lowerHexDigit(hexTextUnit(text[2 * at + 1]));
        if ((high | low) < 0)
            return false;
        bytes[at] = quint8(high << 4 | low);
    }
    return true;
}

} // namespace

namespace Hex {

bool readLower(std::string_view text, std::span<quint8> bytes)
{
    return readLowerHexDigits(text, bytes);
}

bool readLower(QStringView text, std::span<quint8> bytes)
{
    return readLowerHexDigits(text, bytes);
}

QString lowerText(std::span<const quint8> bytes)
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    QString text(qsizetype(bytes.size() * 2), Qt::Uninitialized);
    QChar *out = text.data();
    for (const quint8 byte : bytes) {
        *out++ = QChar(digits[byte >> 4]);
        *out++ = QChar(digits[byte & 0xf]);
    }
    return text;
}

} // namespace Hex
