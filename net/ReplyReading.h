#pragma once

#include "core/Expected.h"
#include "net/Request.h"
#include "net/sinks/RpcSink.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace Net {

// What a worker read from a reply. A reply that cannot be read is not a failed request (the
// user would be offered to retry a reply that reads no better the second time): the request
// succeeds and the reading holds the reason.
template <typename T> struct ReplyReading {
    Expected<T> value = Unexpected(QString());
};

// Runs on a worker, touching nothing but its own copies; gives up, with any answer, once `stop`
// is set.
template <typename T>
using ReplyReader = std::function<Expected<T>(const QByteArray &bytes, const std::atomic_bool &stop)>;

// Has the request's reply read by `read` on a worker into `reading` before the request ends;
// an abort, a new transfer or the request's end stop the reading and drop its answer.
template <typename T>
void readReplyOnWorker(Request &request, ReplyReader<T> read, const std::shared_ptr<ReplyReading<T>> &reading)
{
    using ReadingSink = RPC::Sink<ReplyReading<T>>;
    typename ReadingSink::StoppableParser parser = [read = std::move(read)](const QByteArray &bytes,
                                                                            const std::atomic_bool &stop) {
        return Expected<ReplyReading<T>>(ReplyReading<T>{read(bytes, stop)});
    };
    request.setSink(std::make_unique<ReadingSink>(std::move(parser), reading));
}

// A GET whose reply is read on a worker; the reading is complete when the request succeeded.
template <typename T>
std::pair<Request::Ptr, std::shared_ptr<ReplyReading<T>>>
makeReadingDownload(const QUrl &url, Request::Options options, ReplyReader<T> read)
{
    Request::Ptr request = Request::makeByteArrayDownload(url, options).first;
    auto reading = std::make_shared<ReplyReading<T>>();
    readReplyOnWorker(*request, std::move(read), reading);
    return {request, reading};
}

} // namespace Net
