/*
 * Runs one share-code request at a time and reports how it ended through finished(). start()
 * replaces the job that is held, the sink reads the reply through readReply() into the shared
 * result, and the succeeded handler passes that on. A set m_job is what isRunning() reports, so
 * the ending handlers drop the job before they emit, which lets a slot start the next lookup at
 * once.
 */
#include "modplatform/atlauncher/ShareCodeLookup.h"

#include "core/AppServices.h"
#include "modplatform/ReplyEntries.h"
#include "net/sinks/RpcSink.h"

#include <QDebug>
#include <QUrl>

namespace ATLauncher {

ShareCodeLookup::ShareCodeLookup(QObject *parent) : QObject(parent) {}

ShareCodeLookup::~ShareCodeLookup()
{
    dropJob();
}

QUrl ShareCodeLookup::address(const QString &code)
{
    // Encoded as one segment: a code with "/", "?" or "#" must not reach another endpoint.
    const QString base = AppServices::platformServicesInUse().atlApiBase;
    // Percent-encoding keeps only letters, digits and "-._~", so the code "a/b?c" goes out as
    // "share-codes/a%2Fb%3Fc".
    return QUrl(base + QStringLiteral("share-codes/") + QString::fromLatin1(QUrl::toPercentEncoding(code)),
                QUrl::StrictMode);
}

void ShareCodeLookup::start(const QString &code)
{
    dropJob();
    AppServices *services = AppServices::instance();
    m_job = makeShared<NetJob>(QStringLiteral("Atl::Request"), services ? services->network() : nullptr);
    Net::Request::Spec spec;
    spec.url = address(code);
    spec.options = Net::Request::ApiHeaders;
    auto request = makeShared<Net::Request>(spec);
    // Each lookup gets its own result object, so its answer is kept apart from that of a lookup it
    // replaced.
    m_result = std::make_shared<Result>();
    // Read on a worker: the interface thread only takes the code that was read.
    request->setSink(std::make_unique<Net::RPC::Sink<Result>>(
        [](const QByteArray &bytes) -> Expected<Result> { return readReply(bytes); }, m_result,
        Net::RPC::Sink<Result>::Parsing::OnWorker));
    m_job->addRequest(request);
    connect(m_job.get(), &Task::succeeded, this, [this] {
        // Copied out first, because dropJob() resets m_result.
        const Result result = m_result ? *m_result : Result{};
        dropJob();
        emit finished(result);
    });
    connect(m_job.get(), &Task::failed, this, [this] {
        dropJob();
        emit finished({});
    });
    connect(m_job.get(), &Task::aborted, this, [this] {
        dropJob();
        emit finished({});
    });
    m_job->start();
}

// Runs on a worker, so it is static and touches no member. Failures come back as a Result with
// found false rather than as an error, so they still end in the succeeded handler.
ShareCodeLookup::Result ShareCodeLookup::readReply(const QByteArray &reply)
{
    const auto document = ReplyEntries::parseWhole(reply, QStringLiteral("Document"), ReplyEntries::recordCap);
    if (!document) {
        qWarning() << "Error while parsing JSON response from ATL:" << document.error();
        qWarning() << reply;
        return {};
    }
    ShareCodeResponse response;
    if (auto read = readShareCodeResponse(document->object(), response); !read) {
        qDebug() << reply;
        qWarning() << "Error while reading response from ATLauncher:" << read.error();
        return {};
    }
    if (response.error) {
        qWarning() << "ATLauncher API Response Error" << response.message;
        return {};
    }
    return {true, response.data};
}

void ShareCodeLookup::dropJob()
{
    if (!m_job)
        return;
    // Released first, so that the abort's own ending finds no job and reports nothing twice.
    const NetJob::Ptr job = std::move(m_job);
    m_result.reset();
    // The local pointer keeps the job alive through the abort. Were the handlers still connected,
    // the abort of a replaced lookup would emit finished().
    disconnect(job.get(), nullptr, this, nullptr);
    if (job->isRunning())
        job->abort();
}

} // namespace ATLauncher
