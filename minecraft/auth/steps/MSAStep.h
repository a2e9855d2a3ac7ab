#pragma once

#include "minecraft/auth/AuthStep.h"

#include <QAbstractOAuth>
#include <QNetworkAccessManager>
#include <QOAuth2AuthorizationCodeFlow>
#include <QString>
#include <QUrl>

class LoggingOAuthHttpServerReplyHandler;

// Gets the Microsoft access token. Interactively through the authorization-code flow with PKCE:
// the browser signs the user in and is redirected to a reply handler on the loopback address,
// whose code is exchanged for tokens. Silently by exchanging the stored refresh token.
class MSAStep : public AuthStep {
    Q_OBJECT

public:
    MSAStep(AccountRecord *record, bool silent);
    ~MSAStep() override;

    QString describe() const override;
    // The address the redirect goes to; empty while nothing listens (a silent step, or after abort).
    QString redirectAddress() const;

public slots:
    void perform() override;
    // Stops listening for the redirect; a reply still under way reports nothing any more.
    void abort() override;

signals:
    void authorizeWithBrowser(const QUrl &url);

private:
    void storeGrantedTokens();
    void onRequestFailed(QAbstractOAuth::Error error);
    void onTokenRequestFailed(QNetworkReply::NetworkError error);
    void onOAuthError(const QString &error, const QString &errorDescription, const QUrl &uri);
    void onCallbackReceived(const QVariantMap &data);
    void report(AccountTaskState state, const QString &message);
    QString failureMessage() const;
    void dropPendingReplies();

    bool m_silent;
    QString m_clientId;
    QOAuth2AuthorizationCodeFlow m_oauth;
    LoggingOAuthHttpServerReplyHandler *m_replyHandler; // owned (child)
    // The OAuth library's replies call back into the reply handler whatever becomes of it; on a
    // manager of its own they can be told apart and cut off before the handler goes.
    QNetworkAccessManager *m_network; // owned (child)
    bool m_reported = false;
    // The last redirect carried another state than the one sent: its error must not end the sign-in.
    bool m_foreignCallback = false;
};
