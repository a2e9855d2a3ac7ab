#pragma once

#include <QRegularExpression>

// Reading of mod archives and their descriptors.
namespace ModUtils {

// Any line ending: CR LF, LF alone or CR alone, tried in that order.
extern const QRegularExpression lineBreakRegex;

} // namespace ModUtils
