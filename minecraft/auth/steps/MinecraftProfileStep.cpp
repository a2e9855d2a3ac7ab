/*
 * Fetches the game profile that belongs to the record's game token and stores it in the account
 * record. perform only sends the request; the reply arrives later in onRequestDone, which sorts it
 * into no profile, network failure, unreadable body or success. The game token has to be in the
 * record before perform runs, because it becomes the bearer header.
 */
#include "minecraft/auth/steps/MinecraftProfileStep.h"

#include "core/AppServices.h"
#include "minecraft/auth/AccountRecord.h"
#include "minecraft/auth/AuthParsers.h"
#include "minecraft/auth/CredentialsLog.h"

#include <QDebug>

MinecraftProfileStep::MinecraftProfileStep(AccountRecord *record) : AuthStep(record) {}

QString MinecraftProfileStep::describe() const
{
    return tr("Fetching the Minecraft profile.");
}

void MinecraftProfileStep::perform()
{
    const QByteArray bearer = QStringLiteral("Bearer %1").arg(m_data->gameToken.token).toUtf8();
    sendGet(QUrl(AppServices::loginServicesInUse().minecraftServicesBase + QStringLiteral("/minecraft/profile")),
            jsonHeaders() << Net::HeaderPair{"Authorization", bearer},
            [this](const QByteArray &body) { onRequestDone(body); });
}

void MinecraftProfileStep::onRequestDone(const QByteArray &body)
{
    const auto error = replyError();
    // HTTP 404 is an answer here, not a failure: the profile is emptied so that no older one
    // lingers, and the state stays Working. This test must stay ahead of the general error branch,
    // which would report it as a failure.
    if (error == QNetworkReply::ContentNotFoundError) {
        CredentialsLog::debugBody("Profile reply:", body);
        m_data->profile = AccountProfile();
        emit finished(AccountTaskState::Working, tr("Account has no Minecraft profile."));
        return;
    }
    if (error != QNetworkReply::NoError) {
        qWarning() << "Error getting profile:";
        // -1 stands for the status when there is no request object to ask.
        qWarning() << " HTTP Status       :" << (m_request ? m_request->httpStatus() : -1);
        qWarning() << " Internal error no.:" << error;
        qWarning().noquote() << " Error string      :" << replyErrorText();
        qWarning().noquote() << " Response:" << CredentialsLog::censored(body);
        reportReplyError(error, tr("Minecraft Java profile acquisition failed: %1").arg(replyErrorText()));
        return;
    }
    // The parser shows the body in the credentials log.
    if (!AuthParsers::readMinecraftProfile(body, m_data->profile)) {
        // The parser was handed the record's own profile, so whatever a failed parse left there is
        // replaced by an empty one.
        m_data->profile = AccountProfile();
        emit finished(AccountTaskState::FailedSoft, tr("Minecraft Java profile response could not be parsed"));
        return;
    }
    emit finished(AccountTaskState::Working, tr("Got Minecraft profile"));
}
