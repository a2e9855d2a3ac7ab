#pragma once

#include "core/Expected.h"
#include "core/tasks/Task.h"
#include "core/archive/ArchiveReader.h"

#include <QDir>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QString>

namespace ZLRZip {

// Extracts the part of an archive below a prefix (all of it for an empty prefix) into a folder,
// on the global thread pool. What was extracted is removed again when the task fails or is
// aborted.
class ExtractZipTask : public Task {
    Q_OBJECT

public:
    ExtractZipTask(QString input, QDir outputDir, QString subdirectory = QString());

    bool abort() override;

protected:
    void executeTask() override;

private:
    Expected<void> extractZip(QPromise<Expected<void>> &promise);
    void finish();

    ArchiveReader m_input;
    QDir m_outputDir;
    QString m_subdirectory;
    QFuture<Expected<void>> m_future;
    QFutureWatcher<Expected<void>> m_watcher;
};

} // namespace ZLRZip
