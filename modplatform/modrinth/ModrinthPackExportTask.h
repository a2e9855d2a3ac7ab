#pragma once

#include "modplatform/PackExportTask.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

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

    QByteArray buildIndex() const;

protected:
    void executeTask() override;
    void hashFiles() override;

private:
    void queryVersions();
    void readVersionsReply(const QByteArray &reply);
    void writePack();

    QString m_name;
    QString m_version;
    QString m_summary;
    bool m_includeOptional;
    // By relative path.
    QMap<QString, QString> m_queued; // SHA-512
    QMap<QString, HashedFile> m_hashed;
};
