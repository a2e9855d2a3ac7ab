#pragma once

#include "core/Expected.h"
#include "java/download/StagedTask.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

namespace Java {

// Installs a Java runtime offered as a manifest: downloads the manifest (checked against the
// entry's checksum), then every file it lists (each checked against its SHA-1) into a staging
// folder beside the final folder, makes the folders, executables and links it describes, and
// renames the staging folder into place once the runtime is complete.
//
// The manifest is outside input that decides where files go: every path must lie inside the
// runtime, links are made only after the files and must point inside the runtime, and only
// files the manifest marks executable become executable.
class ManifestDownloadTask : public StagedTask {
    Q_OBJECT

public:
    using Ptr = shared_qobject_ptr<ManifestDownloadTask>;

    ManifestDownloadTask(QUrl url, QString finalFolder, QString checksumType, QString checksumHash);
    // Stops the downloads and removes the staging folder.
    ~ManifestDownloadTask() override;

public slots:
    // Aborts the running stage and ends the task aborted, whatever the stage answered.
    bool abort() override;

protected:
    void executeTask() override;

protected slots:
    void emitFailed(const QString &reason = QString()) override;
    void emitAborted() override;

private slots:
    // With the manifest's "files" record, read on a worker.
    void downloadJava(const QJsonObject &files);

private:
    struct FileDownload {
        QString path;
        QUrl url;
        QByteArray sha1;
        bool executable = false;
    };
    struct Link {
        QString entry; // as the manifest names it
        QString path;
        QString target;
    };

    // Reads the manifest's records into folders made now and files and links for later.
    Expected<void> planEntries(const QJsonObject &files);
    Expected<void> planLink(const QString &entry, const QString &path, const QString &target);
    // The reason a manifest is refused at one of its entries.
    QString refusal(const QString &entry, const QString &why) const;
    void downloadFiles();
    void finishRuntime();
    void discardStaging();

    QUrl m_url;
    QString m_finalFolder;
    QString m_checksumType;
    QString m_checksumHash;
    QString m_staging;
    QList<FileDownload> m_files;
    QList<Link> m_links;
};

} // namespace Java
