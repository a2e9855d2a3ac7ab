#pragma once

#include "core/Expected.h"

#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

struct archive_entry;

// Ready-made archive operations over ArchiveReader and ArchiveWriter. They hold no state, so
// callers run them on whatever thread suits them.
namespace ZLRZip {

class ArchiveReader;
class ArchiveWriter;

// What the extraction task changes in the shared extraction walk.
struct ExtractionHooks {
    // Turn characters Windows refuses in file names into "-".
    bool cleanNames = true;
    // A failed entry write names the entry and its target file in the reason.
    bool nameFailedEntries = false;
    // Runs before each entry; a failure ends the walk with that reason.
    std::function<Expected<void>()> beforeEntry;
    // Runs with the name, relative to the prefix, of each entry that will be extracted.
    std::function<void(const QString &relativeName)> unpacking;
    // Runs for each entry that will be extracted, with its name relative to the prefix, before
    // anything is written for it: answers the name to write it under, or a refusal that ends
    // the walk (and undoes the extraction) with that reason.
    std::function<Expected<QString>(archive_entry *entry, const QString &relativeName)> acceptEntry;
    // Runs after the last entry; a failure undoes the extraction with that reason.
    std::function<Expected<void>()> afterLastEntry;
    // The bytes free in the existing folder (the target or the nearest one above it), negative
    // when unknown; QStorageInfo's figure when not set.
    std::function<qint64(const QString &folder)> freeSpace;
};

// Writes the entries below prefix (all, for an empty prefix) into target, in archive order,
// and returns the written paths. Every path stays inside target; on failure every file and
// folder the extraction made is removed again. Only regular files, folders and links are
// written, without write rights for group and others; an archive whose entries declare more
// than the target's disk has free, or more than an archive of its size may inflate to (a
// hundredfold above 64 MiB, 16 GiB at most), is refused before anything is written (an entry
// declaring more than a zip's central directory said of it, when the walk reaches it).
Expected<QStringList> extractEntries(ArchiveReader &reader, const QString &prefix, const QString &target,
                                     const ExtractionHooks &hooks = {});

// Whether the entry is a symbolic or a hard link.
bool isLinkEntry(archive_entry *entry);

Expected<QStringList> extractWholeArchive(const QString &archivePath, const QString &target);
Expected<QStringList> extractSubDir(ArchiveReader *reader, const QString &prefix, const QString &target);
// Writes one entry to exactly targetFile. Link entries are refused.
Expected<void> extractOneFile(const QString &archivePath, const QString &entryName,
                              const QString &targetFile);

// Copies the entries of source that filter accepts and names does not hold yet into writer,
// adding their names to names.
Expected<void> mergeZipFiles(ArchiveWriter &writer, const QFileInfo &source, QSet<QString> &names,
                             const std::function<bool(const QString &)> &filter = {});
// Adds the files under their paths relative to folder.
Expected<void> addFolderFiles(ArchiveWriter &writer, const QString &folder, const QFileInfoList &files);

// Appends the regular files below root (or below subFolder of it) that excluded does not
// match to files, a folder's sub-folders before its own files. Folder links are followed, but
// a link back into a folder being listed is not.
bool collectFileList(const QString &root, const QString &subFolder, QFileInfoList *files,
                     const std::function<bool(const QFileInfo &)> &excluded = {});

struct FileListOptions {
    // Hidden files are collected too (hidden folders are always searched).
    bool includeHidden = false;
    // When set (a canonical path): a link, to a folder or a file, whose target lies outside it
    // is left out, so nothing from elsewhere on the disk is collected.
    QString confineTo;
};
bool collectFileList(const QString &root, const QString &subFolder, QFileInfoList *files,
                     const std::function<bool(const QFileInfo &)> &excluded, const FileListOptions &options);

} // namespace ZLRZip
