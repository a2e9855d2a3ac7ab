/*
 * Trades the Xbox user token in the record for a token that is valid for one relying party, and
 * turns a refusal into a message the user can act on. perform posts the request and onRequestDone
 * judges the reply: transport and server trouble goes to the shared error report, an HTTP 401 to
 * processStsError, which picks the text through xErrMessage. A good reply is parsed into a local
 * token, checked against the user token and only then copied to the target. The user token and its
 * user hash must therefore be in the record before this step runs.
 */
#include "minecraft/auth/steps/XboxAuthorizationStep.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "minecraft/auth/AccountRecord.h"
#include "minecraft/auth/AuthParsers.h"
#include "minecraft/auth/CredentialsLog.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The anchor of a help link: the page's address, shown by its host name.
QString link(const QString &url)
{
    // Both values go through a single arg call, which fills the two places in one pass. With
    // chained calls, a percent sequence inside the address, such as "%20", could be taken for a
    // place marker. Escaping keeps quotes and ampersands in the address from ending the attribute
    // or the link text early.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), QUrl(url).host().toHtmlEscaped());
}

} // namespace

// The target is written only when a reply has passed all checks, so it has to stay valid until the
// step has finished.
XboxAuthorizationStep::XboxAuthorizationStep(AccountRecord *record, AccountToken *target, QString relyingParty,
                                             QString serviceName)
    : AuthStep(record), m_target(target), m_relyingParty(std::move(relyingParty)),
      m_serviceName(std::move(serviceName))
{
}

QString XboxAuthorizationStep::describe() const
{
    return tr("Getting authorization to access %1 services.").arg(m_serviceName);
}

void XboxAuthorizationStep::perform()
{
    // The service takes a list of user tokens; this step sends exactly one, the token XboxUserStep
    // stored.
    const QJsonObject properties{
        {QStringLiteral("SandboxId"), QStringLiteral("RETAIL")},
        {QStringLiteral("UserTokens"), QJsonArray{m_data->userToken.token}},
    };
    const QJsonObject request{
        {QStringLiteral("Properties"), properties},
        {QStringLiteral("RelyingParty"), m_relyingParty},
        {QStringLiteral("TokenType"), QStringLiteral("JWT")},
    };
    sendPost(QUrl(AppServices::loginServicesInUse().xboxXstsBase + QStringLiteral("/xsts/authorize")),
             QJsonDocument(request).toJson(QJsonDocument::Compact), xboxHeaders(),
             [this](const QByteArray &body) { onRequestDone(body); });
    // Only the relying party is logged, not the request, since the request carries the user token.
    qDebug() << "Getting authorization token for" << m_relyingParty;
}

void XboxAuthorizationStep::onRequestDone(const QByteArray &body)
{
    if (const auto error = replyError(); error != QNetworkReply::NoError) {
        qWarning() << "Reply error:" << error;
        CredentialsLog::debugBody("XSTS reply:", body);
        // Errors that carry no usable verdict on the account end here: the server did not answer,
        // or the trouble was on its side. What remains is a refusal, whose body may name a reason.
        if (!isServerAnsweredError(error) || isServerSideNetworkError(error)) {
            reportReplyError(error, tr("Failed to get authorization for %1 services: %2")
                                        .arg(m_serviceName, replyErrorText()));
            return;
        }
        // processStsError returns true once it has emitted finished itself, so this emit covers
        // just the refusals it left alone. Dropping the test would finish the step twice for a
        // 401.
        if (!processStsError(body))
            emit finished(AccountTaskState::FailedSoft,
                          tr("Unknown STS error for %1 services: %2").arg(m_serviceName, replyErrorText()));
        return;
    }

    // The parser shows the body in the credentials log.
    AccountToken token;
    // Parsing goes into a local token, so a reply that is unreadable or fails the user hash check
    // below leaves the target as it was.
    if (!AuthParsers::readXboxTokenResponse(body, token, m_serviceName)) {
        emit finished(AccountTaskState::FailedSoft,
                      tr("Could not parse authorization response for access to %1 services.").arg(m_serviceName));
        return;
    }
    // The XSTS token must belong to the user the user token named, or the session mixes two people.
    const QString uhs = QStringLiteral("uhs");
    if (token.extra.value(uhs) != m_data->userToken.extra.value(uhs)) {
        emit finished(AccountTaskState::FailedSoft,
                      tr("Server has changed %1 authorization user hash in the reply. Something is wrong.")
                          .arg(m_serviceName));
        return;
    }
    *m_target = token;
    emit finished(AccountTaskState::Working, tr("Got authorization to access %1").arg(m_relyingParty));
}

bool XboxAuthorizationStep::processStsError(const QByteArray &body)
{
    // Only HTTP 401 is read for an XErr code. Returning false means nothing was emitted and the
    // caller still has to finish the step.
    if (replyError() != QNetworkReply::AuthenticationRequiredError)
        return false;
    const auto document = Json::parseDocumentOrError(body, QStringLiteral("XSTS error response"));
    if (!document) {
        qWarning() << "Cannot parse error XSTS response as JSON:" << document.error();
        emit finished(AccountTaskState::FailedSoft, tr("Cannot parse %1 authorization error response as JSON: %2")
                                                        .arg(m_serviceName, document.error()));
        return true;
    }
    const QJsonValue xErr = document->object().value(QStringLiteral("XErr"));
    // This also catches a document that is no JSON object, whose object() is empty, and a code
    // sent as a string: neither gives a number.
    if (!xErr.isDouble()) {
        emit finished(AccountTaskState::FailedSoft,
                      tr("XErr element is missing from %1 authorization error response.").arg(m_serviceName));
        return true;
    }
    // JSON numbers are read as doubles, which hold whole numbers of this size exactly. The codes
    // need qint64: 0x8015DC09 is 2148916233, above the 32-bit signed maximum of 2147483647.
    emit finished(AccountTaskState::FailedSoft, xErrMessage(qint64(xErr.toDouble())));
    return true;
}

QString XboxAuthorizationStep::xErrMessage(qint64 code) const
{
    // The help addresses come from the same service set that supplies the request's base address,
    // so the links follow the configured services.
    const LoginServices services = AppServices::loginServicesInUse();
    switch (code) {
    case 0x8015DC03:
        return tr("This Microsoft account was banned by Xbox for violating one or more Community Standards for "
                  "Xbox and is unable to be used.");
    case 0x8015DC05:
        return tr("This Microsoft account is currently restricted and your guardian has not given you permission "
                  "to play online. Login to %1 and have your guardian change your permissions.")
            .arg(link(services.familySettingsUrl));
    case 0x8015DC09:
        return tr("This Microsoft account does not have an Xbox Live profile. Buy the game on %1 first.")
            .arg(link(services.javaEditionStoreUrl));
    case 0x8015DC0A:
        return tr("This Microsoft account has not accepted Xbox's Terms of Service. Please login and accept them.");
    case 0x8015DC0B:
        return tr("Xbox Live is not available in your country. You've been blocked.");
    case 0x8015DC0C:
        return tr("This Microsoft account requires proof of age to play. Please login to %1 to provide proof of "
                  "age.")
            .arg(link(services.accountSignInUrl));
    case 0x8015DC0D:
        return tr("This Microsoft account has reached its limit for playtime. This Microsoft account has been "
                  "blocked from logging in.");
    case 0x8015DC0E:
        return tr("This Microsoft account is underaged and is not linked to a family.\n\nPlease set up your account "
                  "according to %1.")
            .arg(link(services.childAccountHelpUrl));
    default:
        // The code is printed in decimal, so 0x8015DC0F would show as 2148916239. Convert it to
        // hexadecimal before comparing it with the cases above.
        return tr("XSTS authentication ended with unrecognized error(s):\n\n%1").arg(code);
    }
}
