#pragma once

#include "core/Expected.h"
#include "modplatform/export/PackExportTask.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

class QJsonObject;
class QJsonValue;
namespace ModPlatform {
struct IndexedPack;
}

// Export of an instance as a CurseForge pack: "manifest.json" names every kept file CurseForge
// knows (from the mod's own record, else found by its fingerprint), "modlist.html" lists the
// mods among them, and every other kept file goes into "overrides/".
class FlamePackExportTask : public PackExportTask {
    Q_OBJECT

public:
    // A mod file is fingerprinted when its name ends with a dot and one of these suffixes,
    // optionally followed by ".disabled".
    static const QStringList lookupSuffixes;

    // One item of the pack's HTML mod list, line feed included.
    static const QString modListItemTemplate;

    // A file waiting for its fingerprint match.
    struct PendingFile {
        QString name;
        QString path;
        bool enabled = true;
        bool isModFile = true;
    };

    // A file that goes into the manifest.
    struct MatchedFile {
        qint32 projectId = 0;
        qint32 fileId = 0;
        bool enabled = true;
        bool isModFile = true;
        QString name;
        QString slug; // empty: the project still has to be looked up
        QString authors;
    };

    // What a fingerprint reply matched, in the reply's order, by the file's path.
    struct FingerprintMatches {
        QList<std::pair<QString, MatchedFile>> matched;
        QString lastName; // of the last pending file the reply named
        int entries = 0;
        bool ended = false; // a match without its ids was met: the rest is not read
    };

    FlamePackExportTask(QString name, QString version, QString author, bool includeOptional,
                        MinecraftInstance *instance, QString outputPath, Filter filter, qint32 recommendedRam);

    QByteArray buildManifest() const;
    QByteArray buildModList() const;

protected:
    void executeTask() override;
    void hashFiles() override;

private:
    void matchFingerprints();
    void applyFingerprintMatches(const Expected<FingerprintMatches> &matches);
    void queryProjects();
    void readProjectReply(const ModPlatform::IndexedPack &project);
    void applyProjects(const Expected<QList<ModPlatform::IndexedPack>> &projects);
    void applyProject(const ModPlatform::IndexedPack &project);
    void writePack();

    QString m_name;
    QString m_version;
    QString m_author;
    bool m_includeOptional;
    qint32 m_recommendedRam;
    // By the decimal fingerprint.
    QMap<QString, PendingFile> m_pending;
    // By absolute path.
    QMap<QString, MatchedFile> m_matched;
};
