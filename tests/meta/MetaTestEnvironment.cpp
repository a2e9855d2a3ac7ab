/*
 * Sets up the services a metadata load uses around a temporary folder and a loopback HTTP server,
 * and runs tasks against them. Tests put documents on the server with serve() or on disk with
 * writeMirror(), start a task through run(), then look at hits(), requests() or the mirror files.
 * File names like "net.minecraft/index.json" address both sides: servicePath() maps them to
 * request paths, mirrorFile() to disk paths.
 */
#include "tests/meta/MetaTestEnvironment.h"

#include "core/settings/INISettingsObject.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/meta/MetaDocuments.h"

#include <QFileInfo>
#include <QTest>
#include <QMap>

MetaTestEnvironment::MetaTestEnvironment()
{
    // An early return leaves the later members null, so a test has to find error() empty before it
    // uses the accessors that dereference them.
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return;
    }
    m_server = std::make_unique<TestHttpServer>();
    if (!m_server->isListening()) {
        m_error = m_server->errorString();
        return;
    }

    m_settings = std::make_unique<INISettingsObject>(m_dir.filePath(QStringLiteral("settings.cfg")));
    m_settings->registerSettingKey(QStringLiteral("MetaURLOverride"), QString());
    m_settings->registerSettingKey(QStringLiteral("MetaRefreshOnLaunch"), true);
    m_settings->registerSettingKey(QStringLiteral("NumberOfConcurrentDownloads"), 6);
    m_settings->registerSettingKey(QStringLiteral("NumberOfManualRetries"), 1);
    m_settings->registerSettingKey(QStringLiteral("RequestTimeout"), 60);
    // The address comes from the running server, which is why the server is set up before the
    // settings.
    m_settings->setValue(QStringLiteral("MetaURLOverride"), m_server->url(QStringLiteral("/v1/")).toString());

    m_cache = std::make_unique<HttpMetaCache>(m_dir.filePath(QStringLiteral("metacache")));
    m_cache->registerBase(QStringLiteral("meta"), m_dir.filePath(QStringLiteral("meta")));
    m_cache->loadFile();
    m_network = std::make_unique<QNetworkAccessManager>();

    // These are plain pointers; the environment keeps ownership, so they are valid only as long as
    // it lives.
    m_services.settings = m_settings.get();
    m_services.cache = m_cache.get();
    m_services.networkManager = m_network.get();
}

// Defined here, where HttpMetaCache and INISettingsObject are complete types, as unique_ptr needs
// to delete them. Members go in reverse order, so the temporary folder outlasts the cache and
// settings kept in it.
MetaTestEnvironment::~MetaTestEnvironment() = default;

SettingsObject &MetaTestEnvironment::settings()
{
    return *m_settings;
}

QString MetaTestEnvironment::mirrorFolder() const
{
    return m_dir.filePath(QStringLiteral("meta"));
}

QString MetaTestEnvironment::mirrorFile(const QString &fileName) const
{
    return mirrorFolder() + QLatin1Char('/') + fileName;
}

QString MetaTestEnvironment::servicePath(const QString &fileName)
{
    // As the request sends it: each name one percent-encoded segment.
    QStringList segments;
    // Splitting first keeps the slashes as separators, which encoding the whole name would turn
    // into "%2F". "a/1 b.json" becomes "/v1/a/1%20b.json".
    for (const QString &name : fileName.split(QLatin1Char('/')))
        segments.append(QString::fromLatin1(QUrl::toPercentEncoding(name)));
    return QStringLiteral("/v1/") + segments.join(QLatin1Char('/'));
}

void MetaTestEnvironment::serve(const QMap<QString, QByteArray> &documents)
{
    for (auto it = documents.cbegin(); it != documents.cend(); ++it)
        serve(it.key(), it.value());
}

void MetaTestEnvironment::serve(const QString &fileName, const QByteArray &body)
{
    const QByteArray etag = '"' + MetaDocuments::sha256(body).toLatin1() + '"';
    // The handler holds copies of the body and the tag because it runs after this call has
    // returned.
    m_server->on(servicePath(fileName), [body, etag](const TestHttpRequest &request) {
        if (request.header("If-None-Match") == etag)
            return TestHttpReply::withStatus(304).header("ETag", etag);
        return TestHttpReply::ok(body).header("ETag", etag);
    });
}

int MetaTestEnvironment::hits(const QString &fileName) const
{
    return m_server->hits(servicePath(fileName));
}

QList<TestHttpRequest> MetaTestEnvironment::requests(const QString &fileName) const
{
    return m_server->requests(servicePath(fileName));
}

bool MetaTestEnvironment::writeMirror(const QMap<QString, QByteArray> &documents)
{
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        // Stops at the first failure; files written before it stay in the mirror.
        if (!writeMirror(it.key(), it.value()))
            return false;
    }
    return true;
}

bool MetaTestEnvironment::writeMirror(const QString &fileName, const QByteArray &body)
{
    return TestFiles::write(mirrorFile(fileName), body);
}

QByteArray MetaTestEnvironment::readMirror(const QString &fileName) const
{
    return TestFiles::read(mirrorFile(fileName));
}

bool MetaTestEnvironment::mirrorHas(const QString &fileName) const
{
    return QFileInfo::exists(mirrorFile(fileName));
}

QStringList MetaTestEnvironment::filesInDataFolder() const
{
    QStringList files = TestFiles::filesBelow(m_dir.path());
    files.removeAll(QStringLiteral("metacache"));
    files.removeAll(QStringLiteral("settings.cfg"));
    return files;
}

bool MetaTestEnvironment::run(const Task::Ptr &task, QString *reason)
{
    // The recorder exists before start(), so an end reached inside start() is seen too.
    TaskEndRecorder recorder(task.get());
    task->start();
    // The wait processes events for up to 10 seconds. On a timeout the task is not aborted here.
    if (!QTest::qWaitFor([&recorder] { return recorder.ended(); }, 10000)) {
        if (reason)
            *reason = QStringLiteral("the task did not end");
        return false;
    }
    if (reason)
        *reason = task->failReason();
    return task->wasSuccessful();
}
