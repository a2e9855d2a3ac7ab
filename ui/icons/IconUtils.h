#pragma once

#include <QStringList>

// Helpers for instance icon files.
namespace Icons {

// Suffixes of accepted icon files, without the dot; compared case-sensitively.
extern const QStringList imageSuffixes;

} // namespace Icons
