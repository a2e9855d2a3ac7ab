#pragma once

#include "net/Request.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

// Uploads a (censored) log to a paste service and finds the public link in the reply.
namespace PasteUpload {

// One paste service: how it is shown and where it is reached. The endpoint path is appended
// to the base address as it is.
struct ServiceInfo {
    QString name;
    QString defaultBase; // https, without a trailing slash
    QString endpointPath;
};

// The most of a service's reply that is read: it only names the paste's link.
inline constexpr qint64 replySizeCap = 64 * 1024;

// Indexed by the kind of service, 0 to 3.
extern const QList<ServiceInfo> serviceTable;

// The kind of paste service, as the "PastebinType" setting holds it.
class Type {
    Q_DECLARE_TR_FUNCTIONS(PasteUpload)

public:
    enum class Kind : quint8 {
        FileHost = 0,  // multipart file, the reply is the link
        Hastebin = 1,  // plain text, the reply holds a key
        JsonPaste = 2, // JSON document, the reply holds an id
        LogHost = 3,   // form field "content", the reply holds the link
        Unknown = 4,
    };

    // 0 to 3 name a service; every other value is Unknown.
    explicit Type(int value);

    Kind kind() const { return m_kind; }
    bool isValid() const { return m_kind != Kind::Unknown; }

    // Censors the log, then builds the upload. An empty base address means the service's
    // default. After the request has succeeded the string holds the link (empty when the
    // service sent none); the request owns it, so it lives as long as the request. A request
    // for an unknown kind fails when started, before anything is sent.
    std::pair<Net::Request::Ptr, std::shared_ptr<QString>> make(QString log, QString baseAddress) const;

private:
    QUrl uploadAddress(const QString &baseAddress) const;
    Net::Request::Body body(const QString &log) const;
    QList<Net::HeaderPair> headers() const;

    Kind m_kind;
};

} // namespace PasteUpload
