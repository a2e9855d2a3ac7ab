/*
 * Trades the account's XSTS token for a Minecraft access token with a single JSON POST. perform()
 * builds the request from m_data->xstsToken, so that token and its "uhs" entry must be filled in
 * before it runs. The reply body goes to onRequestDone(), which sorts out failed requests first,
 * then lets the parser fill m_data->gameToken and reports through finished.
 */
#include "minecraft/auth/steps/LauncherLoginStep.h"

#include "core/AppServices.h"
#include "minecraft/auth/AccountRecord.h"
#include "minecraft/auth/AuthParsers.h"
#include "minecraft/auth/CredentialsLog.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

LauncherLoginStep::LauncherLoginStep(AccountRecord *record) : AuthStep(record) {}

QString LauncherLoginStep::describe() const
{
    return tr("Fetching Minecraft access token");
}

void LauncherLoginStep::perform()
{
    const AccountToken &xsts = m_data->xstsToken;
    // Both values go in with one arg() call, so a "%1" inside either one is not expanded again. A
    // "uhs" of 123 and a token abc give "XBL3.0 x=123;abc".
    const QString xtoken = QStringLiteral("XBL3.0 x=%1;%2").arg(xsts.extra.value(QStringLiteral("uhs")).toString(),
                                                                 xsts.token);
    const QJsonObject request{
        {QStringLiteral("xtoken"), xtoken},
        {QStringLiteral("platform"), QStringLiteral("PC_LAUNCHER")},
    };
    sendPost(QUrl(AppServices::loginServicesInUse().minecraftServicesBase + QStringLiteral("/launcher/login")),
             QJsonDocument(request).toJson(QJsonDocument::Compact), jsonHeaders(),
             [this](const QByteArray &body) { onRequestDone(body); });
    qDebug() << "Getting Minecraft access token...";
}

void LauncherLoginStep::onRequestDone(const QByteArray &body)
{
    // Checked before parsing, so the body of a failed request never reaches the parser or
    // m_data->gameToken.
    if (const auto error = replyError(); error != QNetworkReply::NoError) {
        qWarning() << "Reply error:" << error;
        CredentialsLog::debugBody("Game services login reply:", body);
        // The services refuse a client id they have not approved, whatever the account.
        if (QString::fromUtf8(body).contains(QLatin1String("Invalid app registration"), Qt::CaseInsensitive)) {
            // Returns before the general report below, so the user gets this explanation in place
            // of the bare reply error.
            emit finished(AccountTaskState::FailedSoft,
                          tr("Veltrane Client signed into Microsoft and Xbox successfully, but Minecraft Services "
                             "rejected Veltrane's application registration. The Veltrane Microsoft Client ID must be "
                             "approved/allowlisted by Minecraft Services before accounts can finish signing in. This "
                             "is a launcher developer registration issue, not a problem with your Minecraft "
                             "account."));
            return;
        }
        reportReplyError(error, tr("Failed to get Minecraft access token: %1").arg(replyErrorText()));
        return;
    }
    // The parser shows the body in the credentials log.
    if (!AuthParsers::readLauncherLoginResponse(body, m_data->gameToken)) {
        qWarning() << "Could not parse login_with_xbox response...";
        emit finished(AccountTaskState::FailedSoft, tr("Failed to parse the Minecraft access token response."));
        return;
    }
    emit finished(AccountTaskState::Working, tr("Got Minecraft access token"));
}
