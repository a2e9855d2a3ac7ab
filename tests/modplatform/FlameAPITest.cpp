#include "modplatform/flame/FlameAPI.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"

#include <QNetworkAccessManager>
#include <QTest>

class FlameAPITest : public QObject {
    Q_OBJECT

private slots:
    void projectInfo_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("project")
            << TestHttpReply::ok("{\"data\":{\"id\":238222,\"name\":\"Just Enough Items\",\"slug\":\"jei\"}}")
            << true;
        QTest::newRow("not json") << TestHttpReply::ok("<html>") << false;
        QTest::newRow("no data") << TestHttpReply::ok("{\"error\":\"x\"}") << false;
        QTest::newRow("missing project") << TestHttpReply::withStatus(404) << false;
    }

    void projectInfo()
    {
        QFETCH(TestHttpReply, reply);
        QFETCH(bool, succeeds);
        QNetworkAccessManager network;
        TestServices services;
        services.networkManager = &network;
        TestHttpServer server;
        QVERIFY2(server.isListening(), qPrintable(server.errorString()));
        server.on(QStringLiteral("/v1/mods/238222"), reply);

        const FlameAPI api(server.url(QStringLiteral("/v1")).toString());
        const auto request = api.projectInfoTask(QStringLiteral("238222"));
        TaskEndRecorder recorder(request.job.get());
        request.job->start();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(succeeds ? "succeeded" : "failed"));
        if (!succeeds)
            return;
        QCOMPARE(request.pack->projectId.toLongLong(), 238222);
        QCOMPARE(request.pack->provider, ModPlatform::ResourceProvider::FLAME);
        QCOMPARE(request.pack->name, QStringLiteral("Just Enough Items"));
        QCOMPARE(request.pack->slug, QStringLiteral("jei"));
    }

    void fileInfo_data()
    {
        QTest::addColumn<TestHttpReply>("reply");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("file") << TestHttpReply::ok("{\"data\":{\"id\":456}}") << true;
        QTest::newRow("missing file") << TestHttpReply::withStatus(404) << false;
    }

    void fileInfo()
    {
        QFETCH(TestHttpReply, reply);
        QFETCH(bool, succeeds);
        QNetworkAccessManager network;
        TestServices services;
        services.networkManager = &network;
        TestHttpServer server;
        QVERIFY2(server.isListening(), qPrintable(server.errorString()));
        server.on(QStringLiteral("/v1/mods/238222/files/456"), reply);

        const FlameAPI api(server.url(QStringLiteral("/v1")).toString());
        const auto lookup = api.fileInfoTask(QStringLiteral("238222"), QStringLiteral("456"));
        TaskEndRecorder recorder(lookup.job.get());
        lookup.job->start();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(succeeds ? "succeeded" : "failed"));
        QCOMPARE(server.hits(QStringLiteral("/v1/mods/238222/files/456")), 1);
        if (succeeds)
            QCOMPARE(*lookup.response, QByteArray("{\"data\":{\"id\":456}}"));
    }
};

QTEST_GUILESS_MAIN(FlameAPITest)
#include "FlameAPITest.moc"
