#pragma once

#include <QByteArray>
#include <QList>

class QNetworkRequest;

namespace Net {

// A raw request header: its name and its value.
struct HeaderPair {
    QByteArray headerName;
    QByteArray headerValue;
};

// Supplies extra raw headers for each transfer of a request. Used on the GUI thread only.
class HeaderProxy {
public:
    virtual ~HeaderProxy() = default;

    // The headers to set on the prepared request, in order; a later pair with the same name
    // replaces an earlier one.
    virtual QList<HeaderPair> headers(const QNetworkRequest &request) const = 0;

    // A proxy that picks its headers by the host a transfer goes to is asked on every
    // transfer. Any other is asked only while the request stays on the host it was made for,
    // so fixed credentials never follow a redirect to another server.
    virtual bool choosesByHost() const { return false; }
};

} // namespace Net
