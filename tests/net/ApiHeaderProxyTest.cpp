#include "net/ApiHeaderProxy.h"

#include "core/BuildInfo.h"
#include "tests/common/TestServices.h"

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
    return QUrl(QStringLiteral("https://example.org/mod.jar"));
}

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
    QTest::newRow("no key without the capability flag") << "curseforge api" << false << token << QString() << none;
    QTest::newRow("curseforge never gets the token") << "curseforge api" << true << token << QString() << key;
    QTest::newRow("modrinth api gets the bare token") << "modrinth api" << true << token << QString() << bearer;
    QTest::newRow("modrinth staging gets the bare token") << "modrinth staging" << false << token << QString() << bearer;
    QTest::newRow("modrinth api without a token") << "modrinth api" << true << QString() << QString() << none;
    QTest::newRow("modrinth file host with a reason")
        << "modrinth files" << true << token << "dependency"
        << QStringList {QStringLiteral(
               R"(modrinth-download-meta: {"dependent_on":"abc","game_version":"1.20.1","reason":"dependency"})")};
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
    const Net::ApiHeaderProxy proxy({QStringLiteral("update"), {}, {}, {}});
    QVERIFY(proxy.headers(QNetworkRequest(serviceUrl(QStringLiteral("modrinth files")))).isEmpty());
}

QTEST_GUILESS_MAIN(ApiHeaderProxyTest)
#include "ApiHeaderProxyTest.moc"
