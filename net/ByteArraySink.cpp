/*
 * Collects a reply's body in a byte array shared with the caller and feeds the same chunks to the
 * validators, whose verdict becomes the transfer's result.
 */
#include "net/ByteArraySink.h"

namespace Net {

ByteArraySink::ByteArraySink(std::shared_ptr<QByteArray> output)
    : m_output(output ? std::move(output) : std::make_shared<QByteArray>())
{
}

Expected<Sink::InitOutcome> ByteArraySink::init(QNetworkRequest &)
{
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

void ByteArraySink::finalize(QNetworkReply &, Completion done)
{
    done(verdict());
}

Expected<void> ByteArraySink::verdict()
{
    return finalizeValidators();
}

void ByteArraySink::abort()
{
    // The bytes received so far stay in the array until the next init.
    abortValidators();
}

} // namespace Net
