#include "net/Request.h"

#include "net/ServiceKeys.h"
#include "net/DownloadFile.h"
#include "net/NetLogging.h"

#include <QMetaEnum>
#include <QNetworkRequest>

namespace Net {

void Request::downloadError(QNetworkReply::NetworkError error)
{
    // Only the transfer time-out gets here with this error: an abort disconnects first.
    if (error == QNetworkReply::OperationCanceledError) {
        qCCritical(m_logCategory) << logPrefix() << "Aborted" << m_url.toString();
        markFailed(tr("The transfer of %1 timed out").arg(m_url.toString()));
        return;
    }
    if (httpStatus() == 429 && m_options.testFlag(AutoRetry)) {
        qCDebug(m_logCategory) << logPrefix() << "Rate Limited!";
        scheduleRetry(rateLimitWait());
        return;
    }
    if (m_options.testFlag(AcceptLocalFiles) && m_sink->hasLocalData()) {
        m_outcome = Outcome::Succeeded;
        return;
    }
    QString text = QStringLiteral("Failed %1 with error %2")
                       .arg(m_url.toString(),
                            QLatin1String(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)));
    if (m_reply)
        text += QStringLiteral(" HTTP status: %1 %2").arg(httpStatus()).arg(m_reply->errorString());
    if (!m_errorBody.isEmpty())
        text += QStringLiteral(" Response from server: ") + QString::fromUtf8(m_errorBody);
    qCCritical(m_logCategory).noquote() << logPrefix() << text;
    setFailureLoggedElsewhere();
    // A refused or missing key is something the user can mend: the reason says so.
    const QString keyProblem = ServiceKeys::refusalNote(m_url, httpStatus());
    markFailed(keyProblem.isEmpty() || !m_reply ? QString() : m_reply->errorString() + QLatin1Char('\n') + keyProblem);
}

void Request::markFailed(const QString &reason)
{
    m_outcome = Outcome::Failed;
    if (!reason.isEmpty() && m_failReasonOverride.isEmpty())
        m_failReasonOverride = reason;
}

void Request::downloadFinished()
{
    QNetworkReply *const finished = m_reply;
    m_lastStatus = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_lastError = finished->error();
    m_lastErrorText = finished->errorString();
    handleFinishedReply();
    // Unless a redirect or a restart replaced it already.
    if (m_reply == finished)
        releaseReply();
}

void Request::releaseReply()
{
    disconnect(m_reply, nullptr, this, nullptr);
    m_reply->deleteLater();
    m_reply = nullptr;
}

void Request::handleFinishedReply()
{
    if (m_retryTimer && m_retryTimer->isActive())
        return; // a rate-limit retry is pending
    // A run whose outcome is settled (aborted, failed, or taking its local copy) follows no
    // redirect, not even to refuse it: it ends below as it stands, and the sink drops what it
    // took of the redirect's body.
    if (m_outcome == Outcome::Running && handleRedirect()) {
        qCDebug(m_logCategory) << logPrefix() << "Request redirected:" << m_url.toString();
        return;
    }

    switch (m_outcome) {
    case Outcome::Succeeded:
        qCDebug(m_logCategory) << logPrefix() << "Request failed but we are allowed to proceed:" << m_url.toString();
        endAfterSink([this] { emitSucceeded(); });
        return;
    case Outcome::Failed:
        qCDebug(m_logCategory) << logPrefix() << "Request failed in previous step:" << m_url.toString();
        failAfterSink(m_failReasonOverride.isEmpty() ? m_reply->errorString() : m_failReasonOverride);
        return;
    case Outcome::Aborted:
        qCDebug(m_logCategory) << logPrefix() << "Request aborted in previous step:" << m_url.toString();
        m_sink->abort();
        emitAborted();
        return;
    case Outcome::Running:
        finishTransfer();
        return;
    }
}

void Request::finishTransfer()
{
    // Whatever such a reply carries is a note about the file, never the file.
    if (refuseUnfollowedRedirect())
        return;
    // All of it is in: read at once into a buffer of its size. readAll() would grow its buffer
    // part by part, copying the body again at every step.
    const QByteArray rest = m_reply->read(m_reply->bytesAvailable());
    if (!countBodyBytes(rest.size())) {
        failAfterSink(oversizeFailure());
        return;
    }
    if (const QString shortBody = shortBodyFailure(); !shortBody.isEmpty()) {
        failAfterSink(shortBody);
        return;
    }
    if (!rest.isEmpty()) {
        qCDebug(m_logCategory) << logPrefix() << "Writing extra" << rest.size() << "bytes";
        const auto written = m_sink->write(rest);
        if (!written) {
            qCDebug(m_logCategory) << logPrefix() << "Request failed to write:" << m_url.toString();
            failAfterSink(written.error());
            return;
        }
    }
    // A file sink answers later, once the file is written out and in place; an abort or the
    // end of this request (which ends the sink) means no answer.
    m_finalizing = true;
    m_sink->finalize(*m_reply, [this](const Expected<void> &verdict) { finalized(verdict); });
    if (isTransferOver())
        emit transferEnded();
}

void Request::failAfterSink(const QString &reason)
{
    endAfterSink([this, reason] { emitFailed(reason); });
}

// A download ends once its temporary file is gone: whoever learns of the end may look at the
// folder, retry into the same place, or remove the folder.
void Request::endAfterSink(std::function<void()> end)
{
    // Asked before the abort, which forgets the transfer.
    m_diskWithoutRoom = m_sink->diskWithoutRoom();
    m_sink->abort();
    m_discarding = true;
    m_sink->whenDiscarded([self = QPointer<Request>(this), run = m_runCount, end = std::move(end)] {
        if (!self || !self->m_discarding || self->m_runCount != run)
            return; // aborted or started again meanwhile
        self->m_discarding = false;
        end();
    });
}

void Request::finalized(const Expected<void> &verdict)
{
    if (!m_finalizing || m_outcome != Outcome::Running)
        return;
    m_finalizing = false;
    if (!verdict) {
        qCDebug(m_logCategory) << logPrefix() << "Request failed to finalize:" << m_url.toString();
        failAfterSink(verdict.error());
        return;
    }
    qCDebug(m_logCategory) << logPrefix() << "Request succeeded:" << m_url.toString();
    if (const QString file = m_sink->unsyncedFile(); !file.isEmpty() && !m_syncLeftToJob) {
        syncThenSucceed(file);
        return;
    }
    emitSucceeded();
}

// On its own, a download makes its file durable before it says it has it.
void Request::syncThenSucceed(const QString &file)
{
    if (!m_syncWorker)
        m_syncWorker = std::make_unique<SerialWorker>();
    m_syncWorker->post([file] { return DownloadFile::syncAll({file}); },
                       [this](const Expected<void> &synced) {
                           if (m_outcome != Outcome::Running || !isRunning())
                               return; // aborted meanwhile
                           if (!synced)
                               emitFailed(synced.error());
                           else
                               emitSucceeded();
                       });
}

} // namespace Net
