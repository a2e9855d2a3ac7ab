/*
 * Lists the entries of an archive and unpacks those below a prefix, with progress, cancelling and
 * undo. executeTask hands copies of the settings to startWork, whose worker runs extractZip; that
 * collects the entries and passes the reader on to extractWithProgress, which wires the worker
 * into the hooks of extractEntries. A cancel is looked for before an entry and once more at the
 * commit after the last one.
 */
#include "core/archive/ExtractZipTask.h"

#include "core/archive/ArchiveOperations.h"
#include "core/archive/ArchiveReader.h"

#include <QDebug>

namespace ZLRZip {

ExtractZipTask::ExtractZipTask(QString input, QDir outputDir, QString subdirectory)
    : ArchiveTask(true), m_input(std::move(input)), m_outputDir(std::move(outputDir)),
      m_subdirectory(std::move(subdirectory))
{
}

void ExtractZipTask::executeTask()
{
    // Copies are captured so that the pool thread does not read the task's members. The target is
    // made absolute here, so a later change of the current directory cannot redirect it.
    startWork([archivePath = m_input, target = m_outputDir.absolutePath(),
               prefix = m_subdirectory, check = m_entryCheck](const Worker &worker) {
        return extractZip(worker, archivePath, target, prefix, check);
    });
}

// Runs on a pool thread, with nothing of the task but the worker.
Expected<void> ExtractZipTask::extractZip(const Worker &worker, const QString &archivePath, const QString &target,
                                          const QString &prefix, const EntryCheck &entryCheck)
{
    qDebug() << "Extracting subdir" << prefix << "from" << archivePath << "to" << target;
    ArchiveReader reader(archivePath);
    const auto collected = reader.collectFiles(true);
    if (!collected)
        return collected;
    // An archive without entries ends as a success with a warning, and extractWithProgress with
    // its commit is not reached.
    if (reader.files().isEmpty()) {
        worker.addWarning(tr("Extracting empty archives seems odd..."));
        return {};
    }

    const qint64 total = reader.files().size();
    worker.setStatus(QStringLiteral("Extracting files..."));
    worker.setProgress(0, total);

    return extractWithProgress(worker, reader, prefix, target, total, entryCheck);
}

Expected<void> ExtractZipTask::extractWithProgress(const Worker &worker, ArchiveReader &reader, const QString &prefix,
                                                   const QString &target, qint64 total,
                                                   const EntryCheck &entryCheck)
{
    // The hooks refer to done and worker by reference, so they must not outlive this call.
    qint64 done = 0;
    ExtractionHooks hooks;
    hooks.cleanNames = false;
    hooks.nameFailedEntries = true;
    hooks.beforeEntry = [&worker, &done, total]() -> Expected<void> {
        if (worker.cancelled())
            return Unexpected(QStringLiteral("Cancelled"));
        // Counts the entry as it starts, not as it ends: the first of 3 shows as 1 of 3 while it
        // is still being unpacked.
        worker.setProgress(++done, total);
        return {};
    };
    hooks.acceptEntry = entryCheck;
    hooks.unpacking = [&worker](const QString &relativeName) {
        worker.setStatus(QStringLiteral("Unpacking: ") + relativeName);
    };
    // An abort during the last entry comes too late for beforeEntry; it still undoes the lot.
    hooks.afterLastEntry = [&worker]() -> Expected<void> {
        if (!worker.commit())
            return Unexpected(QStringLiteral("Cancelled"));
        return {};
    };
    const auto extracted = extractEntries(reader, prefix, target, hooks);
    if (!extracted)
        return Unexpected(extracted.error());
    return {};
}

} // namespace ZLRZip
