/*
 * Checks the HTTP requests that SkinRequests builds to reset a skin, change a cape and upload a
 * skin, by sending them to a test server and reading back what arrived. Before each test, init
 * makes a fresh folder, network manager, services and server, and points the services' base
 * address at that server. The test passes its request to run, which waits for the job to end, and
 * then looks at what the server recorded. cleanup takes it all down again.
 */
#include "minecraft/skins/SkinRequests.h"

#include "net/NetJob.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QFile>

class SkinRequestsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
        m_network = std::make_unique<QNetworkAccessManager>();
        m_services = std::make_unique<TestServices>();
        m_services->networkManager = m_network.get();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY2(m_server->isListening(), qPrintable(m_server->errorString()));
        // The last character, the slash, is cut off because the request paths begin with one.
        // Otherwise the server would see a double slash and the paths registered below would not
        // match.
        m_services->login.minecraftServicesBase = m_server->url("/").toString().chopped(1);
        for (const char *path : {"/minecraft/profile/skins/active", "/minecraft/profile/skins",
                                 "/minecraft/profile/capes/active"})
            m_server->on(path, TestHttpReply::ok("{\"id\":\"profile\"}"));
    }

    void cleanup()
    {
        // Users go before what they use: the services hold a raw pointer to the network manager,
        // so they are destroyed first.
        m_server.reset();
        m_services.reset();
        m_network.reset();
        m_dir.reset();
    }

    void resetSendsOnlyTheToken()
    {
        LogCapture log;
        QString error;
        QVERIFY(run(SkinRequests::resetSkin("tok.en"), error));
        const TestHttpRequest sent = m_server->requests().constFirst();
        QCOMPARE(sent.method, QByteArray("DELETE"));
        QCOMPARE(sent.path, QString("/minecraft/profile/skins/active"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok.en"));
        QVERIFY(!sent.hasHeader("Content-Type"));
        QVERIFY(sent.body.isEmpty());
        // The request must have logged something, or finding no token in the log would prove
        // nothing.
        QVERIFY(!log.linesWith("[launcher.task.minecraft.skins]").isEmpty());
        QVERIFY(log.linesWith("tok.en").isEmpty());
    }

    void capeIsWornOrHidden_data()
    {
        QTest::addColumn<QString>("capeId");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        // An empty id means no cape, which is sent as a DELETE without a body.
        QTest::newRow("hidden") << "" << QByteArray("DELETE") << QByteArray();
        QTest::newRow("worn") << "abc" << QByteArray("PUT") << QByteArray("{\"capeId\":\"abc\"}");
        // The quote in the id must arrive escaped, so the body has to be built as JSON and not by
        // joining strings.
        QTest::newRow("id with quotes") << "a\"}x" << QByteArray("PUT") << QByteArray("{\"capeId\":\"a\\\"}x\"}");
    }

    void capeIsWornOrHidden()
    {
        QFETCH(QString, capeId);
        QString error;
        QVERIFY(run(SkinRequests::changeCape("token", capeId), error));
        const TestHttpRequest sent = m_server->requests().constFirst();
        QCOMPARE(sent.path, QString("/minecraft/profile/capes/active"));
        QTEST(sent.method, "method");
        QTEST(sent.body, "body");
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer token"));
        QVERIFY(!sent.hasHeader("Content-Type"));
    }

    void uploadSendsTheImageAsSkinPng()
    {
        // Only the start of a PNG, followed by 300 filler bytes. It must arrive byte for byte, so
        // the upload cannot depend on decoding the image.
        const QByteArray image = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\x07');
        const QString path = m_dir->filePath("my own name.png");
        QVERIFY(TestFiles::write(path, image));
        QString error;
        QVERIFY(run(SkinRequests::makeSkinUploadRequest("token", path, "SLIM"), error));
        const TestHttpRequest sent = m_server->requests().constFirst();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QString("/minecraft/profile/skins"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer token"));
        const QByteArray type = sent.header("Content-Type");
        QVERIFY2(type.startsWith("multipart/form-data; boundary="), type.constData());
        // The boundary differs between requests, so it is read from the header. Quotes around it
        // are dropped and two dashes added, so that boundary="abc" gives --abc, the line that
        // opens each part.
        const QByteArray boundary = "--" + type.mid(type.indexOf("=") + 1).replace("\"", "");
        const QByteArray expected = boundary + "\r\n"
                                    "Content-Type: image/png\r\n"
                                    "Content-Disposition: form-data; name=\"file\"; filename=\"skin.png\"\r\n\r\n"
                                    + image + "\r\n" + boundary + "\r\n"
                                    "Content-Disposition: form-data; name=\"variant\"\r\n\r\n"
                                    "SLIM\r\n" + boundary + "--\r\n";
        QCOMPARE(sent.body, expected);
    }

    void uploadOfAVanishedFileFails()
    {
        const QString path = m_dir->filePath("skin.png");
        QVERIFY(TestFiles::write(path, "png"));
        const Net::Request::Ptr request = SkinRequests::makeSkinUploadRequest("token", path, "CLASSIC");
        QVERIFY(QFile::remove(path)); // after the request was made, before it is sent
        QString error;
        QVERIFY(!run(request, error));
        // Only the beginning is compared, since the reason after it comes from the system.
        QVERIFY2(error.startsWith(QString("Could not open file %1 for reading: ").arg(path)), qPrintable(error));
        QVERIFY(m_server->requests().isEmpty());
    }

private:
    // Runs the request in a job, as the skins dialog does; false and the job's reason when it failed.
    bool run(const Net::Request::Ptr &request, QString &error)
    {
        NetJob::Ptr job = makeShared<NetJob>("skin", m_network.get());
        job->setAskRetry(false);
        job->addRequest(request);
        // The spy must exist before start, or a job that finishes at once would go unnoticed.
        QSignalSpy finished(job.get(), &Task::finished);
        job->start();
        // Waiting after the signal has already come would sit out the 5 seconds for a second one
        // and report failure. On a timeout error is left as it was.
        if (finished.isEmpty() && !finished.wait(5000))
            return false;
        error = job->failReason();
        return job->wasSuccessful();
    }

    // Members are destroyed in reverse order, so this order gives the same teardown as cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
};

QTEST_GUILESS_MAIN(SkinRequestsTest)
#include "SkinRequestsTest.moc"
