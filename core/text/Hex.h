#pragma once

#include <QString>
#include <QStringView>

#include <span>
#include <string_view>

// Digests written as hexadecimal digits, as checksums are in documents. Stateless; safe on any
// thread.
namespace Hex {

// Fills bytes from text that is exactly two lower-case hexadecimal digits a byte; false for any
// other text, bytes then being unspecified. Upper case is refused, so that the digits written
// back by lowerText() are always the text that was read.
bool readLower(std::string_view text, std::span<quint8> bytes);
bool readLower(QStringView text, std::span<quint8> bytes);

// The bytes as lower-case hexadecimal digits, two a byte.
QString lowerText(std::span<const quint8> bytes);

} // namespace Hex
