#pragma once

#include "core/BuildInfo.h"
#include "tests/modplatform/fakes/FakePlatformServer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// Modrinth's API (search, project(s), versions, version files by hash and their updates,
// categories) and its file host, each a FakePlatformServer of its own. Projects and versions
// are canned JSON the test adds; the file host serves added files and logs the headers it got.
class FakeModrinth : public QObject {
    Q_OBJECT

public:
    explicit FakeModrinth(QObject *parent = nullptr);

    FakePlatformServer api;
    FakePlatformServer files;

    bool isListening() const { return api.isListening() && files.isListening(); }
    // Points the Modrinth API base and file host of the services at this fake.
    void install(PlatformServices &platforms) const;
    QString apiBase() const { return api.base(QStringLiteral("/v2")); }

    // A full project object, found by its id and by its slug.
    void addProject(const QJsonObject &project) { m_projects.append(project); }
    // A version object; it belongs to the project named by its "project_id".
    void addVersion(const QJsonObject &version) { m_versions.append(version); }
    // Served by the file host at that path; the address to download it from.
    QString addFile(const QString &path, const QByteArray &bytes);
    // The search hits; empty: one hit per added project.
    QJsonArray searchHits;
    // Whether a search answers only the hits of its page (offset and limit), as the service does;
    // otherwise every search answers all of them.
    bool pagedSearch = false;
    QJsonArray categories;

    static QJsonObject project(const QString &id, const QString &slug, const QString &title,
                               const QString &type = QStringLiteral("mod"));
    // A version with one primary file and its sha1 and sha512.
    static QJsonObject version(const QString &id, const QString &projectId, const QString &number,
                               const QStringList &gameVersions, const QStringList &loaders,
                               const QString &fileUrl,
                               const QString &date = QStringLiteral("2024-01-01T00:00:00Z"));
    // The hashes the version objects made by version() give their file.
    static QString sha1Of(const QString &versionId);
    static QString sha512Of(const QString &versionId);

private:
    QJsonObject findProject(const QString &idOrSlug) const;
    QJsonArray versionsOf(const QString &projectId, const QStringList &loaders,
                          const QStringList &gameVersions) const;
    QJsonObject versionsByHash(const QJsonDocument &body, bool latest) const;
    void addRoutes();

    QList<QJsonObject> m_projects;
    QList<QJsonObject> m_versions;
};
