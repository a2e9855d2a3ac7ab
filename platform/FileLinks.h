#pragma once

#include <QString>

#include <system_error>

// Making hard and symbolic links. The result is the system's error, empty on success; both the
// link operation and the link helper program make their links through here.
namespace FileLinks {

std::error_code makeHardLink(const QString &source, const QString &link);

// A directory link when `directory` is set, else a file link; the source need not exist.
std::error_code makeSymbolicLink(const QString &source, const QString &link, bool directory);

// Whether the error only says that the path does not exist (so its kind is "absent").
bool isAbsentError(const std::error_code &error);

} // namespace FileLinks
