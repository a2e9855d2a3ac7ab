/*
 * Runs the HTTP exchange of a login step and sorts its failures into outcomes. sendPost and
 * sendGet each make a request with a shared buffer for the reply and pass both to send, which
 * wraps them in a job of one request and calls the step's handler when that job finishes. The
 * handler can then ask replyError about the latest request, and reportReplyError turns an error
 * into the step's finished signal.
 */
#include "minecraft/auth/AuthStep.h"

#include "core/AppServices.h"
#include "minecraft/auth/AccountRecord.h"
#include "net/RawHeaderProxy.h"

#include <QSet>

Q_LOGGING_CATEGORY(authCredentialsCategory, "launcher.auth.credentials", QtWarningMsg)

AuthStep::AuthStep(AccountRecord *record) : m_data(record) {}

AuthStep::~AuthStep()
{
    // A reply arriving after the step is gone has nowhere to go; the transfer stops with it.
    if (m_job && m_job->isRunning()) {
        // Disconnected before the abort, so nothing the abort emits can run the handler of a step
        // that is being destroyed.
        disconnect(m_job.get(), nullptr, this, nullptr);
        m_job->abort();
    }
}

bool AuthStep::isServerAnsweredError(QNetworkReply::NetworkError error)
{
    // Errors of the connection itself, such as a refused connection or a timeout, fall to the
    // default and count as unanswered.
    switch (error) {
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

bool AuthStep::isServerSideNetworkError(QNetworkReply::NetworkError error)
{
    // These four are also in the list of isServerAnsweredError, so a 503 satisfies both checks and
    // a 404 only the other one.
    static const QSet<QNetworkReply::NetworkError> serverSide{
        QNetworkReply::InternalServerError, QNetworkReply::OperationNotImplementedError,
        QNetworkReply::ServiceUnavailableError, QNetworkReply::UnknownServerError};
    return serverSide.contains(error);
}

void AuthStep::sendPost(const QUrl &url, const QByteArray &body, const QList<Net::HeaderPair> &headers,
                        ReplyHandler handler)
{
    auto [request, output] = Net::Request::makeUpload(url, body, Net::Request::AutoRetry);
    send(std::move(request), std::move(output), headers, std::move(handler));
}

void AuthStep::sendGet(const QUrl &url, const QList<Net::HeaderPair> &headers, ReplyHandler handler)
{
    auto [request, output] = Net::Request::makeByteArrayDownload(url, Net::Request::AutoRetry);
    send(std::move(request), std::move(output), headers, std::move(handler));
}

void AuthStep::send(Net::Request::Ptr request, std::shared_ptr<QByteArray> body,
                    const QList<Net::HeaderPair> &headers, ReplyHandler handler)
{
    if (!headers.isEmpty())
        request->attachHeaderProxy(std::make_unique<Net::RawHeaderProxy>(headers));
    request->setSizeCap(Net::Request::smallReplyCap);
    AppServices *services = AppServices::instance();
    // A step that performs again drops its earlier job; that job must not call back any more.
    if (m_job)
        disconnect(m_job.get(), nullptr, this, nullptr);
    // Replaced on each send, so replyError and replyErrorText speak of the newest request only.
    m_request = request;
    m_job = makeShared<NetJob>(QString::fromLatin1(metaObject()->className()),
                               services ? services->network() : nullptr);
    m_job->setAskRetry(false);
    m_job->addRequest(request);
    // The lambda holds the request and the buffer itself, so both are still there when the job
    // ends. It is connected before start, so even a job that ends at once is noticed.
    connect(m_job.get(), &Task::finished, this, [this, request, body, handler = std::move(handler)] {
        // An answer refused for its size is no network trouble: the account stays online.
        if (request->refusedItsReply()) {
            // The handler is skipped on this path, so this emit is the step's one report.
            emit finished(AccountTaskState::FailedSoft, request->failReason());
            return;
        }
        handler(*body);
    });
    m_job->start();
}

QList<Net::HeaderPair> AuthStep::jsonHeaders()
{
    return {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
}

QList<Net::HeaderPair> AuthStep::xboxHeaders()
{
    return jsonHeaders() << Net::HeaderPair{"x-xbl-contract-version", "1"};
}

QNetworkReply::NetworkError AuthStep::replyError() const
{
    return m_request ? m_request->replyError() : QNetworkReply::NoError;
}

QString AuthStep::replyErrorText() const
{
    return m_request ? m_request->replyErrorText() : QString();
}

void AuthStep::reportReplyError(QNetworkReply::NetworkError error, const QString &message)
{
    // A 403 is answered and not server-side, so it ends FailedSoft; a 503 is both and goes on to
    // Offline, as does a timeout.
    if (isServerAnsweredError(error) && !isServerSideNetworkError(error)) {
        emit finished(AccountTaskState::FailedSoft, message);
        return;
    }
    // Stored before the signal, so a slot that reads the record finds the error already there.
    m_data->lastNetworkError = error;
    emit finished(AccountTaskState::Offline, message);
}
