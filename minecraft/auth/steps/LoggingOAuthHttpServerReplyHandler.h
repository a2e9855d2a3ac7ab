#pragma once

#include <QNetworkReply>
#include <QOAuthOobReplyHandler>
#include <QString>

class QTcpServer;
class QTcpSocket;

// The small HTTP server that receives the browser's redirect after the Microsoft sign-in. It
// listens on the loopback address only, so nothing on the network can send it a code, and names
// itself "http://localhost:<port>/…" as the address registered for the application. A failed
// token request is logged without its secrets and reported through tokenRequestFailed, as the
// OAuth library itself stays silent about it.
//
// It reads the redirect itself: the OAuth library's own server keeps whatever a connection
// sends, and any local program can connect. Only the request line is read, up to
// maxRequestLine bytes; a longer one closes the connection unanswered. Once the line is in, the
// answer goes out and the connection is closed without reading the headers.
class LoggingOAuthHttpServerReplyHandler : public QOAuthOobReplyHandler {
    Q_OBJECT

public:
    static constexpr qint64 maxRequestLine = 8 * 1024;

    // Listens on a free port of the loopback address at once.
    explicit LoggingOAuthHttpServerReplyHandler(QObject *parent = nullptr);

    QString callback() const override;
    // The path the redirect is expected at, without its leading "/".
    QString callbackPath() const { return m_path; }
    void setCallbackPath(const QString &path);
    // The page the browser shows once the redirect came in.
    QString callbackText() const { return m_text; }
    void setCallbackText(const QString &text) { m_text = text; }

    quint16 port() const;
    bool isListening() const;
    // Stops listening; connections already made are answered still.
    void close();

    void networkReplyFinished(QNetworkReply *reply) override;

signals:
    void tokenRequestFailed(QNetworkReply::NetworkError error);

private:
    void acceptConnections();
    void readRequestLine(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &requestLine);

    QTcpServer *m_server; // owned (child); its connections are its children
    QString m_path;
    QString m_text;
};
