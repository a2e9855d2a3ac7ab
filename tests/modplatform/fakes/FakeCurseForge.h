#pragma once

#include "core/BuildInfo.h"
#include "tests/modplatform/fakes/FakePlatformServer.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

// CurseForge's API (search, mods, files, file, changelog, description, fingerprints,
// categories) and its file host. The API answers 403 to every request without the right
// "x-api-key" header. Mods and files are canned JSON the test adds.
class FakeCurseForge : public QObject {
    Q_OBJECT

public:
    explicit FakeCurseForge(const QByteArray &apiKey = "test-curseforge-key", QObject *parent = nullptr);

    FakePlatformServer api;
    FakePlatformServer files;
    const QByteArray apiKey;

    bool isListening() const { return api.isListening() && files.isListening(); }
    // Points the CurseForge API base and file host of the services at this fake.
    void install(PlatformServices &platforms) const;
    QString apiBase() const { return api.base(QStringLiteral("/v1")); }

    void addMod(const QJsonObject &mod) { m_mods.append(mod); }
    // A file object; it belongs to the mod named by its "modId".
    void addFile(const QJsonObject &file) { m_files.append(file); }
    QString addDownload(const QString &path, const QByteArray &bytes);
    QHash<qint64, QString> changelogs;   // file id → HTML
    QHash<qint64, QString> descriptions; // mod id → HTML
    QJsonArray categories;

    static QJsonObject mod(qint64 id, const QString &slug, const QString &name, int classId = 6);
    // A file with its sha1 (algo 1) and md5 (algo 2) hashes and a fingerprint; an empty address
    // is a file the author lets no other program download.
    static QJsonObject file(qint64 id, qint64 modId, const QString &fileName, const QString &downloadUrl,
                            quint32 fingerprint,
                            const QStringList &gameVersions = {QStringLiteral("1.20.1")});

private:
    QJsonObject findMod(qint64 id) const;
    QJsonObject findFile(qint64 id) const;
    void addRoutes();

    QList<QJsonObject> m_mods;
    QList<QJsonObject> m_files;
};
