#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;

namespace Net {

// A downloaded file on its way to its target: written beside it under a unique temporary name
// and renamed over it by commit(), atomically, so the target has its old content or the whole
// new one. Unlike the save file of settings and accounts, the commit does not sync: a download
// job makes all its files durable with one sync of the file system before it reports success.
// A file that is never committed is removed. Prepared on one thread, it may then be created,
// written, committed and destroyed on another, one thread at a time. Errors are the system's
// reason only; the caller says what it was doing.
class DownloadFile {
    Q_DECLARE_TR_FUNCTIONS(Net::DownloadFile)

public:
    explicit DownloadFile(QString target);
    ~DownloadFile();

    DownloadFile(const DownloadFile &) = delete;
    DownloadFile &operator=(const DownloadFile &) = delete;

    // Drops any earlier temporary file and looks at the target, which a folder cannot be.
    // ownPlace: nothing but files of the caller's own can stand at the target (its folder was
    // made by the caller just now), so the target is not looked at, here or by commit().
    Expected<void> prepare(bool ownPlace = false);
    // Makes the temporary file unless it is made already: on the thread that writes it, so the
    // one that prepared it never waits for the disk.
    Expected<void> create();
    Expected<void> write(const QByteArray &data);
    // Writes out what is buffered and renames the file over its target; the target keeps its
    // permissions. On failure the temporary file is gone and the target untouched.
    Expected<void> commit();
    // Removes the temporary file; the target stays as it was.
    void discard();

    // Makes committed files durable: one sync of each file system that holds one of the paths
    // (files or folders). Blocks; for a worker.
    static Expected<void> syncAll(const QStringList &paths);
    // Makes these files and their names durable, and nothing else. Blocks; for a worker.
    static Expected<void> syncFiles(const QStringList &files);

    const QString &target() const { return m_target; }
    // The target's absolute path followed by "."; the temporary file's name begins with it.
    const QString &savePathPrefix() const { return m_savePathPrefix; }
    // How the temporary file's name ends.
    static QString temporarySuffix() { return QStringLiteral(".part"); }

private:
    QString m_target;
    QString m_savePathPrefix;
    std::unique_ptr<QFile> m_file;
    bool m_ownPlace = false;
};

} // namespace Net
