#pragma once

#include "core/tasks/Task.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"

#include <QByteArray>
#include <QMap>
#include <QNetworkAccessManager>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class HttpMetaCache;
class INISettingsObject;
class SettingsObject;

// What a metadata load needs, set up for one test: a temporary data folder, global settings
// with the ids the loads read, the download cache with its base "meta" in that folder, a
// network access manager and the loopback server as the metadata service ("MetaURLOverride"
// points at its "/v1/").
class MetaTestEnvironment {
public:
    MetaTestEnvironment();
    ~MetaTestEnvironment();

    MetaTestEnvironment(const MetaTestEnvironment &) = delete;
    MetaTestEnvironment &operator=(const MetaTestEnvironment &) = delete;

    // Empty when everything is ready.
    QString error() const { return m_error; }

    TestHttpServer &server() { return *m_server; }
    // The installed services, for a test to add what it needs (a metadata index).
    TestServices &services() { return m_services; }
    SettingsObject &settings();
    HttpMetaCache &cache() { return *m_cache; }
    QString dataFolder() const { return m_dir.path(); }
    QString mirrorFolder() const;
    QString mirrorFile(const QString &fileName) const;

    // The service path of a mirror file name.
    static QString servicePath(const QString &fileName);
    // Serves each document with an ETag of its checksum, and answers a request that carries
    // that ETag with 304 Not Modified.
    void serve(const QMap<QString, QByteArray> &documents);
    void serve(const QString &fileName, const QByteArray &body);
    int hits(const QString &fileName) const;
    QList<TestHttpRequest> requests(const QString &fileName) const;

    bool writeMirror(const QMap<QString, QByteArray> &documents);
    bool writeMirror(const QString &fileName, const QByteArray &body);
    QByteArray readMirror(const QString &fileName) const;
    bool mirrorHas(const QString &fileName) const;
    // Every file below the data folder, relative to it, the cache's own index and the settings
    // file left out.
    QStringList filesInDataFolder() const;

    // Starts the task and waits for its end. The reason is empty on success.
    static bool run(const Task::Ptr &task, QString *reason = nullptr);

private:
    QTemporaryDir m_dir;
    QString m_error;
    std::unique_ptr<INISettingsObject> m_settings;
    std::unique_ptr<HttpMetaCache> m_cache;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<TestHttpServer> m_server;
    TestServices m_services;
};
