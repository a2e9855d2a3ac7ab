#include "core/archive/ExtractZipTask.h"

#include "core/archive/ArchiveOperations.h"

#include <QDebug>
#include <QThreadPool>
#include <QtConcurrent>

namespace ZLRZip {

ExtractZipTask::ExtractZipTask(QString input, QDir outputDir, QString subdirectory)
    : Task(true), m_input(std::move(input)), m_outputDir(std::move(outputDir)),
      m_subdirectory(std::move(subdirectory))
{
}

bool ExtractZipTask::abort()
{
    if (!m_future.isRunning())
        return false;
    m_future.cancel();
    return true;
}

void ExtractZipTask::executeTask()
{
    m_future = QtConcurrent::run(QThreadPool::globalInstance(), [this](QPromise<Expected<void>> &promise) {
        promise.addResult(extractZip(promise));
    });
    connect(&m_watcher, &QFutureWatcher<Expected<void>>::finished, this, &ExtractZipTask::finish);
    m_watcher.setFuture(m_future);
}

void ExtractZipTask::finish()
{
    disconnect(&m_watcher, nullptr, this, nullptr);
    if (m_future.isCanceled()) {
        emitAborted();
        return;
    }
    const auto result = m_future.result();
    if (!result) {
        emitFailed(result.error());
        return;
    }
    emitSucceeded();
}

// Runs on a pool thread. Status, progress and warnings go to the task's own thread as queued
// calls, ahead of the watcher's finished signal, so the task's state is written by one thread.
Expected<void> ExtractZipTask::extractZip(QPromise<Expected<void>> &promise)
{
    const QString target = m_outputDir.absolutePath();
    qDebug() << "Extracting subdir" << m_subdirectory << "from" << m_input.archivePath() << "to" << target;
    const auto collected = m_input.collectFiles(true);
    if (!collected)
        return collected;
    if (m_input.files().isEmpty()) {
        const QString warning = tr("Extracting empty archives seems odd...");
        QMetaObject::invokeMethod(
            this, [this, warning] { addWarning(warning); }, Qt::QueuedConnection);
        return {};
    }

    const qint64 total = m_input.files().size();
    QMetaObject::invokeMethod(
        this,
        [this, total] {
            setStatus(QStringLiteral("Extracting files..."));
            setProgress(0, total);
        },
        Qt::QueuedConnection);

    qint64 done = 0;
    ExtractionHooks hooks;
    hooks.cleanNames = false;
    hooks.nameFailedEntries = true;
    hooks.beforeEntry = [this, &promise, &done, total]() -> Expected<void> {
        if (promise.isCanceled())
            return Unexpected(QStringLiteral("Cancelled"));
        const qint64 current = ++done;
        QMetaObject::invokeMethod(
            this, [this, current, total] { setProgress(current, total); }, Qt::QueuedConnection);
        return {};
    };
    hooks.unpacking = [this](const QString &relativeName) {
        const QString text = QStringLiteral("Unpacking: ") + relativeName;
        QMetaObject::invokeMethod(
            this, [this, text] { setStatus(text); }, Qt::QueuedConnection);
    };
    const auto extracted = extractEntries(m_input, m_subdirectory, target, hooks);
    if (!extracted)
        return Unexpected(extracted.error());
    return {};
}

} // namespace ZLRZip
