#pragma once

#include "core/text/Json.h"
#include "net/SerialWorker.h"
#include "net/sinks/ByteArraySink.h"

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace Net::RPC {

// Collects the body like a byte-array sink, then, once the validators have passed, parses it
// into a typed result. A reply of many megabytes takes seconds to parse, which the request's
// thread (the interface thread) must not spend: such a parser runs on a worker, the result is
// stored and the verdict given on the request's thread, and an abort, a new transfer or the
// sink's end stop the parse and drop its answer. The result is shared with the creator, who
// reads it after success.
template <typename T>
class Sink : public ByteArraySink {
public:
    using Parser = std::function<Expected<T>(const QByteArray &)>;
    // For long replies: the parser gives up, with any answer, once `stop` is set, so that
    // whoever stops it does not wait for the whole parse.
    using StoppableParser = std::function<Expected<T>(const QByteArray &, const std::atomic_bool &stop)>;

    enum class Parsing {
        AtOnce,   // in finalize(): for a parser that fills objects it shares with that thread
        OnWorker, // for a parser that touches nothing but its own copies
    };

    explicit Sink(Parser parser, std::shared_ptr<T> result = std::make_shared<T>(),
                  Parsing parsing = Parsing::AtOnce)
        : Sink(stoppable(std::move(parser)), std::move(result), parsing)
    {
    }
    // Parses on a worker.
    explicit Sink(StoppableParser parser, std::shared_ptr<T> result = std::make_shared<T>())
        : Sink(std::move(parser), std::move(result), Parsing::OnWorker)
    {
    }
    ~Sink() override { stopParsing(); } // the worker's destructor then waits for the parse

    const std::shared_ptr<T> &result() const { return m_result; }

    Expected<InitOutcome> init(QNetworkRequest &request) override
    {
        stopParsing();
        return ByteArraySink::init(request);
    }

    void finalize(QNetworkReply &reply, Completion done) override
    {
        ByteArraySink::finalize(reply, [this, &done](Expected<void> checked) {
            if (!checked) {
                done(std::move(checked));
                return;
            }
            parse(std::move(done));
        });
    }

    void abort() override
    {
        stopParsing();
        ByteArraySink::abort();
    }

private:
    Sink(StoppableParser parser, std::shared_ptr<T> result, Parsing parsing)
        : m_parser(std::move(parser)), m_result(result ? std::move(result) : std::make_shared<T>()),
          m_parsing(parsing)
    {
        Q_ASSERT(m_parser);
    }

    static StoppableParser stoppable(Parser parser)
    {
        if (!parser)
            return {};
        return [parser = std::move(parser)](const QByteArray &bytes, const std::atomic_bool &) {
            return parser(bytes);
        };
    }

    void parse(Completion done)
    {
        if (!m_parser) {
            done(Unexpected(QCoreApplication::translate("Net::RPC::Sink", "No parser for the reply")));
            return;
        }
        if (m_parsing == Parsing::AtOnce) {
            const std::atomic_bool running(false);
            done(store(m_parser(*m_output, running)));
            return;
        }
        // JSON readers that read in place want a little readable room past the text; given
        // here, it spares them a copy of the whole body.
        if (Json::roomAfter(*m_output) < readersRoom)
            m_output->reserve(m_output->size() + readersRoom);
        m_stop = std::make_shared<std::atomic_bool>(false);
        // The worker holds its own reference to the bytes: a new transfer clears the array
        // for itself only.
        m_worker.post([parser = m_parser, bytes = QByteArray(*m_output),
                       stop = m_stop] { return parser(bytes, *stop); },
                      [this, done = std::move(done)](Expected<T> parsed) { done(store(std::move(parsed))); });
    }

    Expected<void> store(Expected<T> parsed)
    {
        if (!parsed)
            return Unexpected(parsed.error());
        *m_result = std::move(*parsed);
        return {};
    }

    void stopParsing()
    {
        if (m_stop)
            m_stop->store(true);
        m_stop.reset();
        m_worker.cancel();
    }

    static constexpr qsizetype readersRoom = 64;

    StoppableParser m_parser;
    std::shared_ptr<T> m_result;
    Parsing m_parsing;
    std::shared_ptr<std::atomic_bool> m_stop; // of the parse under way
    SerialWorker m_worker;                    // last: it goes first, waiting for a running parse
};

} // namespace Net::RPC
