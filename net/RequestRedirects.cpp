/*
 * Decides what becomes of a reply that redirects or is rate limited: the request is sent again,
 * now or after a wait, or it fails. handleRedirect has to be asked before
 * refuseUnfollowedRedirect, which looks at the status alone and would also refuse a redirect that
 * can be followed. Redirects and retries both lead back to sendRequest, each with its own counter
 * and limit.
 */
#include "net/Request.h"

#include "core/text/Time.h"
#include "net/NetLogging.h"
#include "net/WebUrl.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace Net {

namespace {

constexpr int maxRateLimitRetries = 4;
constexpr qint64 maxRateLimitWait = 60;

} // namespace

// Any other reply that carries a Location is the answer, and any other 3xx fails
// (refuseUnfollowedRedirect).
bool Request::isFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Returns the reason not to follow, or an empty string when the step is allowed. It judges one
// step at a time: http to https passes, https to http does not, so a chain that has reached https
// cannot drop back.
QString Request::redirectRefusal(const QUrl &from, const QUrl &to)
{
    if (!WebUrl::isWeb(to))
        return tr("Refusing to follow a redirect from %1 to %2").arg(from.toString(), to.toString());
    if (from.scheme() == QLatin1String("https") && to.scheme() == QLatin1String("http"))
        return tr("Refusing to follow a redirect from %1 down to the unencrypted %2").arg(from.toString(), to.toString());
    return {};
}

// The server's Retry-After, in seconds or as an HTTP date, when it is usable; otherwise a
// doubling back-off.
qint64 Request::rateLimitWait() const
{
    // Retry counts 0, 1, 2 and 3 give 10, 20, 40 and 80 seconds; scheduleRetry turns the last one
    // down, as it is over 60.
    qint64 wait = 10LL << m_retryCount;
    const QString retryAfter = QString::fromLatin1(m_reply->rawHeader("Retry-After")).trimmed();
    if (retryAfter.isEmpty())
        return wait;
    if (retryAfter.endsWith(QLatin1String("GMT"))) {
        QDateTime date = QLocale::c().toDateTime(retryAfter, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
        // The quoted 'GMT' is only matched as text, so the parsed value is in local time. This
        // keeps its clock reading and declares it UTC.
        date.setTimeZone(QTimeZone::utc());
        const qint64 ahead = QDateTime::currentDateTimeUtc().secsTo(date);
        // A malformed date or one already past leaves the back-off in place, as do zero, negative
        // or overflowing seconds below.
        if (date.isValid() && ahead >= 1)
            wait = ahead;
        return wait;
    }
    bool ok = false;
    const qint64 seconds = retryAfter.toLongLong(&ok, 10);
    return ok && seconds > 0 ? seconds : wait;
}

void Request::scheduleRetry(qint64 waitSeconds)
{
    // Counted before the test, so with a limit of 4 the fourth retry still starts and the fifth
    // call fails. A wait of exactly 60 seconds is accepted.
    ++m_retryCount;
    if (waitSeconds > maxRateLimitWait || m_retryCount > maxRateLimitRetries) {
        const QString until = QLocale::system().toString(QDateTime::currentDateTime().addSecs(waitSeconds),
                                                         QLocale::ShortFormat);
        const QString message =
            tr("Request Rate Limited for %n second(s): Retry After %1", "", int(waitSeconds)).arg(until);
        qCCritical(m_logCategory) << logPrefix() << message;
        setFailureLoggedElsewhere();
        markFailed(message);
        return;
    }
    qCDebug(m_logCategory) << logPrefix() << "Retyring Request in" << waitSeconds << "seconds";
    setStatus(tr("Rate Limited: Waiting %n second(s)", "", int(waitSeconds)));
    // Made once and reused: connecting again for each retry would send the request several times
    // on one timeout.
    if (!m_retryTimer) {
        m_retryTimer = std::make_unique<QTimer>();
        m_retryTimer->setSingleShot(true);
        m_retryTimer->setTimerType(Qt::CoarseTimer);
        connect(m_retryTimer.get(), &QTimer::timeout, this, &Request::sendRequest);
    }
    // m_secondLength is how many milliseconds one second of waiting takes: at 1000, a wait of 20
    // runs for 20000 ms.
    m_retryTimer->start(std::chrono::milliseconds(waitSeconds * m_secondLength.count()));
}

void Request::sslErrors(const QList<QSslError> &errors)
{
    int number = 1;
    for (const auto &error : errors) {
        // noquote() keeps the line breaks of the certificate text, which QDebug would otherwise
        // print as escapes.
        qCCritical(m_logCategory).noquote()
            << logPrefix() << " Request " << m_url.toString() << " SSL Error #" << number << ": "
            << error.errorString() << "\nCertificate in question:\n"
            << error.certificate().toText();
        ++number;
    }
}

// Asked by every finished reply; true when the redirect took the request over. A relative
// location is resolved against the URL that answered.
bool Request::handleRedirect()
{
    const int status = httpStatus();
    if (!isFollowedRedirect(status))
        return false;
    const QByteArray location = m_reply->rawHeader("Location").trimmed();
    // A 302 without a Location is left to refuseUnfollowedRedirect.
    if (location.isEmpty())
        return false;

    const QUrl target(QString::fromUtf8(location), QUrl::TolerantMode);
    if (!target.isValid()) {
        qCWarning(m_logCategory) << logPrefix() << "Failed to parse redirect URL:" << location;
        // Handled like a broken reply: the finish handler ends the request.
        markFailed(tr("The server at %1 sent an invalid redirect: %2")
                       .arg(m_reply->url().toString(), QString::fromUtf8(location)));
        return false;
    }
    const QUrl resolved = m_reply->url().resolved(target);
    qCDebug(m_logCategory) << logPrefix() << "Location header:" << resolved.toString();
    // Checked before m_url changes, so a refused target never becomes the request's address. The
    // result is true although the request fails, because it has been dealt with here.
    if (const QString refusal = redirectRefusal(m_reply->url(), resolved); !refusal.isEmpty()) {
        qCWarning(m_logCategory) << logPrefix() << refusal;
        failAfterSink(refusal);
        return true;
    }

    m_url = QUrl(resolved.toString());
    qCDebug(m_logCategory) << logPrefix() << "Following redirect to" << m_url.toString();
    continueAsGetAfter(status);
    ++m_redirectCount;
    // With a limit of 3, the third redirect is still sent and the fourth fails.
    if (m_redirectCount <= maxRedirects) {
        sendRequest();
        return true;
    }
    qCWarning(m_logCategory) << logPrefix() << "Too many redirects for" << m_url.toString();
    failAfterSink(tr("Too many redirects"));
    return true;
}

// A 303, and a 301 or 302 answering a POST, continue as a GET without the body, as browsers
// do; 307 and 308 repeat the request as it was.
void Request::continueAsGetAfter(int status)
{
    const Operation operation = this->operation();
    // A PUT answered with 303 loses its body, but one answered with 302 is repeated unchanged; a
    // HEAD stays a HEAD.
    const bool seeOther = status == 303 && operation != Operation::Get && operation != Operation::Head;
    const bool movedPost = (status == 301 || status == 302) && operation == Operation::Post;
    if (!seeOther && !movedPost)
        return;
    m_bodyDropped = true;
}

// Fails a 300, or a 302 without a Location; true means the request was ended here.
bool Request::refuseUnfollowedRedirect()
{
    const int status = httpStatus();
    if (status < 300 || status > 399)
        return false;
    // "Not modified" moves nothing; the sink judges whether it confirms what it holds.
    if (status == 304)
        return false;
    const QString message = tr("The server at %1 answered with HTTP %2 and no redirect to follow")
                                .arg(m_reply->url().toString())
                                .arg(status);
    qCWarning(m_logCategory).noquote() << logPrefix() << message;
    failAfterSink(message);
    return true;
}

} // namespace Net
