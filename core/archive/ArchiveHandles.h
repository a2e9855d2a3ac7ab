#pragma once

#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

// Owning handles for libarchive objects, so every early return releases what was made.
namespace ZLRZip {

struct ReadHandleDeleter {
    void operator()(archive *handle) const { archive_read_free(handle); }
};
struct WriteHandleDeleter {
    void operator()(archive *handle) const { archive_write_free(handle); }
};
struct EntryHandleDeleter {
    void operator()(archive_entry *entry) const { archive_entry_free(entry); }
};

using ReadHandle = std::unique_ptr<archive, ReadHandleDeleter>;
using WriteHandle = std::unique_ptr<archive, WriteHandleDeleter>;
using EntryHandle = std::unique_ptr<archive_entry, EntryHandleDeleter>;

// The library's text for the last error of a handle; the text may hold entry names in the
// locale's encoding.
inline QString errorText(archive *handle)
{
    const char *text = handle ? archive_error_string(handle) : nullptr;
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

// An entry text (name, link target) in its UTF-8 form, else its form in the locale's encoding.
inline QString entryText(const char *utf8, const char *local)
{
    if (utf8 && *utf8)
        return QString::fromUtf8(utf8);
    return local ? QString::fromLocal8Bit(local) : QString();
}

} // namespace ZLRZip
