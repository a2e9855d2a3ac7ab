#pragma once

#include <QNetworkReply>
#include <QOAuthHttpServerReplyHandler>
#include <QString>

// The small HTTP server that receives the browser's redirect after the Microsoft sign-in. It
// listens on the loopback address only, so nothing on the network can send it a code, and names
// itself "http://localhost:<port>/…" as the address registered for the application. A failed
// token request is logged without its secrets and reported through tokenRequestFailed, as the
// OAuth library itself stays silent about it.
class LoggingOAuthHttpServerReplyHandler : public QOAuthHttpServerReplyHandler {
    Q_OBJECT

public:
    explicit LoggingOAuthHttpServerReplyHandler(QObject *parent = nullptr);

    QString callback() const override;
    void networkReplyFinished(QNetworkReply *reply) override;

signals:
    void tokenRequestFailed(QNetworkReply::NetworkError error);
};
