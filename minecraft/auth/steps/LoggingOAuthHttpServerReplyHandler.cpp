#include "minecraft/auth/steps/LoggingOAuthHttpServerReplyHandler.h"

#include "minecraft/auth/CredentialsLog.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

LoggingOAuthHttpServerReplyHandler::LoggingOAuthHttpServerReplyHandler(QObject *parent)
    : QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, 0, parent)
{
}

QString LoggingOAuthHttpServerReplyHandler::callback() const
{
    // The identity platform accepts any port only for "localhost" redirects of a native app.
    QString path = callbackPath();
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return QStringLiteral("http://localhost:%1/%2").arg(port()).arg(path);
}

void LoggingOAuthHttpServerReplyHandler::networkReplyFinished(QNetworkReply *reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError) {
        QOAuthHttpServerReplyHandler::networkReplyFinished(reply);
        return;
    }
    // An error reply names the refusal; it never carries a token, but it is censored all the same.
    const QByteArray body = reply->readAll();
    const QJsonObject refusal = QJsonDocument::fromJson(body).object();
    qWarning().noquote() << "OAuth2 request failed:" << reply->errorString()
                         << refusal.value(QStringLiteral("error")).toString()
                         << refusal.value(QStringLiteral("error_description")).toString();
    CredentialsLog::debugBody("OAuth2 error reply:", body);
    QOAuthHttpServerReplyHandler::networkReplyFinished(reply);
    emit tokenRequestFailed(error);
}
