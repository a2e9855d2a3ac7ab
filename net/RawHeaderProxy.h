#pragma once

#include "net/HeaderProxy.h"

#include <utility>

namespace Net {

// Adds a fixed list of headers to every transfer, such as a bearer token or a client id.
class RawHeaderProxy : public HeaderProxy {
public:
    explicit RawHeaderProxy(QList<HeaderPair> headers) : m_headers(std::move(headers)) {}

    QList<HeaderPair> headers(const QNetworkRequest &) const override { return m_headers; }

private:
    QList<HeaderPair> m_headers;
};

} // namespace Net
