#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct archive;
struct archive_entry;

namespace ZLRZip {

// Read access to an archive file of any format and compression libarchive knows. The reader
// holds no open handle between calls: every walk or seek opens the archive anew.
class ArchiveReader {
    Q_DECLARE_TR_FUNCTIONS(ZLRZip::ArchiveReader)

public:
    // One open read handle, positioned at the entry whose header was read last. During a walk
    // the same File is handed to the callback for every entry.
    class File {
        Q_DECLARE_TR_FUNCTIONS(ZLRZip::ArchiveReader::File)

    public:
        File();
        virtual ~File();
        File(const File &) = delete;
        File &operator=(const File &) = delete;

        // The library objects, for callers that read entry attributes (type, size, time).
        archive *handle() const { return m_archive; }
        archive_entry *entry() const { return m_entry; }

        QString entryName() const;
        Expected<QByteArray> readAll();
        // The same, refusing an entry whose data runs past maxBytes, whatever size it declares.
        Expected<QByteArray> readAll(qsizetype maxBytes);
        Expected<void> skip();
        // Writes the current entry through a libarchive writer (disk or archive). A non-empty
        // target path renames the entry; a root folder refuses links that leave it. Plain
        // stream writes suit archive writers, positioned block writes the disk writer.
        // Data running past the size the entry declares is refused; an entry that declares no
        // size may write at most *undeclaredRoom bytes (when given), which its data takes off.
        Expected<void> extractTo(archive *writer, const QString &targetPath = {},
                                 const std::optional<QDir> &root = std::nullopt, bool plainStream = false,
                                 qint64 *undeclaredRoom = nullptr);

    private:
        friend class ArchiveReader;

        Expected<void> copyData(archive *writer, bool plainStream, qint64 *undeclaredRoom);

        QString m_archivePath;
        archive *m_archive = nullptr;     // owned
        archive_entry *m_entry = nullptr; // owned by m_archive
    };

    // What the entries of an archive declare, over all of them.
    struct Contents {
        // The sum of the sizes the entries declare; an entry may also declare none.
        qint64 declaredBytes = 0;
        qsizetype entries = 0;

        void add(archive_entry *entry);
        // One entry declaring size bytes; a negative size declares none.
        void add(qint64 size);
    };

    using EntryCallback = std::function<Expected<void>(File &)>;
    // Returning true stops the walk.
    using StoppingCallback = std::function<Expected<bool>(File &)>;

    explicit ArchiveReader(QString archivePath);
    virtual ~ArchiveReader() = default;

    const QString &archivePath() const { return m_archivePath; }

    // Appends the names of the archive's entries (of its regular files only, when asked) to
    // the collected names.
    Expected<void> collectFiles(bool onlyFiles = true);
    const QStringList &files() const { return m_fileNames; }
    // Whether the collected names hold the path, or a folder of it, without regard to case.
    bool exists(const QString &path) const;

    // Both walks succeed only when they reach the end of the archive or are stopped: a damaged
    // or truncated archive fails with the library's reason.
    Expected<void> parse(const EntryCallback &callback);
    Expected<void> openFirst(const StoppingCallback &callback);
    // The File positioned at the entry of exactly that name, its data unread.
    Expected<std::unique_ptr<File>> openEntry(const QString &name);
    // What the entries declare, as the last walk that reached the end found it; a walk over the
    // headers finds it when none has yet.
    Expected<Contents> contents();
    // Whether a walk has reached the end, so that contents() needs none.
    bool hasContents() const { return m_contents.has_value(); }

private:
    Expected<std::unique_ptr<File>> open() const;
    QString readFailure(File &file) const;

    QString m_archivePath;
    quint64 m_blockSize;
    QStringList m_fileNames;
    std::optional<Contents> m_contents;
};

} // namespace ZLRZip
