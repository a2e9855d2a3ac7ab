#pragma once

#include "core/Expected.h"
#include "core/tasks/Task.h"
#include "core/archive/ArchiveWriter.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QPromise>
#include <QString>
#include <QStringList>

namespace ZLRZip {

// Writes files of a folder, under their paths relative to it, and entries made in memory into
// a zip file, on the global thread pool. A failed or aborted export leaves no output file.
class ExportToZipTask : public Task {
    Q_OBJECT

public:
    ExportToZipTask(QString outputPath, QDir dir, QFileInfoList files, QString destinationPrefix = QString(),
                    bool followSymlinks = false);

    // Both are called before the task starts.
    void addGeneratedFile(const QString &name, const QByteArray &contents);
    void setSkippedPaths(const QStringList &paths) { m_excludePaths = paths; }

    bool abort() override;

protected:
    void executeTask() override;

private:
    Expected<void> writeArchive(QPromise<Expected<void>> &promise);
    Expected<void> addFiles(QPromise<Expected<void>> &promise);
    void finish();
    void discardOutput();

    QString m_outputPath;
    ArchiveWriter m_output;
    QDir m_dir;
    QFileInfoList m_files;
    QString m_destinationPrefix;
    bool m_followSymlinks;
    QStringList m_excludePaths;
    QHash<QString, QByteArray> m_extraFiles;
    QFuture<Expected<void>> m_future;
    QFutureWatcher<Expected<void>> m_watcher;
};

} // namespace ZLRZip
