#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>

struct archive;

namespace ZLRZip {

// A zip file being written: entries are added from files on disk or from bytes in memory.
class ArchiveWriter {
    Q_DECLARE_TR_FUNCTIONS(ZLRZip::ArchiveWriter)

public:
    explicit ArchiveWriter(QString fileName);
    virtual ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter &) = delete;
    ArchiveWriter &operator=(const ArchiveWriter &) = delete;

    Expected<void> open();
    // Writes into a file the caller opened and closes; the file name only names it in messages.
    Expected<void> open(int descriptor);
    // Releases the library object whatever happens; closing a closed writer does nothing.
    Expected<void> close();

    Expected<void> addFile(const QString &path, const QString &name);
    Expected<void> addFile(const QString &name, const QByteArray &contents);

    const QString &fileName() const { return m_filename; }
    // The system's error code of the last failure (ENOSPC for a full disk), also of a failed
    // close; 0 for none.
    int systemError() const;
    // The library's write object while open, for copying entries from a reader.
    archive *handle() const { return m_archive; }

private:
    Expected<void> prepare();
    Expected<void> checkOpen() const;
    Expected<void> writeFileData(QFile &file);

    archive *m_archive = nullptr; // owned
    QString m_filename;
    QString m_format;
    int m_closeError = 0;
};

} // namespace ZLRZip
