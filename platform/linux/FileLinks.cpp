/*
 * Creates links through the std::filesystem overloads that fill an error_code, so a failed link
 * comes back as a value instead of an exception.
 */
#include "platform/FileLinks.h"

#include <QFile>

#include <cerrno>
#include <filesystem>

namespace FileLinks {

namespace {

// Encodes the name as Qt does for its own file calls, so both reach the same file.
std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

std::error_code makeHardLink(const QString &source, const QString &link)
{
    std::error_code error;
    std::filesystem::create_hard_link(nativePath(source), nativePath(link), error);
    return error;
}

std::error_code makeSymbolicLink(const QString &source, const QString &link, bool directory)
{
    // Linux links carry no kind; the distinction matters only where the system keeps one.
    std::error_code error;
    if (directory)
        std::filesystem::create_directory_symlink(nativePath(source), nativePath(link), error);
    else
        std::filesystem::create_symlink(nativePath(source), nativePath(link), error);
    return error;
}

// "Not a directory" counts too: looking up a/b/c when a/b is a plain file gives that error, and c
// cannot exist there.
bool isAbsentError(const std::error_code &error)
{
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

} // namespace FileLinks
