#include "core/archive/ExportToZipTask.h"

#include "core/files/FileSystem.h"

#include <QDebug>
#include <QThreadPool>
#include <QtConcurrent>

namespace ZLRZip {

ExportToZipTask::ExportToZipTask(QString outputPath, QDir dir, QFileInfoList files, QString destinationPrefix,
                                 bool followSymlinks)
    : Task(true), m_outputPath(outputPath), m_output(std::move(outputPath)), m_dir(std::move(dir)),
      m_files(std::move(files)), m_destinationPrefix(std::move(destinationPrefix)),
      m_followSymlinks(followSymlinks)
{
    setAbortable(true);
}

void ExportToZipTask::addGeneratedFile(const QString &name, const QByteArray &contents)
{
    m_extraFiles.insert(name, contents);
}

bool ExportToZipTask::abort()
{
    if (!m_future.isRunning())
        return false;
    m_future.cancel();
    return true;
}

void ExportToZipTask::executeTask()
{
    setStatus(QStringLiteral("Adding files..."));
    setProgress(0, m_files.size());
    m_future = QtConcurrent::run(QThreadPool::globalInstance(), [this](QPromise<Expected<void>> &promise) {
        promise.addResult(writeArchive(promise));
    });
    connect(&m_watcher, &QFutureWatcher<Expected<void>>::finished, this, &ExportToZipTask::finish);
    m_watcher.setFuture(m_future);
}

void ExportToZipTask::finish()
{
    disconnect(&m_watcher, nullptr, this, nullptr);
    if (m_future.isCanceled()) {
        discardOutput();
        emitAborted();
        return;
    }
    const auto result = m_future.result();
    if (!result) {
        discardOutput();
        emitFailed(result.error());
        return;
    }
    emitSucceeded();
}

// The worker has returned, so the writer is free; it is closed first, so that no open handle
// writes into the removed file.
void ExportToZipTask::discardOutput()
{
    if (const auto closed = m_output.close(); !closed)
        qWarning() << "Discarding failed export:" << closed.error();
    FS::removePath(m_outputPath);
}

// Runs on a pool thread; status and progress reach the task's thread as queued calls.
Expected<void> ExportToZipTask::writeArchive(QPromise<Expected<void>> &promise)
{
    if (!m_dir.exists())
        return Unexpected(tr("Folder doesn't exist"));
    if (const auto opened = m_output.open(); !opened)
        return Unexpected(tr("Failed to open output file: %1").arg(opened.error()));
    for (auto it = m_extraFiles.cbegin(); it != m_extraFiles.cend(); ++it) {
        if (promise.isCanceled())
            return {};
        if (const auto added = m_output.addFile(it.key(), it.value()); !added)
            return Unexpected(tr("Could not add %1: %2").arg(it.key(), added.error()));
    }
    if (const auto added = addFiles(promise); !added || promise.isCanceled())
        return added;
    if (const auto closed = m_output.close(); !closed)
        return Unexpected(tr("Failed to close output file: %1").arg(closed.error()));
    return {};
}

Expected<void> ExportToZipTask::addFiles(QPromise<Expected<void>> &promise)
{
    const qint64 total = m_files.size();
    qint64 done = 0;
    for (const QFileInfo &file : std::as_const(m_files)) {
        if (promise.isCanceled())
            return {};
        const QString relative = m_dir.relativeFilePath(file.absoluteFilePath());
        const qint64 current = ++done;
        QMetaObject::invokeMethod(
            this,
            [this, relative, current, total] {
                setStatus(QStringLiteral("Compressing: ") + relative);
                setProgress(current, total);
            },
            Qt::QueuedConnection);

        QString path = file.absoluteFilePath();
        if (m_followSymlinks)
            path = file.isSymLink() ? file.symLinkTarget() : file.canonicalFilePath();
        if (m_excludePaths.contains(relative))
            continue;
        if (const auto added = m_output.addFile(path, m_destinationPrefix + relative); !added)
            return Unexpected(tr("Could not read and compress %1: %2").arg(relative, added.error()));
    }
    return {};
}

} // namespace ZLRZip
