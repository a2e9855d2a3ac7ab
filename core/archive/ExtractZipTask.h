#pragma once

#include "core/archive/ArchiveTask.h"

#include <QDir>
#include <QString>

namespace ZLRZip {

// Extracts the part of an archive below a prefix (all of it for an empty prefix) into a folder,
// on the global thread pool. What was extracted is removed again when the task fails or is
// aborted.
class ExtractZipTask : public ArchiveTask {
    Q_OBJECT

public:
    ExtractZipTask(QString input, QDir outputDir, QString subdirectory = QString());

protected:
    void executeTask() override;

private:
    static Expected<void> extractZip(const Worker &worker, const QString &archivePath, const QString &target,
                                     const QString &prefix);

    QString m_input;
    QDir m_outputDir;
    QString m_subdirectory;
};

} // namespace ZLRZip
