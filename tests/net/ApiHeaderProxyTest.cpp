/*
 * Checks which headers the proxy adds for a given address: the CurseForge key, the Modrinth token
 * or the Modrinth download metadata. The first tests call headers() directly on addresses built
 * mostly from the build configuration, with keys and flags supplied by a TestServices object that
 * the proxy is never handed. The last one sends a real request through a redirect, rerouted to
 * loopback servers so that no service is contacted, and looks at the key both as prepared and as
 * received.
 */
#include "net/ApiHeaderProxy.h"

#include "core/BuildInfo.h"
#include "net/sinks/ByteArraySink.h"
#include "net/Request.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTest>

namespace {

// An address on one of the services the header proxy knows, or on an unknown host.
QUrl serviceUrl(const QString &service)
{
    const BuildInfo &build = BuildInfo::current();
    if (service == QLatin1String("curseforge api"))
        return QUrl(build.curseforgeApiBase + QStringLiteral("/mods/1"));
    if (service == QLatin1String("curseforge files"))
        return QUrl(QStringLiteral("https://%1/files/1/2/mod.jar").arg(build.curseforgeDownloadHost));
    if (service == QLatin1String("modrinth api"))
        return QUrl(build.modrinthProdBase + QStringLiteral("/project/x"));
    if (service == QLatin1String("modrinth staging"))
        return QUrl(build.modrinthStagingBase + QStringLiteral("/project/x"));
    if (service == QLatin1String("modrinth files"))
        return QUrl(QStringLiteral("https://%1/data/x/mod.jar").arg(build.modrinthCdnHost));
    // A misspelt label also ends up here, so a row expecting no headers would still pass with it.
    return QUrl(QStringLiteral("https://example.org/mod.jar"));
}

// A request with the API headers that remembers every transfer as it was prepared, and sends
// those meant for the services' hosts to the loopback server instead.
class RoutedRequest : public Net::Request {
public:
    // The landing server is kept by reference and must outlive the request.
    RoutedRequest(const QUrl &url, const TestHttpServer &landing)
        : Net::Request(url, Net::Request::ApiHeaders, QString()), m_landing(landing)
    {
        setSink(std::make_unique<Net::ByteArraySink>());
    }

    QList<QNetworkRequest> prepared;

protected:
    QNetworkReply *getReply(QNetworkRequest &request) override
    {
        prepared.append(request);
        if (request.url().host() != QLatin1String("127.0.0.1"))
            request.setUrl(m_landing.url(QStringLiteral("/landed")));
        return Net::Request::getReply(request);
    }

private:
    const TestHttpServer &m_landing;
};

// Turns headers into plain "name: value" lines; comparing whole lists then also catches an extra
// header or a different order.
QStringList headerLines(const QList<Net::HeaderPair> &pairs)
{
    QStringList lines;
    for (const Net::HeaderPair &pair : pairs)
        lines.append(QString::fromUtf8(pair.headerName + ": " + pair.headerValue));
    return lines;
}

} // namespace

class ApiHeaderProxyTest : public QObject {
    Q_OBJECT

private slots:
    void apiHeaders_data();
    void apiHeaders();
    void apiHeadersNeedServices();
    void headersOnlyOverHttpsToTheServicePort_data();
    void headersOnlyOverHttpsToTheServicePort();
    void redirectCarriesNoKeyAwayFromTheService_data();
    void redirectCarriesNoKeyAwayFromTheService();
};

void ApiHeaderProxyTest::apiHeaders_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("flameFlag");
    QTest::addColumn<QString>("token"); // null: none stored
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("expected");

    const QString token = QStringLiteral("mrp_secret");
    const QStringList key {QStringLiteral("x-api-key: flame-key")};
    const QStringList bearer {QStringLiteral("Authorization: mrp_secret")};
    const QStringList none;

    QTest::newRow("curseforge api gets the key") << "curseforge api" << true << QString() << QString() << key;
    QTest::newRow("curseforge file host gets the key") << "curseforge files" << true << QString() << QString() << key;
    // The key is set in every row; here only the missing flag holds it back, and the stored token
    // must not be sent instead.
    QTest::newRow("no key without the capability flag") << "curseforge api" << false << token << QString() << none;
    QTest::newRow("curseforge never gets the token") << "curseforge api" << true << token << QString() << key;
    QTest::newRow("modrinth api gets the bare token") << "modrinth api" << true << token << QString() << bearer;
    // The flag is off here, which shows that the Modrinth token does not depend on it.
    QTest::newRow("modrinth staging gets the bare token") << "modrinth staging" << false << token << QString() << bearer;
    QTest::newRow("modrinth api without a token") << "modrinth api" << true << QString() << QString() << none;
    // The file host gets the metadata but not the stored token. The JSON is compared as text, so
    // key order and spacing count, and the empty third field of the metadata in apiHeaders() must
    // leave no entry.
    QTest::newRow("modrinth file host with a reason")
        << "modrinth files" << true << token << "dependency"
        << QStringList {QStringLiteral(
               R"(modrinth-download-meta: {"dependent_on":"abc","game_version":"1.20.1","reason":"dependency"})")};
    // Game version and dependent project are still set in the metadata, but without a reason
    // nothing is sent.
    QTest::newRow("modrinth file host without a reason") << "modrinth files" << true << token << QString() << none;
    QTest::newRow("other hosts get nothing") << "elsewhere" << true << token << "update" << none;
}

void ApiHeaderProxyTest::apiHeaders()
{
    QFETCH(QString, service);
    QFETCH(bool, flameFlag);
    QFETCH(QString, token);
    QFETCH(QString, reason);
    QFETCH(QStringList, expected);

    // The proxy finds this object by itself, so it has to exist while headers() runs.
    TestServices services;
    services.capabilityFlags = flameFlag ? AppServices::SupportsFlame : 0;
    services.flameKey = QStringLiteral("flame-key");
    services.modrinthToken = token;

    const Net::DownloadMeta meta {reason, QStringLiteral("1.20.1"), QString(), QStringLiteral("abc")};
    const Net::ApiHeaderProxy proxy(meta);
    QCOMPARE(headerLines(proxy.headers(QNetworkRequest(serviceUrl(service)))), expected);
}

void ApiHeaderProxyTest::apiHeadersNeedServices()
{
    // No TestServices exists here. With services, this address and a reason would yield a metadata
    // header, so the empty result comes from their absence.
    const Net::ApiHeaderProxy proxy({QStringLiteral("update"), {}, {}, {}});
    QVERIFY(proxy.headers(QNetworkRequest(serviceUrl(QStringLiteral("modrinth files")))).isEmpty());
}

// Every service's address as configured, then as it could be reached another way: the key and
// the token must go only where the configured address points, over https.
void ApiHeaderProxyTest::headersOnlyOverHttpsToTheServicePort_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("sent");

    struct Variant {
        const char *name;
        QString scheme;
        int port; // -1: the scheme's own
        bool sent;
    };
    const Variant variants[] = {
        {"as configured", QStringLiteral("https"), -1, true},
        {"with https's port written out", QStringLiteral("https"), 443, true},
        {"over plain http", QStringLiteral("http"), -1, false},
        {"over plain http on port 443", QStringLiteral("http"), 443, false},
        {"on another port", QStringLiteral("https"), 8443, false},
    };
    const char *services[] = {"curseforge api", "curseforge files", "modrinth api", "modrinth staging",
                              "modrinth files"};
    for (const char *service : services) {
        for (const Variant &variant : variants) {
            QUrl url = serviceUrl(QLatin1String(service));
            url.setScheme(variant.scheme);
            // Port -1 removes the port from the URL, so the scheme's default applies: 443 for
            // https, 80 for http.
            url.setPort(variant.port);
            QTest::addRow("%s %s", service, variant.name) << url << variant.sent;
        }
    }
    // Here the service's host is only the beginning of the real host name, which a comparison by
    // prefix would accept.
    QTest::newRow("a host under the service's name")
        << QUrl(QStringLiteral("https://%1.example.org/mods/1").arg(QUrl(BuildInfo::current().curseforgeApiBase).host()))
        << false;
    // What stands before the '@' is user information; the host of this URL is example.org.
    QTest::newRow("the service's name as user name")
        << QUrl(QStringLiteral("https://%1@example.org/mods/1").arg(QUrl(BuildInfo::current().curseforgeApiBase).host()))
        << false;
}

void ApiHeaderProxyTest::headersOnlyOverHttpsToTheServicePort()
{
    QFETCH(QUrl, url);
    QFETCH(bool, sent);

    // Flag, key and token are all set, and the proxy below gets a reason, so each of the five
    // services has something to send. An empty result can then only come from the address.
    TestServices services;
    services.capabilityFlags = AppServices::SupportsFlame;
    services.flameKey = QStringLiteral("flame-key");
    services.modrinthToken = QStringLiteral("mrp_secret");

    const Net::ApiHeaderProxy proxy({QStringLiteral("dependency"), {}, {}, {}});
    const QStringList lines = headerLines(proxy.headers(QNetworkRequest(url)));
    QCOMPARE(!lines.isEmpty(), sent);
}

// A request that starts on a server of ours and is redirected to a service's host, in the clear
// or to another port: the key goes along only to the service's own address.
void ApiHeaderProxyTest::redirectCarriesNoKeyAwayFromTheService_data()
{
    // In every row the start server speaks the same scheme as the target, so no row steps down
    // from https to http.
    QTest::addColumn<bool>("fromTls");
    QTest::addColumn<QUrl>("target");
    QTest::addColumn<bool>("sent");
    const QUrl service = serviceUrl(QStringLiteral("curseforge api"));
    QUrl plain = service;
    plain.setScheme(QStringLiteral("http"));
    QUrl otherPort = service;
    otherPort.setPort(8443);
    QTest::newRow("to the service") << true << service << true;
    QTest::newRow("to the service's host over plain http") << false << plain << false;
    QTest::newRow("to the service's host on another port") << true << otherPort << false;
}

void ApiHeaderProxyTest::redirectCarriesNoKeyAwayFromTheService()
{
    QFETCH(bool, fromTls);
    QFETCH(QUrl, target);
    QFETCH(bool, sent);

    QNetworkAccessManager network;
    TestServices services;
    services.networkManager = &network;
    services.capabilityFlags = AppServices::SupportsFlame;
    services.flameKey = QStringLiteral("flame-key");
    // The plain server answers /landed in every row, and /start as well in the plain http row.
    TestHttpServer plainServer;
    TestHttpServer tlsServer(TestHttpServer::Scheme::Https);
    TestHttpServer::trustCertificate();
    TestHttpServer &start = fromTls ? tlsServer : plainServer;
    start.on(QStringLiteral("/start"), TestHttpReply::redirect(target.toEncoded()));
    plainServer.on(QStringLiteral("/landed"), TestHttpReply::ok("landed"));

    auto request = makeShared<RoutedRequest>(start.url(QStringLiteral("/start")), plainServer);
    TaskEndRecorder recorder(request.get());
    request->start();
    QTRY_VERIFY(recorder.ended());
    QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
    QCOMPARE(request->prepared.size(), 2);
    QCOMPARE(request->prepared.last().url(), target);
    QCOMPARE(request->prepared.last().hasRawHeader("x-api-key"), sent);
    // last() needs a non-empty list, hence this check before it. The key is then looked for in
    // what the server received, in case that differs from what was prepared.
    QVERIFY(!plainServer.requests(QStringLiteral("/landed")).isEmpty());
    QCOMPARE(plainServer.requests(QStringLiteral("/landed")).last().hasHeader("x-api-key"), sent);
}

QTEST_GUILESS_MAIN(ApiHeaderProxyTest)
#include "ApiHeaderProxyTest.moc"
