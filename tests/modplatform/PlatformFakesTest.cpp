#include "tests/modplatform/fakes/PlatformFakes.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray retryAfter;
};

// Blocks in a nested event loop until the reply finishes. After five seconds without an end it
// returns an Answer with status 0, which matches none of the statuses the tests expect.
Answer fetch(QNetworkAccessManager &network, const QUrl &url, const QByteArray &key = {})
{
    QNetworkRequest request(url);
    // An empty key leaves the header out altogether, so a missing key and a wrong one are
    // different requests.
    if (!key.isEmpty())
        request.setRawHeader("x-api-key", key);
    QNetworkReply *reply = network.get(request);
    // The reply finishes from the event loop, so a spy made right after get() still sees the
    // signal.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(5000))
        return {};
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                  reply->rawHeader("Retry-After")};
    reply->deleteLater();
    return answer;
}

} // namespace

class PlatformFakesTest : public QObject {
    Q_OBJECT

private slots:
    // Every service answers its canned routes over TLS from the base the services are given.
    void servesEveryPlatformFromItsBase_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("path");
        QTest::newRow("modrinth categories") << "modrinth"
                                             << "/tag/category";
        QTest::newRow("curseforge categories") << "curseforge"
                                               << "/categories";
        QTest::newRow("atlauncher manifest") << "atlauncher"
                                             << "packs/TestPack/versions/1.0/Configs.json";
        QTest::newRow("ftb version") << "ftb"
                                     << "/modpack/1/10";
        QTest::newRow("legacy ftb list") << "legacyftb"
                                         << "static/modpacks.xml";
        QTest::newRow("technic pack") << "technic"
                                      << "modpack/test-pack";
        QTest::newRow("solder build") << "solder"
                                      << "/modpack/test-pack/1.0";
    }
    void servesEveryPlatformFromItsBase()
    {
        QFETCH(QString, service);
        QFETCH(QString, path);
        PlatformFakes fakes;
        QVERIFY(fakes.isListening());
        TestServices services;
        fakes.install(services);
        const PlatformServices &bases = services.platforms;
        // Read the bases only after install(), which fills them in.
        const QHash<QString, QString> base{
            {"modrinth", bases.modrinthApiBase},        {"curseforge", bases.curseforgeApiBase},
            {"atlauncher", bases.atlDownloadBase},      {"ftb", bases.ftbApiBase},
            {"legacyftb", bases.legacyFtbDownloadBase}, {"technic", bases.technicApiBase},
            {"solder", fakes.solder.solderBase()},
        };
        // A service name that is not in the table gives an empty base and fails here, before any
        // request is made.
        QVERIFY(base.value(service).startsWith(QLatin1String("https://127.0.0.1:")));
        QNetworkAccessManager network;
        // Base and path are joined as they stand: a path without a leading slash, such as
        // "modpack/test-pack", needs a base that ends in one.
        const Answer answer = fetch(network, QUrl(base.value(service) + path), fakes.curseForge.apiKey);
        QCOMPARE(answer.status, 200);
        QVERIFY(!answer.body.isEmpty());
    }

    void failsAsAsked_data()
    {
        using Failure = FakePlatformServer::Failure;
        QTest::addColumn<FakePlatformServer::Failure>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("json");
        QTest::newRow("not found") << Failure::NotFound << 404 << true;
        QTest::newRow("conflict") << Failure::Conflict << 409 << true;
        QTest::newRow("rate limited") << Failure::RateLimited << 429 << false;
        QTest::newRow("server error") << Failure::ServerError << 500 << false;
        QTest::newRow("not json") << Failure::NotJson << 200 << false;
        QTest::newRow("wrong shape") << Failure::WrongShape << 200 << true;
    }
    void failsAsAsked()
    {
        QFETCH(FakePlatformServer::Failure, failure);
        QFETCH(int, status);
        QFETCH(bool, json);
        FakeTechnic technic;
        technic.retryAfterSeconds = 7;
        // Only the first request is to fail: the same URL fetched again below must give 200.
        technic.failOnce(failure, QStringLiteral("/modpack"));
        QNetworkAccessManager network;
        const Answer failed = fetch(network, technic.url(QStringLiteral("/modpack/test-pack")));
        QCOMPARE(failed.status, status);
        // fromJson() returns a null document for text that does not parse, so this tells NotJson
        // from WrongShape, which both come with status 200.
        QCOMPARE(!QJsonDocument::fromJson(failed.body).isNull(), json);
        QCOMPARE(failed.retryAfter, status == 429 ? QByteArray("7") : QByteArray());
        if (failure == FakePlatformServer::Failure::WrongShape)
            QVERIFY(QJsonDocument::fromJson(failed.body).isArray());
        QCOMPARE(fetch(network, technic.url(QStringLiteral("/modpack/test-pack"))).status, 200);
        // The failed request is recorded as well as the one that succeeded, hence two equal lines.
        QCOMPARE(technic.requestLines(), QStringList(2, QStringLiteral("GET /modpack/test-pack")));
    }

    void curseForgeWantsItsKey()
    {
        FakeCurseForge curseForge;
        curseForge.addMod(FakeCurseForge::mod(1, QStringLiteral("one"), QStringLiteral("One")));
        QNetworkAccessManager network;
        const QUrl mod = curseForge.api.url(QStringLiteral("/v1/mods/1"));
        // Mod 1 exists, so these 403s come from the key alone; with the right key, the unknown mod
        // 2 gives 404 instead.
        QCOMPARE(fetch(network, mod).status, 403);
        QCOMPARE(fetch(network, mod, "wrong").status, 403);
        QCOMPARE(fetch(network, mod, curseForge.apiKey).status, 200);
        QCOMPARE(fetch(network, curseForge.api.url(QStringLiteral("/v1/mods/2")), curseForge.apiKey).status,
                 404);
    }

    void hangsUntilReleased()
    {
        FakeSolder solder;
        solder.fail(FakePlatformServer::Failure::Hang);
        QNetworkAccessManager network;
        QNetworkReply *reply =
            network.get(QNetworkRequest(solder.url(QStringLiteral("/api/modpack/test-pack"))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // Running out the 300 ms is the pass here: the reply must stay open until it is released.
        QVERIFY(!finished.wait(300));
        solder.releaseHeld();
        QVERIFY(finished.wait(5000));
        // The Hang failure is still set, yet the released reply carries the ordinary answer.
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
    }
};

QTEST_GUILESS_MAIN(PlatformFakesTest)
#include "PlatformFakesTest.moc"
