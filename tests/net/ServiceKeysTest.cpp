/*
 * Runs one API request against a local HTTPS server that answers with a chosen error status, and
 * checks the wording of the failure. Each data row picks the status, whether a key is set and
 * whether the server counts as CurseForge; the test body applies these to the services before it
 * builds and starts the request.
 */
#include "net/ServiceKeys.h"

#include "net/Request.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"

#include <QNetworkAccessManager>
#include <QTest>

class ServiceKeysTest : public QObject {
    Q_OBJECT

private slots:
    // A refusal from CurseForge is about its key more often than not: the failure says what the
    // user can do about it, and a refusal from anywhere else says nothing of keys.
    void refusalNamesTheKey_data()
    {
        QTest::addColumn<bool>("keySet");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("curseForge");
        QTest::addColumn<QString>("named"); // empty: no word about a key
        QTest::newRow("no key, forbidden") << false << 403 << true << "No CurseForge API key is set";
        QTest::newRow("no key, unauthorized") << false << 401 << true << "No CurseForge API key is set";
        QTest::newRow("key refused") << true << 403 << true << "CurseForge refused the API key";
        QTest::newRow("missing file") << true << 404 << true << "";
        // Differs from the first row only in the host, so a 403 alone must not bring up the key.
        QTest::newRow("another host refuses") << false << 403 << false << "";
    }

    void refusalNamesTheKey()
    {
        QFETCH(bool, keySet);
        QFETCH(int, status);
        QFETCH(bool, curseForge);
        QFETCH(QString, named);

        // Declared before the services, which keep a plain pointer to it, so that it is destroyed
        // after them.
        QNetworkAccessManager network;
        TestServices services;
        services.networkManager = &network;
        TestHttpServer server(TestHttpServer::Scheme::Https);
        TestHttpServer::trustCertificate();
        // The request goes to the same server either way; only this base makes its address a
        // CurseForge one.
        if (curseForge)
            services.platforms.curseforgeApiBase = server.url(QStringLiteral("/v1")).toString();
        if (keySet) {
            services.capabilityFlags = AppServices::SupportsFlame;
            services.flameKey = QStringLiteral("flame-key");
        }
        server.on(QStringLiteral("/v1/mods/1"), TestHttpReply::withStatus(status));

        auto [request, body] =
            Net::Request::makeByteArrayDownload(server.url(QStringLiteral("/v1/mods/1")), Net::Request::ApiHeaders);
        // Attached before the start, so that no end can be missed.
        TaskEndRecorder recorder(request.get());
        request->start();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("failed")));
        const QString reason = request->failReason();
        // With nothing named, a reason that quoted "flame-key" would fail here too.
        QVERIFY2(named.isEmpty() ? !reason.contains("key") : reason.contains(named), qPrintable(reason));
        QVERIFY2(named.isEmpty() || reason.contains("Settings, Services"), qPrintable(reason));
    }
};

QTEST_GUILESS_MAIN(ServiceKeysTest)
#include "ServiceKeysTest.moc"
