#pragma once

#include "core/Expected.h"
#include "net/sinks/Sink.h"
#include "tests/net/StatusReply.h"

#include <QByteArrayList>
#include <QNetworkRequest>
#include <QTest>
#include <QUrl>

#include <optional>

// Ends a transfer through the sink and waits for its verdict (a file sink answers through the
// event loop, once its worker has written the file).
inline Expected<void> finalizeSink(Net::Sink &sink, QNetworkReply &reply)
{
    std::optional<Expected<void>> verdict;
    sink.finalize(reply, [&verdict](const Expected<void> &result) { verdict = result; });
    if (!QTest::qWaitFor([&verdict] { return verdict.has_value(); }, 10000))
        return Unexpected(QStringLiteral("The sink gave no verdict"));
    return *verdict;
}

// Runs one transfer through a sink the way a request does: init (a local copy that satisfies
// ends it there), the chunks, finalize with the given status, and an abort after any failure.
// Returns the first failure. sentRequest, when given, receives the request as init left it.
inline Expected<void> transferThroughSink(Net::Sink &sink, const QByteArrayList &chunks, int status,
                                          const StatusReply::Headers &headers = {},
                                          QNetworkRequest *sentRequest = nullptr)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1/file")));
    const auto outcome = sink.init(request);
    if (sentRequest)
        *sentRequest = request;
    if (!outcome)
        return Unexpected(outcome.error());
    if (*outcome == Net::Sink::InitOutcome::Satisfied)
        return {};
    const auto failed = [&sink](const QString &error) {
        sink.abort();
        return Unexpected(error);
    };
    for (const QByteArray &chunk : chunks) {
        if (auto written = sink.write(chunk); !written)
            return failed(written.error());
    }
    StatusReply reply(status, headers);
    if (auto finalized = finalizeSink(sink, reply); !finalized)
        return failed(finalized.error());
    return {};
}
