#pragma once

#include "java/download/StagedTask.h"
#include "net/cache/MetaEntry.h"

#include <QString>
#include <QUrl>

namespace Java {

// Installs a Java runtime offered as one archive: downloads it into the download cache (base
// "java"), checks it against the entry's checksum and extracts it into the final folder, which
// it replaces only once the whole runtime is there (RuntimeExtractTask).
class ArchiveDownloadTask : public StagedTask {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<ArchiveDownloadTask>;

    ArchiveDownloadTask(QUrl url, QString finalFolder, QString checksumType, QString checksumHash);
    ~ArchiveDownloadTask() override;

public slots:
    // Aborts the running stage, whose end then ends this task.
    bool abort() override;

protected:
    void executeTask() override;

private slots:
    void extractJava(const QString &archivePath);

private:

    QUrl m_url;
    QString m_finalFolder;
    QString m_checksumType;
    QString m_checksumHash;
    MetaEntry::Ptr m_entry;
};

} // namespace Java
