#pragma once

#include <QString>

#include <system_error>

// Copy-on-write cloning of one file: the destination shares the source's data blocks.
namespace BlockClone {

// Creates the destination (which must not exist yet) as a clone of the source, with the
// source's permissions and times. On any failure no destination is left behind and the
// system's error is returned; file systems without cloning give "operation not supported".
std::error_code cloneFile(const QString &source, const QString &destination);

} // namespace BlockClone
