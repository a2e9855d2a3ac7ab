#include "minecraft/auth/steps/LoggingOAuthHttpServerReplyHandler.h"

#include "minecraft/auth/CredentialsLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>

namespace {

// "METHOD /target HTTP/x.y": the target when the line has that shape, else empty.
QByteArray requestTarget(const QByteArray &line)
{
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() != 3 || parts[0].isEmpty() || !parts[2].startsWith("HTTP/"))
        return {};
    for (const char c : parts[0]) {
        if (c < 'A' || c > 'Z')
            return {};
    }
    return parts[1].startsWith('/') ? parts[1] : QByteArray();
}

} // namespace

LoggingOAuthHttpServerReplyHandler::LoggingOAuthHttpServerReplyHandler(QObject *parent)
    : QOAuthOobReplyHandler(parent), m_server(new QTcpServer(this)),
      m_text(tr("Callback received. Feel free to close this page."))
{
    connect(m_server, &QTcpServer::newConnection, this, &LoggingOAuthHttpServerReplyHandler::acceptConnections);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qWarning().noquote() << "Cannot listen for the sign-in redirect:" << m_server->errorString();
}

QString LoggingOAuthHttpServerReplyHandler::callback() const
{
    // The identity platform accepts any port only for "localhost" redirects of a native app.
    return QStringLiteral("http://localhost:%1/%2").arg(port()).arg(m_path);
}

void LoggingOAuthHttpServerReplyHandler::setCallbackPath(const QString &path)
{
    m_path = path;
    while (m_path.startsWith(QLatin1Char('/')))
        m_path.remove(0, 1);
}

quint16 LoggingOAuthHttpServerReplyHandler::port() const
{
    return m_server->serverPort();
}

bool LoggingOAuthHttpServerReplyHandler::isListening() const
{
    return m_server->isListening();
}

void LoggingOAuthHttpServerReplyHandler::close()
{
    m_server->close();
}

void LoggingOAuthHttpServerReplyHandler::acceptConnections()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // The socket reads no more than a request line may hold: what a connection sends beyond
        // it waits in the system's buffers until the connection is closed.
        socket->setReadBufferSize(maxRequestLine);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequestLine(socket); });
        if (socket->bytesAvailable() > 0)
            readRequestLine(socket);
    }
}

void LoggingOAuthHttpServerReplyHandler::readRequestLine(QTcpSocket *socket)
{
    if (socket->canReadLine()) {
        // Answered once; whatever follows is not read.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        answer(socket, socket->readLine());
        return;
    }
    if (socket->bytesAvailable() < maxRequestLine)
        return;
    qWarning() << "Closing a sign-in redirect connection whose request line passed" << maxRequestLine << "bytes";
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

// As the OAuth library's own server answers: the query of a request on the callback path is the
// callback's data, and the browser gets the callback text; any other request is closed.
void LoggingOAuthHttpServerReplyHandler::answer(QTcpSocket *socket, const QByteArray &requestLine)
{
    const QByteArray target = requestTarget(requestLine);
    const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(port()) + QString::fromUtf8(target));
    if (target.isEmpty() || !url.isValid()) {
        qWarning() << "Ignoring a sign-in redirect connection that sent no valid request line";
        socket->disconnectFromHost();
        return;
    }
    if (!url.path().startsWith(QLatin1Char('/') + m_path)) {
        // The query may carry a code: only the path is shown.
        qWarning().noquote() << "Ignoring a request for" << url.path() << "at the sign-in redirect address";
        socket->disconnectFromHost();
        return;
    }

    QVariantMap received;
    const QList<QPair<QString, QString>> items = QUrlQuery(url.query()).queryItems();
    for (const auto &[key, value] : items)
        received.insert(key, value);
    emit callbackReceived(received);

    const QByteArray html = "<html><head><title>" + QCoreApplication::applicationName().toUtf8()
                            + "</title></head><body>" + m_text.toUtf8() + "</body></html>";
    socket->write("HTTP/1.0 200 OK \r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Length: "
                  + QByteArray::number(html.size()) + "\r\n\r\n" + html);
    socket->disconnectFromHost();
}

void LoggingOAuthHttpServerReplyHandler::networkReplyFinished(QNetworkReply *reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError) {
        QOAuthOobReplyHandler::networkReplyFinished(reply);
        return;
    }
    // An error reply names the refusal; it never carries a token, but it is censored all the same.
    const QByteArray body = reply->readAll();
    const QJsonObject refusal = QJsonDocument::fromJson(body).object();
    qWarning().noquote() << "OAuth2 request failed:" << reply->errorString()
                         << refusal.value(QStringLiteral("error")).toString()
                         << refusal.value(QStringLiteral("error_description")).toString();
    CredentialsLog::debugBody("OAuth2 error reply:", body);
    QOAuthOobReplyHandler::networkReplyFinished(reply);
    emit tokenRequestFailed(error);
}
