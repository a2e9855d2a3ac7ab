#include "minecraft/auth/steps/MSAStep.h"

#include "core/AppServices.h"
#include "minecraft/auth/AccountRecord.h"
#include "minecraft/auth/steps/LoggingOAuthHttpServerReplyHandler.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QRandomGenerator>

namespace {

const QString scope = QStringLiteral("XboxLive.SignIn XboxLive.offline_access");
const QString replyPage = QStringLiteral("<h2>Veltrane Client</h2><p>Microsoft sign-in completed. You can close "
                                         "this tab and return to Veltrane Client.</p>");

QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A PKCE code verifier: 32 random bytes, 43 characters of the URL-safe alphabet.
QString makeCodeVerifier()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return base64Url(bytes);
}

QString codeChallenge(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

} // namespace

MSAStep::MSAStep(AccountRecord *record, bool silent)
    : AuthStep(record), m_silent(silent), m_clientId(AppServices::msaClientIdInUse()),
      m_replyHandler(new LoggingOAuthHttpServerReplyHandler(this)), m_network(new QNetworkAccessManager(this))
{
    // A refresh gets its answer from the token request; nothing needs to listen for a browser.
    if (m_silent)
        m_replyHandler->close();
    m_replyHandler->setCallbackPath(QStringLiteral("/"));
    m_replyHandler->setCallbackText(replyPage);
    // Before the OAuth flow connects to it, so a redirect is judged here first.
    connect(m_replyHandler, &QAbstractOAuthReplyHandler::callbackReceived, this, &MSAStep::onCallbackReceived);
    connect(m_replyHandler, &LoggingOAuthHttpServerReplyHandler::tokenRequestFailed, this,
            &MSAStep::onTokenRequestFailed);

    const LoginServices services = AppServices::loginServicesInUse();
    m_oauth.setReplyHandler(m_replyHandler);
    m_oauth.setAuthorizationUrl(QUrl(services.msaAuthorityBase + QStringLiteral("/consumers/oauth2/v2.0/authorize")));
    m_oauth.setAccessTokenUrl(QUrl(services.msaAuthorityBase + QStringLiteral("/consumers/oauth2/v2.0/token")));
    m_oauth.setScope(scope);
    m_oauth.setClientIdentifier(m_clientId);
    // It takes the application's proxy, as the application's own manager does.
    m_oauth.setNetworkAccessManager(m_network);

    connect(&m_oauth, &QAbstractOAuth::granted, this, &MSAStep::storeGrantedTokens);
    connect(&m_oauth, &QAbstractOAuth::authorizeWithBrowser, this, &MSAStep::authorizeWithBrowser);
    connect(&m_oauth, &QAbstractOAuth::requestFailed, this, &MSAStep::onRequestFailed);
    connect(&m_oauth, &QAbstractOAuth2::error, this, &MSAStep::onOAuthError);
}

MSAStep::~MSAStep()
{
    dropPendingReplies();
}

void MSAStep::dropPendingReplies()
{
    const QList<QNetworkReply *> replies = m_network->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        reply->disconnect();
        reply->abort();
    }
}

QString MSAStep::describe() const
{
    return tr("Logging in with Microsoft account.");
}

QString MSAStep::redirectAddress() const
{
    return m_replyHandler->isListening() ? m_replyHandler->callback() : QString();
}

void MSAStep::perform()
{
    if (m_silent) {
        if (m_data->msaClientId != m_clientId) {
            report(AccountTaskState::Disabled,
                   tr("Microsoft user authentication failed - client identification has changed."));
            return;
        }
        if (m_data->msaToken.refreshToken.isEmpty()) {
            report(AccountTaskState::Disabled, tr("Microsoft user authentication failed - refresh token is empty."));
            return;
        }
        m_oauth.setRefreshToken(m_data->msaToken.refreshToken);
        m_oauth.refreshAccessToken();
        return;
    }

    // PKCE: a code caught on its way to the redirect is useless without the verifier, which
    // never leaves this step until the code is exchanged.
    const QString verifier = makeCodeVerifier();
    const QString challenge = codeChallenge(verifier);
    m_oauth.setModifyParametersFunction(
        [verifier, challenge](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant> *parameters) {
            parameters->replace(QStringLiteral("prompt"), QStringLiteral("select_account"));
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                parameters->replace(QStringLiteral("code_challenge"), challenge);
                parameters->replace(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                parameters->replace(QStringLiteral("code_verifier"), verifier);
                // The OAuth library hands the code on as it read it from the redirect's query,
                // with delimiters such as "/" and "+" still percent-encoded; the service wants
                // the code itself, which the library then encodes once.
                const QString code = parameters->value(QStringLiteral("code")).toString();
                if (!code.isEmpty())
                    parameters->replace(QStringLiteral("code"), QUrl::fromPercentEncoding(code.toUtf8()));
            }
        });

    AccountRecord fresh;
    fresh.internalId = m_data->internalId;
    *m_data = fresh;
    m_data->msaClientId = m_clientId;
    m_oauth.grant();
}

void MSAStep::abort()
{
    m_replyHandler->close();
    m_reported = true;
    dropPendingReplies();
}

void MSAStep::storeGrantedTokens()
{
    m_data->msaClientId = m_oauth.clientIdentifier();
    AccountToken &token = m_data->msaToken;
    token.issueInstant = QDateTime::currentDateTimeUtc();
    token.notAfter = m_oauth.expirationAt();
    token.extra = m_oauth.extraTokens();
    token.refreshToken = m_oauth.refreshToken();
    token.token = m_oauth.token();
    report(AccountTaskState::Working, tr("Got MSA token"));
}

QString MSAStep::failureMessage() const
{
    return m_silent ? tr("Failed to refresh token.") : tr("Microsoft user authentication failed.");
}

void MSAStep::onRequestFailed(QAbstractOAuth::Error error)
{
    if (m_reported)
        return;
    const QString message = failureMessage();
    qWarning().noquote() << message;
    if (m_oauth.status() == QAbstractOAuth::Status::Granted || m_silent)
        report(error == QAbstractOAuth::Error::NetworkError ? AccountTaskState::Offline : AccountTaskState::FailedSoft,
               message);
    else
        report(AccountTaskState::FailedHard, message);
}

void MSAStep::onTokenRequestFailed(QNetworkReply::NetworkError error)
{
    if (m_reported)
        return;
    const QString message = failureMessage();
    qWarning().noquote() << message;
    if (m_oauth.status() != QAbstractOAuth::Status::Granted && !m_silent) {
        report(AccountTaskState::FailedHard, message);
        return;
    }
    // A refused refresh (a revoked or expired refresh token) is the service's answer, not a
    // missing network: the user must sign in again rather than play offline.
    m_reported = true;
    reportReplyError(error, message);
}

void MSAStep::onCallbackReceived(const QVariantMap &data)
{
    // The OAuth library checks the state of a code, but not of an error: any page the browser
    // opens could otherwise end the sign-in by sending the handler an error of its own.
    m_foreignCallback = data.value(QStringLiteral("state")).toString() != m_oauth.state();
    if (m_foreignCallback)
        qWarning() << "Ignoring a sign-in redirect that does not carry the state of this sign-in";
}

void MSAStep::onOAuthError(const QString &error, const QString &errorDescription, const QUrl &uri)
{
    Q_UNUSED(uri)
    if (m_foreignCallback || m_reported)
        return;
    qWarning() << "Failed to login because" << error << errorDescription;
    report(AccountTaskState::FailedHard, errorDescription.isEmpty() ? error : errorDescription);
}

void MSAStep::report(AccountTaskState state, const QString &message)
{
    if (m_reported)
        return;
    m_reported = true;
    emit finished(state, message);
}
