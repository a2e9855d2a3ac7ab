/*
 * Logs in to Xbox Live with the Microsoft access token and keeps the user token it gets back.
 * perform posts the ticket, and onRequestDone parses the reply and stores the result in the
 * record, where XboxAuthorizationStep picks it up. The Microsoft token must already be in the
 * record.
 */
#include "minecraft/auth/steps/XboxUserStep.h"

#include "core/AppServices.h"
#include "minecraft/auth/AccountRecord.h"
#include "minecraft/auth/AuthParsers.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

XboxUserStep::XboxUserStep(AccountRecord *record) : AuthStep(record) {}

QString XboxUserStep::describe() const
{
    return tr("Logging in as an Xbox user.");
}

void XboxUserStep::perform()
{
    // One local copy supplies the site name, the relying party and the address, so the request is
    // built from a single set of services.
    const LoginServices services = AppServices::loginServicesInUse();
    // The ticket is the Microsoft token with "d=" put in front, not the bare token.
    const QJsonObject properties{
        {QStringLiteral("AuthMethod"), QStringLiteral("RPS")},
        {QStringLiteral("SiteName"), services.xboxUserAuthSiteName},
        {QStringLiteral("RpsTicket"), QStringLiteral("d=") + m_data->msaToken.token},
    };
    const QJsonObject request{
        {QStringLiteral("Properties"), properties},
        {QStringLiteral("RelyingParty"), services.xboxRelyingParty},
        {QStringLiteral("TokenType"), QStringLiteral("JWT")},
    };
    sendPost(QUrl(services.xboxUserAuthBase + QStringLiteral("/user/authenticate")),
             QJsonDocument(request).toJson(QJsonDocument::Compact), xboxHeaders(),
             [this](const QByteArray &body) { onRequestDone(body); });
    qDebug() << "First layer of Xbox auth ... commencing.";
}

void XboxUserStep::onRequestDone(const QByteArray &body)
{
    if (const auto error = replyError(); error != QNetworkReply::NoError) {
        qWarning() << "Reply error:" << error;
        reportReplyError(error, tr("Xbox user authentication failed: %1").arg(replyErrorText()));
        return;
    }
    AccountToken token;
    if (!AuthParsers::readXboxTokenResponse(body, token, QStringLiteral("UToken"))) {
        qWarning() << "Could not parse user authentication response...";
        emit finished(AccountTaskState::FailedSoft, tr("Xbox user authentication response could not be understood."));
        return;
    }
    // Assigned only after a successful parse, so a failed login leaves the earlier user token in
    // place. XboxAuthorizationStep later sends this token and compares its "uhs" entry with the
    // one in its own reply.
    m_data->userToken = token;
    emit finished(AccountTaskState::Working, tr("Got Xbox user token"));
}
