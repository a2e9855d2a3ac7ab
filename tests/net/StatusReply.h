#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>

// A finished reply with a given HTTP status and headers and no body, for driving sinks
// without any network.
class StatusReply : public QNetworkReply {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    explicit StatusReply(int status, const Headers &headers = {})
    {
        if (status > 0)
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        for (const auto &header : headers)
            setRawHeader(header.first, header.second);
        open(QIODevice::ReadOnly);
        setFinished(true);
    }

    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};
