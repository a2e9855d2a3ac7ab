#pragma once

#include "core/archive/ArchiveOperations.h"
#include "core/archive/ArchiveTask.h"

#include <QDir>
#include <QString>

namespace ZLRZip {

class ArchiveReader;

// Extracts the part of an archive below a prefix (all of it for an empty prefix) into a folder,
// on the global thread pool. What was extracted is removed again when the task fails or is
// aborted.
class ExtractZipTask : public ArchiveTask {
    Q_OBJECT

public:
    ExtractZipTask(QString input, QDir outputDir, QString subdirectory = QString());

    using EntryCheck = decltype(ExtractionHooks::acceptEntry);
    // Set before the start: runs for each entry that will be extracted, as
    // ExtractionHooks::acceptEntry does; a refusal fails the task and undoes the extraction.
    void setEntryCheck(EntryCheck check) { m_entryCheck = std::move(check); }

    // For the work of an archive task: extracts the entries below prefix into target as
    // extractEntries does, reporting each entry of total as progress and stopping at the next
    // entry once cancelled. It commits after the last entry; a cancel before that undoes it.
    static Expected<void> extractWithProgress(const Worker &worker, ArchiveReader &reader, const QString &prefix,
                                              const QString &target, qint64 total,
                                              const EntryCheck &entryCheck = {});

protected:
    void executeTask() override;

private:
    static Expected<void> extractZip(const Worker &worker, const QString &archivePath, const QString &target,
                                     const QString &prefix, const EntryCheck &entryCheck);

    QString m_input;
    QDir m_outputDir;
    QString m_subdirectory;
    EntryCheck m_entryCheck;
};

} // namespace ZLRZip
