#pragma once

#include "net/sinks/ByteArraySink.h"

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <utility>

namespace Net::RPC {

// Collects the body like a byte-array sink, then parses it into a typed result once the
// validators have passed. The result is shared with the creator, who reads it after success.
template <typename T>
class Sink : public ByteArraySink {
public:
    using Parser = std::function<Expected<T>(const QByteArray &)>;

    explicit Sink(Parser parser, std::shared_ptr<T> result = std::make_shared<T>())
        : m_parser(std::move(parser)), m_result(result ? std::move(result) : std::make_shared<T>())
    {
        Q_ASSERT(m_parser);
    }

    const std::shared_ptr<T> &result() const { return m_result; }

protected:
    Expected<void> verdict() override
    {
        if (auto validated = ByteArraySink::verdict(); !validated)
            return validated;
        if (!m_parser)
            return Unexpected(QCoreApplication::translate("Net::RPC::Sink", "No parser for the reply"));
        Expected<T> parsed = m_parser(*m_output);
        if (!parsed)
            return Unexpected(parsed.error());
        *m_result = std::move(*parsed);
        return {};
    }

private:
    Parser m_parser;
    std::shared_ptr<T> m_result;
};

} // namespace Net::RPC
