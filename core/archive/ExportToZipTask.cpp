#include "core/archive/ExportToZipTask.h"

#include "core/archive/ArchiveWriter.h"
#include "core/files/FileSystem.h"

#include <QDebug>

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

// The worker removed its output already; this covers an abort that came as it returned.
void ExportToZipTask::discardResult()
{
    FS::removePath(m_outputPath);
}

// Runs on a pool thread, with nothing of the task but the worker. Whatever the outcome the
// writer is closed here, and an export that does not succeed takes its output away with it,
// even when the task is gone.
Expected<void> ExportToZipTask::exportFiles(const Worker &worker, const Export &job)
{
    ArchiveWriter output(job.outputPath);
    auto written = writeArchive(worker, job, output);
    if (written && !worker.commit())
        written = Unexpected(QStringLiteral("Cancelled"));
    if (written) {
        if (const auto closed = output.close(); !closed)
            written = Unexpected(tr("Failed to close output file: %1").arg(closed.error()));
    }
    if (!written) {
        if (const auto closed = output.close(); !closed)
            qWarning() << "Discarding failed export:" << closed.error();
        FS::removePath(job.outputPath);
    }
    return written;
}

Expected<void> ExportToZipTask::writeArchive(const Worker &worker, const Export &job, ArchiveWriter &output)
{
    if (!job.dir.exists())
        return Unexpected(tr("Folder doesn't exist: %1").arg(job.dir.absolutePath()));
    if (const auto opened = output.open(); !opened)
        return Unexpected(tr("Failed to open output file: %1").arg(opened.error()));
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
