/*
 * Signs in with a device code: it fetches a code, signals it for the user to enter, then polls the
 * token endpoint until the service grants or refuses. Two single-shot timers drive this: one arms
 * the next poll after each answer that settles nothing, the other bounds the code's lifetime. When
 * too little lifetime is left, startPollTimer() goes back to perform() for a new code. All
 * outcomes leave through report(), which calls stop() first. stop() sets m_aborted, which silences
 * late replies and is not set back, so one object serves one sign-in.
 */
#include "minecraft/auth/steps/MSADeviceCodeStep.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "minecraft/auth/AccountRecord.h"
#include "net/RawHeaderProxy.h"

#include <QDebug>
#include <QJsonObject>
#include <QUrl>

namespace {

// offline_access is what asks the service for a refresh token along with the access token.
const QString deviceCodeScope = QStringLiteral("XboxLive.SignIn XboxLive.offline_access");

QList<Net::HeaderPair> formHeaders()
{
    return {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
}

// A form body, every value percent-encoded: a "+" left as it is would read as a space.
QByteArray formBody(const QList<std::pair<QString, QString>> &fields)
{
    // The scope above, for example, goes out as "scope=XboxLive.SignIn%20XboxLive.offline_access".
    QByteArrayList parts;
    for (const auto &[key, value] : fields)
        parts.append(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    return parts.join('&');
}

QUrl identityUrl(const QString &path)
{
    return QUrl(AppServices::loginServicesInUse().msaAuthorityBase + path);
}

QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

int seconds(const QJsonObject &object, const char *key)
{
    // toInt() also gives 0 for a number sent as a string, such as "900", or one with a fraction.
    return object.value(QLatin1String(key)).toInt();
}

} // namespace

MSADeviceCodeStep::MSADeviceCodeStep(AccountRecord *record)
    : AuthStep(record), m_clientId(AppServices::msaClientIdInUse())
{
    // Single shot, so the next poll is armed only once the last one has been answered and two
    // polls never overlap.
    m_expiryTimer.setSingleShot(true);
    m_pollTimer.setSingleShot(true);
    connect(&m_expiryTimer, &QTimer::timeout, this, &MSADeviceCodeStep::codeExpired);
    connect(&m_pollTimer, &QTimer::timeout, this, &MSADeviceCodeStep::authenticateUser);
}

MSADeviceCodeStep::~MSADeviceCodeStep()
{
    // Disconnected before the abort, so a finish caused by it cannot call into a step that is
    // being destroyed.
    if (m_pollRequest) {
        disconnect(m_pollRequest.get(), nullptr, this, nullptr);
        if (m_pollRequest->isRunning())
            m_pollRequest->abort();
    }
}

QString MSADeviceCodeStep::describe() const
{
    return tr("Logging in with Microsoft account(device code).");
}

void MSADeviceCodeStep::perform()
{
    const QByteArray body = formBody({{QStringLiteral("client_id"), m_clientId}, {QStringLiteral("scope"), deviceCodeScope}});
    sendPost(identityUrl(QStringLiteral("/consumers/oauth2/v2.0/devicecode")), body, formHeaders(),
             [this](const QByteArray &reply) { deviceAuthorizationFinished(reply); });
}

DeviceAuthorizationResponse MSADeviceCodeStep::parseDeviceAuthorizationResponse(const QByteArray &body)
{
    const auto object = Json::parseObjectOrError(body, QStringLiteral("device authorization response"));
    if (!object) {
        qWarning() << "Failed to parse device authorization response due to err:" << object.error();
        // The empty response carries no error text, so deviceAuthorizationFinished() ends at its
        // check for required fields.
        return {};
    }
    return {text(*object, "device_code"), text(*object, "user_code"), text(*object, "verification_uri"),
            seconds(*object, "expires_in"), seconds(*object, "interval"), text(*object, "error"),
            text(*object, "error_description")};
}

AuthenticationResponse MSADeviceCodeStep::parseAuthenticationResponse(const QByteArray &body)
{
    const auto object = Json::parseObjectOrError(body, QStringLiteral("authentication response"));
    if (!object) {
        qWarning() << "Failed to parse authentication response due to err:" << object.error();
        return {};
    }
    return {text(*object, "access_token"), text(*object, "token_type"), text(*object, "refresh_token"),
            seconds(*object, "expires_in"), text(*object, "error"), text(*object, "error_description"),
            object->toVariantMap()};
}

void MSADeviceCodeStep::deviceAuthorizationFinished(const QByteArray &body)
{
    // The abort in stop() can itself finish the request and lead here; going on would report an
    // outcome after the step was ended.
    if (m_aborted)
        return;
    const auto error = replyError();
    if (!m_request->wasSuccessful() || error != QNetworkReply::NoError) {
        qWarning() << "Device authorization failed:" << error << replyErrorText();
        report(AccountTaskState::FailedHard, tr("Device authorization failed: %1").arg(replyErrorText()));
        return;
    }
    const DeviceAuthorizationResponse response = parseDeviceAuthorizationResponse(body);
    if (!response.error.isEmpty() || !response.errorDescription.isEmpty()) {
        qWarning() << "Device authorization failed:" << response.error;
        report(AccountTaskState::FailedHard,
               tr("Device authorization failed: %1")
                   .arg(response.errorDescription.isEmpty() ? response.error : response.errorDescription));
        return;
    }
    if (response.deviceCode.isEmpty() || response.userCode.isEmpty() || response.verificationUri.isEmpty()
        || response.expiresIn == 0) {
        qWarning() << "Device authorization failed: required fields missing";
        report(AccountTaskState::FailedHard, tr("Device authorization failed: required fields missing"));
        return;
    }
    // A reply without an interval keeps the current one: 5 at first, or whatever earlier polls
    // raised it to when this is a replacement code. An interval that is given replaces a raised
    // one.
    if (response.interval != 0)
        m_interval = response.interval;
    m_deviceCode = response.deviceCode;
    emit authorizeWithBrowser(response.verificationUri, response.userCode, response.expiresIn);
    // Whole seconds are precise enough, and let the system bundle the wake-ups; a shortened
    // second needs the precise timers.
    const Qt::TimerType timerType = m_second >= std::chrono::seconds(1) ? Qt::VeryCoarseTimer : Qt::PreciseTimer;
    m_expiryTimer.setTimerType(timerType);
    // An expires_in of 900 runs for 900000 ms at the normal second length. This timer must be
    // running before startPollTimer() reads its remaining time: an inactive timer gives a negative
    // value, which would send the step straight back for another code.
    m_expiryTimer.start(response.expiresIn * m_second);
    m_pollTimer.setTimerType(timerType);
    startPollTimer();
}

void MSADeviceCodeStep::startPollTimer()
{
    if (m_aborted)
        return;
    // The poll goes out one interval from now and must still find an interval of the code's
    // lifetime left, or its answer could come after the code is dead: get a new code instead.
    const auto intervalTime = m_interval * m_second;
    // At an interval of 5 seconds the code needs 10 seconds left: with 12 the poll is armed, with
    // 9 a new code is fetched. A raised interval of 10 needs 20.
    if (m_expiryTimer.remainingTimeAsDuration() < 2 * intervalTime) {
        // The old code is given up; only the new one's lifetime counts from here.
        m_expiryTimer.stop();
        perform();
        return;
    }
    m_pollTimer.start(intervalTime);
}

void MSADeviceCodeStep::authenticateUser()
{
    const QByteArray body = formBody({
        {QStringLiteral("client_id"), m_clientId},
        {QStringLiteral("grant_type"), QStringLiteral("urn:ietf:params:oauth:grant-type:device_code")},
        {QStringLiteral("device_code"), m_deviceCode},
    });
    // One poll at a time, by itself: a refusal is the expected answer until the user is done,
    // so nothing may retry it.
    auto [request, reply] = Net::Request::makeUpload(identityUrl(QStringLiteral("/consumers/oauth2/v2.0/token")), body);
    request->attachHeaderProxy(std::make_unique<Net::RawHeaderProxy>(formHeaders()));
    request->setSizeCap(Net::Request::smallReplyCap);
    if (AppServices *services = AppServices::instance())
        request->setNetwork(services->network());
    request->setSecondLength(m_second);
    // A finish of the previous poll must not be taken for the new one's, since
    // authenticationFinished() reads the error from m_pollRequest, whichever request that is by
    // then.
    if (m_pollRequest)
        disconnect(m_pollRequest.get(), nullptr, this, nullptr);
    m_pollRequest = request;
    // The lambda holds its own copy of reply, because the local one is gone by the time the
    // request finishes.
    connect(request.get(), &Task::finished, this, [this, reply = reply] { authenticationFinished(*reply); });
    request->start();
}

void MSADeviceCodeStep::authenticationFinished(const QByteArray &body)
{
    if (m_aborted)
        return;
    const auto error = m_pollRequest->replyError();
    // The transfer time-out of a request shows as a cancelled reply; this step cancels only
    // after it was aborted, which ends here above.
    if (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError) {
        // Repeated time-outs back off from 5 to 10 to 20 seconds, and the raised interval stays
        // for later polls.
        m_interval *= 2;
        startPollTimer();
        return;
    }
    // Parsed before the request's own success is looked at: the service sends
    // "authorization_pending" and "slow_down" as HTTP errors, with the reason only in the body.
    const AuthenticationResponse response = parseAuthenticationResponse(body);
    if (response.error == QLatin1String("slow_down")) {
        // Raised for good, not just for the next poll: two such answers take 5 to 10 and then to
        // 15 seconds.
        m_interval += 5;
        startPollTimer();
        return;
    }
    if (response.error == QLatin1String("authorization_pending")) {
        startPollTimer();
        return;
    }
    // Any other named error, such as "access_denied", is final; polling on would not change it.
    if (!response.error.isEmpty() || !response.errorDescription.isEmpty()) {
        qWarning() << "Device Access failed:" << response.error;
        report(AccountTaskState::FailedHard,
               tr("Device Access failed: %1")
                   .arg(response.errorDescription.isEmpty() ? response.error : response.errorDescription));
        return;
    }
    if (m_pollRequest->wasSuccessful() && error == QNetworkReply::NoError) {
        m_expiryTimer.stop();
        // Kept with the tokens because a silent MSAStep refuses to refresh when this id differs
        // from the one in use.
        m_data->msaClientId = m_clientId;
        AccountToken &token = m_data->msaToken;
        // One instant serves both fields, so they lie exactly expires_in apart: 3600 puts notAfter
        // one hour after issueInstant.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        token.token = response.accessToken;
        token.issueInstant = now;
        token.notAfter = now.addSecs(response.expiresIn);
        token.extra = response.extra;
        token.refreshToken = response.refreshToken;
        report(AccountTaskState::Working, tr("Got MSA token"));
        return;
    }
    // The poll failed without naming an OAuth error, as with a server fault that returns an HTML
    // page. The code may still be good, so polling goes on at the same interval.
    startPollTimer();
}

void MSADeviceCodeStep::codeExpired()
{
    if (m_aborted)
        return;
    qWarning() << "The device code expired before the sign-in was completed";
    // The stop() inside report() also aborts the poll still under way, so a late grant is dropped.
    report(AccountTaskState::FailedHard,
           tr("The code expired before the sign-in was completed. Please sign in again."));
}

void MSADeviceCodeStep::abort()
{
    stop();
}

void MSADeviceCodeStep::stop()
{
    // Set before the aborts below, as they may run the finish handlers at once. Without it
    // authenticationFinished() would see a cancelled reply, double the interval and arm the poll
    // timer again.
    m_aborted = true;
    m_expiryTimer.stop();
    m_pollTimer.stop();
    if (m_pollRequest && m_pollRequest->isRunning())
        m_pollRequest->abort();
    // This is the device code request sent by perform(); polls run outside m_job and are aborted
    // above.
    if (m_job && m_job->isRunning())
        m_job->abort();
}

void MSADeviceCodeStep::report(AccountTaskState state, const QString &message)
{
    // Everything is stopped before the signal goes out, so no timer or reply can report a second
    // outcome once receivers have run.
    stop();
    emit finished(state, message);
}
