#pragma once

#include "net/sinks/Sink.h"

#include <memory>

namespace Net {

// Collects the body in memory. The array is shared with whoever asked for it, so it stays
// readable after the request is gone.
class ByteArraySink : public Sink {
public:
    explicit ByteArraySink(std::shared_ptr<QByteArray> output = std::make_shared<QByteArray>());

    Expected<InitOutcome> init(QNetworkRequest &request) override;
    Expected<void> write(const QByteArray &chunk) override;
    void finalize(QNetworkReply &reply, Completion done) override;
    void abort() override;
    bool keepsBodyInMemory() const override { return true; }

    const std::shared_ptr<QByteArray> &output() const { return m_output; }

protected:
    // The verdict on the collected body, given at once.
    virtual Expected<void> verdict();

    std::shared_ptr<QByteArray> m_output;
};

} // namespace Net
