#pragma once

#include "core/Expected.h"
#include "modplatform/export/PackExportTask.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QThreadPool>

// Export of an instance as a Modrinth pack: "modrinth.index.json" names every kept file the
// platform serves (from the file's own record on a trusted host, else found by its SHA-512), and
// every other kept file goes into "overrides/".
class ModrinthPackExportTask : public PackExportTask {
    Q_OBJECT

public:
    // A file is looked up on the platform by its hashes only when its path relative to the game
    // folder begins with one of these folders and ends with a dot and one of these suffixes,
    // optionally followed by ".disabled".
    static const QStringList lookupFolders;
    static const QStringList lookupSuffixes;

    struct HashedFile {
        QString sha1;
        QString sha512;
        QString url;
        qint64 size = 0;
        int side = 0; // as the file's record gives it; 0 without one
    };

    ModrinthPackExportTask(QString name, QString version, QString summary, bool includeOptional,
                           MinecraftInstance *instance, QString outputPath, Filter filter);
    // Stops the hashing and waits for the files being read.
    ~ModrinthPackExportTask() override;

    QByteArray buildIndex() const;

protected:
    void executeTask() override;
    void hashFiles() override;

private:
    // A file to hash; url set when the file's own record names it.
    struct HashJob {
        QString relative;
        QString path;
        QString url;
        qint64 size = 0;
        int side = 0;
    };
    struct HashResult {
        HashJob job;
        QString sha1;
        QString sha512;
        QString error; // empty when both digests are there
    };
    static HashResult hashed(const HashJob &job);
    void hashesRead();
    void queryVersions();
    void applyVersionFiles(const Expected<QMap<QString, HashedFile>> &found);
    void writePack();

    QString m_name;
    QString m_version;
    QString m_summary;
    bool m_includeOptional;
    // By relative path.
    QMap<QString, QString> m_queued; // SHA-512
    QMap<QString, HashedFile> m_hashed;
    // The files are hashed on the pool, several at once: an instance holds hundreds of
    // megabytes of mods, which the interface thread must not read.
    QThreadPool m_hashPool;
    QFutureWatcher<HashResult> m_hashing;
};
