#include "net/DownloadFile.h"

#include "platform/FileSystemSync.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

namespace Net {

namespace {

constexpr int nameAttempts = 16;

QString randomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix.append(QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))]));
    return suffix;
}

} // namespace

// The absolute path is taken once: for a relative target each take asks the system for the
// working folder, and a job of many small files opens and registers thousands of them.
DownloadFile::DownloadFile(QString target)
    : m_target(std::move(target)), m_savePathPrefix(QFileInfo(m_target).absoluteFilePath() + QLatin1Char('.'))
{
}

DownloadFile::~DownloadFile()
{
    discard();
}

Expected<void> DownloadFile::prepare(bool ownPlace)
{
    discard();
    m_ownPlace = ownPlace;
    // It could be written, but never renamed into place.
    if (!ownPlace && QFileInfo(m_target).isDir())
        return Unexpected(tr("%1 is a folder").arg(m_target));
    return {};
}

Expected<void> DownloadFile::create()
{
    if (m_file)
        return {};
    QString reason;
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        auto file = std::make_unique<QFile>(savePathPrefix() + randomSuffix() + temporarySuffix());
        // A new file only: an existing one may be another writer's.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The last owner may drop it on another thread; a file has no events anyway.
            file->moveToThread(nullptr);
            m_file = std::move(file);
            return {};
        }
        reason = file->errorString();
        if (!QFileInfo::exists(file->fileName()))
            break; // not a name clash: another name will not help
    }
    return Unexpected(reason);
}

Expected<void> DownloadFile::write(const QByteArray &data)
{
    if (!m_file)
        return Unexpected(tr("the file is not open"));
    // A write the disk takes only in part reports no error; the next one, taking nothing, does
    // (a full disk, a file too large). Without it the reason would read "Unknown error".
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 written = m_file->write(data.constData() + done, data.size() - done);
        if (written <= 0)
            return Unexpected(m_file->errorString());
        done += written;
    }
    return {};
}

Expected<void> DownloadFile::commit()
{
    if (!m_file)
        return Unexpected(tr("the file is not open"));
    // A failure of the last flush (a full disk) must not put a truncated file in place.
    if (!m_file->flush()) {
        const QString reason = m_file->errorString();
        discard();
        return Unexpected(reason);
    }
    m_file->close();
    const QString temporary = m_file->fileName();
    // A file of the caller's own has the mode the temporary file was made with.
    if (!m_ownPlace && QFileInfo::exists(m_target))
        QFile::setPermissions(temporary, QFile::permissions(m_target));

    std::error_code error;
    std::filesystem::rename(QFileInfo(temporary).filesystemFilePath(), QFileInfo(m_target).filesystemFilePath(),
                            error);
    if (error) {
        discard();
        return Unexpected(QString::fromStdString(error.message()));
    }
    m_file.reset();
    return {};
}

Expected<void> DownloadFile::syncAll(const QStringList &paths)
{
    QString error;
    if (!FileSystemSync::syncFileSystemsOf(paths, &error))
        return Unexpected(tr("Could not write the downloaded files to disk: %1").arg(error));
    return {};
}

Expected<void> DownloadFile::syncFiles(const QStringList &files)
{
    QString error;
    if (!FileSystemSync::syncFiles(files, &error))
        return Unexpected(tr("Could not write the downloaded files to disk: %1").arg(error));
    return {};
}

void DownloadFile::discard()
{
    if (!m_file)
        return;
    m_file->close();
    m_file->remove();
    m_file.reset();
}

} // namespace Net
