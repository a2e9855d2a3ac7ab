#pragma once

#include "core/archive/ArchiveTask.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>

namespace ZLRZip {

class ArchiveWriter;

// Writes files of a folder, under their paths relative to it, and entries made in memory into
// a zip file, on the global thread pool. The file appears, or replaces one of its name, only
// once whole and durable: a failed, aborted or killed export leaves what was there.
class ExportToZipTask : public ArchiveTask {
    Q_OBJECT

public:
    ExportToZipTask(QString outputPath, QDir dir, QFileInfoList files, QString destinationPrefix = QString(),
                    bool followSymlinks = false);

    // Both are called before the task starts.
    void addGeneratedFile(const QString &name, const QByteArray &contents);
    void setSkippedPaths(const QStringList &paths) { m_excludePaths = paths; }

protected:
    void executeTask() override;

private:
    // What the worker gets: a copy of the task's settings, taken at the start.
    struct Export {
        QString outputPath;
        QDir dir;
        QFileInfoList files;
        QString destinationPrefix;
        bool followSymlinks;
        QStringList excludePaths;
        QHash<QString, QByteArray> extraFiles;
    };

    static Expected<void> exportFiles(const Worker &worker, const Export &job);
    static Expected<void> writeArchive(const Worker &worker, const Export &job, ArchiveWriter &output);
    static Expected<void> addFiles(const Worker &worker, const Export &job, ArchiveWriter &output);
    static QString withDiskRoom(const QString &reason, const Export &job, int systemError, qint64 written);

    QString m_outputPath;
    QDir m_dir;
    QFileInfoList m_files;
    QString m_destinationPrefix;
    bool m_followSymlinks;
    QStringList m_excludePaths;
    QHash<QString, QByteArray> m_extraFiles;
};

} // namespace ZLRZip
