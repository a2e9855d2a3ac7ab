/*
 * Gathers a reply's body in a shared array, feeds each chunk to the validators as well and reports
 * their verdict at the end.
 */
#include "net/sinks/ByteArraySink.h"

#include <QCoreApplication>
#include <QNetworkReply>

namespace Net {

// A null output is replaced, so the methods below use the array unchecked.
ByteArraySink::ByteArraySink(std::shared_ptr<QByteArray> output)
    : m_output(output ? std::move(output) : std::make_shared<QByteArray>())
{
}

Expected<Sink::InitOutcome> ByteArraySink::init(QNetworkRequest &)
{
    // Emptied in place: whoever shares the array keeps the same one, without an earlier run's
    // bytes.
    m_output->clear();
    initValidators();
    return InitOutcome::Proceed;
}

Expected<void> ByteArraySink::write(const QByteArray &chunk)
{
    m_output->append(chunk);
    writeValidators(chunk);
    return {};
}

void ByteArraySink::finalize(QNetworkReply &reply, Completion done)
{
    // A checked body that never came is no body that passed its check.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without validators an empty reply goes on to the verdict like any other.
    if (isBodyless(status) && m_output->isEmpty() && !validators().isEmpty()) {
        done(Unexpected(QCoreApplication::translate("Net::ByteArraySink", "The server sent no content for %1 (HTTP %2)")
                            .arg(reply.url().toString())
                            .arg(status)));
        return;
    }
    done(verdict());
}

Expected<void> ByteArraySink::verdict()
{
    return finalizeValidators();
}

void ByteArraySink::abort()
{
    abortValidators();
}

} // namespace Net
