/*
 * Sends one request whose body is collected in memory through a shared byte array. The constructor
 * ties that array to the sink and sets the size cap; getReply then checks the address of a request
 * and gives it a time-out before the base class sends it.
 */
#include "client/ClientDownload.h"

#include "net/sinks/ByteArraySink.h"

#include <QHostAddress>
#include <QNetworkRequest>


namespace {

bool &loopbackHttpAllowed()
{
    // One flag for the whole process, off until allowLoopbackHttp turns it on.
    static bool allowed = false;
    return allowed;
}

// Without a configured time-out a stalled server would hold a launch forever.
constexpr int fallbackTransferTimeoutMs = 60 * 1000;

} // namespace

ClientDownload::ClientDownload(const QUrl &url, qint64 sizeCap)
    : Net::Request(url, Net::Request::NoOptions, QString()), m_bytes(std::make_shared<QByteArray>())
{
    setSink(std::make_unique<Net::ByteArraySink>(m_bytes));
    setSizeCap(sizeCap);
}

bool ClientDownload::isAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return loopbackHttpAllowed() && url.scheme() == QLatin1String("http") &&
           QHostAddress(url.host()) == QHostAddress(QHostAddress::LocalHost);
}

void ClientDownload::allowLoopbackHttp(bool allow)
{
    loopbackHttpAllowed() = allow;
}

// Asked for every transfer, the redirected ones included.
QNetworkReply *ClientDownload::getReply(QNetworkRequest &request)
{
    if (!isAllowed(request.url())) {
        sink()->abort();
        emitFailed(tr("Refusing to fetch %1: client files come only from https addresses")
                       .arg(request.url().toString()));
        return nullptr;
    }
    if (request.transferTimeout() == 0)
        request.setTransferTimeout(int(fallbackTransferTimeoutMs));
    return Net::Request::getReply(request);
}
