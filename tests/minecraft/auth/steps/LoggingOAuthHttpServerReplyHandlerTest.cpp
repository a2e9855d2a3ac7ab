#include "minecraft/auth/steps/LoggingOAuthHttpServerReplyHandler.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

using Handler = LoggingOAuthHttpServerReplyHandler;

// A local program talking to the redirect port: it sends the head, then the filler over and over
// for as long as the handler takes it, up to `total` bytes in all.
std::unique_ptr<QTcpSocket> connectAndSend(quint16 port, const QByteArray &head, char filler = 0,
                                           qint64 total = 0)
{
    auto socket = std::make_unique<QTcpSocket>();
    QTcpSocket *client = socket.get();
    const QByteArray chunk(64 * 1024, filler);
    auto sent = std::make_shared<qint64>(head.size());
    const auto topUp = [client, chunk, sent, total] {
        while (client->state() == QAbstractSocket::ConnectedState && client->bytesToWrite() < 1024 * 1024
               && *sent < total) {
            const QByteArray part = chunk.left(qMin<qint64>(chunk.size(), total - *sent));
            client->write(part);
            *sent += part.size();
        }
    };
    QObject::connect(client, &QTcpSocket::bytesWritten, client, topUp);
    QObject::connect(client, &QTcpSocket::connected, client, [client, head, topUp] {
        client->write(head);
        topUp();
    });
    client->connectToHost(QHostAddress::LocalHost, port);
    return socket;
}

} // namespace

class LoggingOAuthHttpServerReplyHandlerTest : public QObject {
    Q_OBJECT

private slots:
    void answersRequestsOnTheCallbackPath_data();
    void answersRequestsOnTheCallbackPath();
    void closesOversizedRequestsAndKeepsWorking_data();
    void closesOversizedRequestsAndKeepsWorking();

private:
    // Sends a whole request and returns all the handler answered before it closed the connection.
    static QByteArray exchange(quint16 port, const QByteArray &request);
};

QByteArray LoggingOAuthHttpServerReplyHandlerTest::exchange(quint16 port, const QByteArray &request)
{
    auto socket = connectAndSend(port, request);
    QByteArray answer;
    QObject::connect(socket.get(), &QTcpSocket::readyRead, socket.get(),
                     [&answer, client = socket.get()] { answer += client->readAll(); });
    if (!QTest::qWaitFor([&socket] { return socket->state() == QAbstractSocket::UnconnectedState; }, 5000))
        qWarning("The handler did not close the connection");
    return answer + socket->readAll();
}

void LoggingOAuthHttpServerReplyHandlerTest::answersRequestsOnTheCallbackPath_data()
{
    QTest::addColumn<QString>("callbackPath");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QVariantMap>("callback"); // empty: none, and no page

    const QByteArray head = " HTTP/1.1\r\nHost: localhost\r\nCookie: a=b\r\n\r\n";
    const QByteArray longCode(7000, 'c');
    QTest::newRow("code and state") << "/" << "GET /?code=abc&state=xyz" + head
                                    << QVariantMap{{"code", "abc"}, {"state", "xyz"}};
    QTest::newRow("error of the sign-in")
        << "/" << "GET /?error=access_denied&error_description=The%20user%20declined&state=s" + head
        << QVariantMap{{"error", "access_denied"}, {"error_description", "The user declined"}, {"state", "s"}};
    // The sign-in step decodes the code itself, as it came from the OAuth library's own server.
    QTest::newRow("encoded delimiter stays encoded") << "/" << "GET /?code=a%2Fb%2Bc" + head
                                                     << QVariantMap{{"code", "a%2Fb%2Bc"}};
    QTest::newRow("long code") << "/" << "GET /?code=" + longCode + head
                               << QVariantMap{{"code", QString::fromLatin1(longCode)}};
    QTest::newRow("callback path of its own") << "/signed-in" << "GET /signed-in?code=abc" + head
                                              << QVariantMap{{"code", "abc"}};
    QTest::newRow("another path") << "/signed-in" << "GET /favicon.ico" + head << QVariantMap();
    QTest::newRow("no request line") << "/" << QByteArray("HELLO\r\n\r\n") << QVariantMap();
    QTest::newRow("target without a slash") << "/" << "GET http://elsewhere/?code=abc" + head << QVariantMap();
}

void LoggingOAuthHttpServerReplyHandlerTest::answersRequestsOnTheCallbackPath()
{
    QFETCH(QString, callbackPath);
    QFETCH(QByteArray, request);
    QFETCH(QVariantMap, callback);

    Handler handler;
    QVERIFY(handler.isListening());
    handler.setCallbackPath(callbackPath);
    handler.setCallbackText(QStringLiteral("Signed in."));
    QCOMPARE(handler.callback(), QStringLiteral("http://localhost:%1%2").arg(handler.port()).arg(callbackPath));
    QSignalSpy received(&handler, &QAbstractOAuthReplyHandler::callbackReceived);

    const QByteArray answer = exchange(handler.port(), request);
    if (callback.isEmpty()) {
        QCOMPARE(received.count(), 0);
        QCOMPARE(answer, QByteArray());
        return;
    }
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toMap(), callback);
    QVERIFY2(answer.startsWith("HTTP/1.0 200 OK"), answer.constData());
    QVERIFY2(answer.endsWith("<body>Signed in.</body></html>"), answer.constData());
}

// Any local program can connect to the redirect port. A request that does not end within the
// limit must not be kept: the connection is closed and freed, and the real redirect that comes
// later is still answered.
void LoggingOAuthHttpServerReplyHandlerTest::closesOversizedRequestsAndKeepsWorking_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<char>("filler");
    QTest::addColumn<qint64>("total"); // bytes sent in all, at most
    QTest::addColumn<int>("callbacks");

    const qint64 endless = 256LL * 1024 * 1024;
    QTest::newRow("endless request target") << QByteArray("GET /") << 'a' << endless << 0;
    QTest::newRow("endless query") << QByteArray("GET /?code=") << 'c' << endless << 0;
    QTest::newRow("request line just too long")
        << QByteArray("GET /?code=") << 'c' << qint64(Handler::maxRequestLine) << 0;
    // The request line is all the handler needs: it answers and closes without reading on.
    QTest::newRow("endless headers") << QByteArray("GET /?code=c&state=s HTTP/1.1\r\nX-Pad: ") << 'p' << endless
                                     << 1;
}

void LoggingOAuthHttpServerReplyHandlerTest::closesOversizedRequestsAndKeepsWorking()
{
    QFETCH(QByteArray, head);
    QFETCH(char, filler);
    QFETCH(qint64, total);
    QFETCH(int, callbacks);

    Handler handler;
    handler.setCallbackPath(QStringLiteral("/"));
    QSignalSpy received(&handler, &QAbstractOAuthReplyHandler::callbackReceived);

    auto hostile = connectAndSend(handler.port(), head, filler, total);
    QTRY_COMPARE_WITH_TIMEOUT(hostile->state(), QAbstractSocket::UnconnectedState, 10000);
    QTRY_VERIFY(handler.findChildren<QTcpSocket *>().isEmpty()); // nothing of it is kept
    QCOMPARE(received.count(), callbacks);

    const QByteArray answer = exchange(handler.port(), "GET /?code=good&state=s HTTP/1.1\r\nHost: localhost\r\n\r\n");
    QVERIFY2(answer.startsWith("HTTP/1.0 200 OK"), answer.constData());
    QCOMPARE(received.count(), callbacks + 1);
    QCOMPARE(received.last().at(0).toMap().value(QStringLiteral("code")).toString(), QStringLiteral("good"));
}

QTEST_GUILESS_MAIN(LoggingOAuthHttpServerReplyHandlerTest)
#include "LoggingOAuthHttpServerReplyHandlerTest.moc"
