#include "core/archive/ExportToZipTask.h"

#include "core/archive/ArchiveWriter.h"
#include "core/files/DiskRoom.h"
#include "core/files/TSaveFile.h"
#include "platform/FileSystemSync.h"

namespace ZLRZip {

ExportToZipTask::ExportToZipTask(QString outputPath, QDir dir, QFileInfoList files, QString destinationPrefix,
                                 bool followSymlinks)
    : ArchiveTask(true), m_outputPath(std::move(outputPath)), m_dir(std::move(dir)), m_files(std::move(files)),
      m_destinationPrefix(std::move(destinationPrefix)), m_followSymlinks(followSymlinks)
{
    setAbortable(true);
}

void ExportToZipTask::addGeneratedFile(const QString &name, const QByteArray &contents)
{
    m_extraFiles.insert(name, contents);
}

void ExportToZipTask::executeTask()
{
    setStatus(QStringLiteral("Adding files..."));
    setProgress(0, m_files.size());
    startWork([job = Export{m_outputPath, m_dir, m_files, m_destinationPrefix, m_followSymlinks, m_excludePaths,
                            m_extraFiles}](const Worker &worker) { return exportFiles(worker, job); });
}

// Runs on a pool thread, with nothing of the task but the worker. The archive is written beside
// its target under a work name and takes the target's place only once whole and on the disk: a
// failed, aborted or killed export leaves an earlier file of that name as it was, and a file
// under the name is always a whole archive.
Expected<void> ExportToZipTask::exportFiles(const Worker &worker, const Export &job)
{
    if (!job.dir.exists())
        return Unexpected(tr("Folder doesn't exist: %1").arg(job.dir.absolutePath()));
    TSaveFile file(job.outputPath);
    if (!file.open(QIODevice::WriteOnly))
        return Unexpected(tr("Failed to open output file: %1").arg(file.errorString()));
    ArchiveWriter output(job.outputPath);
    if (const auto opened = output.open(file.handle()); !opened)
        return Unexpected(tr("Failed to open output file: %1").arg(opened.error()));
    auto written = writeArchive(worker, job, output);
    if (written && !worker.commit())
        return Unexpected(QStringLiteral("Cancelled"));
    if (written) {
        if (const auto closed = output.close(); !closed)
            written = Unexpected(tr("Failed to close output file: %1").arg(closed.error()));
    }
    if (!written)
        return Unexpected(withDiskRoom(written.error(), job, output.systemError(), file.size()));
    if (!file.commit())
        return Unexpected(tr("Failed to close output file: %1").arg(file.errorString()));
    if (QString error; !FileSystemSync::syncFileSystemsOf({job.outputPath}, &error))
        return Unexpected(tr("Cannot make %1 durable: %2").arg(job.outputPath, error));
    return {};
}

// A write that failed for want of room blames the archive and names its disk, not the file that
// was being added when the disk filled.
QString ExportToZipTask::withDiskRoom(const QString &reason, const Export &job, int systemError, qint64 written)
{
    if (!DiskRoom::isNoRoomError(systemError))
        return reason;
    qint64 sources = 0;
    for (const QFileInfo &source : job.files)
        sources += source.size();
    const DiskRoom room = DiskRoom::of(job.outputPath, sources - written);
    return tr("Cannot write the archive %1: %2. %3").arg(job.outputPath, qt_error_string(systemError), room.note);
}

Expected<void> ExportToZipTask::writeArchive(const Worker &worker, const Export &job, ArchiveWriter &output)
{
    for (auto it = job.extraFiles.cbegin(); it != job.extraFiles.cend(); ++it) {
        if (worker.cancelled())
            return Unexpected(QStringLiteral("Cancelled"));
        if (const auto added = output.addFile(it.key(), it.value()); !added)
            return Unexpected(tr("Could not add %1: %2").arg(it.key(), added.error()));
    }
    return addFiles(worker, job, output);
}

Expected<void> ExportToZipTask::addFiles(const Worker &worker, const Export &job, ArchiveWriter &output)
{
    const qint64 total = job.files.size();
    qint64 done = 0;
    for (const QFileInfo &file : job.files) {
        if (worker.cancelled())
            return Unexpected(QStringLiteral("Cancelled"));
        const QString relative = job.dir.relativeFilePath(file.absoluteFilePath());
        worker.setStatus(QStringLiteral("Compressing: ") + relative);
        worker.setProgress(++done, total);

        QString path = file.absoluteFilePath();
        if (job.followSymlinks)
            path = file.isSymLink() ? file.symLinkTarget() : file.canonicalFilePath();
        if (job.excludePaths.contains(relative))
            continue;
        if (const auto added = output.addFile(path, job.destinationPrefix + relative); !added)
            return Unexpected(tr("Could not read and compress %1: %2").arg(relative, added.error()));
    }
    return {};
}

} // namespace ZLRZip
