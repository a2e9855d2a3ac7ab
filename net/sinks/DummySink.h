#pragma once

#include "net/sinks/Sink.h"

namespace Net {

// Drops the body; the transfer succeeds whatever it carried.
class DummySink : public Sink {
public:
    Expected<InitOutcome> init(QNetworkRequest &) override { return InitOutcome::Proceed; }
    Expected<void> write(const QByteArray &) override { return {}; }
    void finalize(QNetworkReply &, Completion done) override { done({}); }
    void abort() override {}
};

} // namespace Net
