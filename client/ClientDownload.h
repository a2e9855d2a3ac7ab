#pragma once

#include "net/Request.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QUrl>

#include <memory>

// One fetch of the managed client (its manifest or a client file) into memory. Client files are
// code the game runs, so only https addresses are fetched, along every redirect too; the body
// is capped and the transfer times out when it stalls.
class ClientDownload : public Net::Request {
    Q_OBJECT

public:
    ClientDownload(const QUrl &url, qint64 sizeCap);

    // The body, once the download has succeeded.
    QByteArray bytes() const { return *m_bytes; }

    // Whether the address may be fetched: https, or plain http to this machine where tests
    // allowed it.
    static bool isAllowed(const QUrl &url);
    // For tests, whose loopback server speaks plain http; never for other hosts.
    static void allowLoopbackHttp(bool allow);

protected:
    QNetworkReply *getReply(QNetworkRequest &request) override;

private:
    std::shared_ptr<QByteArray> m_bytes;
};
