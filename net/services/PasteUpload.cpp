/*
 * Turns a log into an upload request for one of four paste services, and the service's reply into
 * a link. Type::make censors the log, settles the base address and derives address, body and
 * headers from the kind; the request then carries a sink whose parser, picked by the same kind,
 * reads the reply. Each parser checks the fields its service has to send and passes the link
 * through one shared check. Failures travel as Unexpected values with a translated text. The
 * table's row order, the enum values and the switches have to agree.
 */
#include "net/services/PasteUpload.h"

#include "core/text/Json.h"
#include "core/logs/LogCensor.h"
#include "net/NetLogging.h"
#include "net/RawHeaderProxy.h"
#include "net/sinks/RpcSink.h"
#include "net/WebUrl.h"

#include <QDateTime>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace PasteUpload {

// A row's position is its kind's number, so the rows follow the enum: row 2 belongs to JsonPaste.
// A row put in the middle would send logs to the wrong service.
const QList<ServiceInfo> serviceTable = {
    {QStringLiteral("0x0.st"), QStringLiteral("https://0x0.st"), QString()},
    {QStringLiteral("hastebin"), QStringLiteral("https://hst.sh"), QStringLiteral("/documents")},
    {QStringLiteral("paste.gg"), QStringLiteral("https://paste.gg"), QStringLiteral("/api/v1/pastes")},
    {QStringLiteral("mclo.gs"), QStringLiteral("https://api.mclo.gs"), QStringLiteral("/1/log")},
};

namespace {

using Kind = Type::Kind;

// The JSON paste service takes uploads on a host of its own while links point to its web site.
const QString jsonPasteApiAddress = QStringLiteral("https://api.paste.gg/v1/pastes");

// Unknown has the value 4, one past the last row, so it is sorted out before the lookup; callers
// have to test for null.
const ServiceInfo *rowOf(Kind kind)
{
    return kind == Kind::Unknown ? nullptr : &serviceTable.at(int(kind));
}

// The caller gets a short text naming the upload address, while the full reply goes to the debug
// log.
Unexpected malformed(const QUrl &address, const QJsonDocument &reply)
{
    qCDebug(taskUploadLogC).noquote() << "Log upload failed:" << reply.toJson(QJsonDocument::Indented);
    return Unexpected(Type::tr("Error: %1 returned a malformed response body").arg(address.toString()));
}

// Every JSON service answers with an object; anything else is no reply of theirs.
Expected<QJsonDocument> parseJson(const QByteArray &body, const char *logText, const char *errorText)
{
    auto document = Json::parseDocumentOrError(body, QStringLiteral("Document"));
    if (!document) {
        qCDebug(taskUploadLogC) << logText << document.error();
        // The text is translated only here. Its literals are marked with the context
        // "PasteUpload", the one Type::tr looks in, and need a %1 for the parser's error.
        return Unexpected(Type::tr(errorText).arg(document.error()));
    }
    return document;
}

// The link goes to the clipboard and on to a browser: an error page served with a success
// status, or an address that is no web address, is no link.
Expected<QString> checkedLink(const QUrl &address, const QString &link)
{
    // An empty link passes as a success and reaches the caller of make() as an empty string; only
    // a text that is there has to be a web address.
    if (!link.isEmpty() && WebUrl::fromText(link).isEmpty()) {
        qCDebug(taskUploadLogC) << "Log upload failed:" << link;
        return Unexpected(Type::tr("Error: %1 returned a malformed response body").arg(address.toString()));
    }
    return link;
}

Expected<QString> parseFileHost(const QUrl &address, const QByteArray &body)
{
    // White space around the address, such as a closing line break, is not part of the link.
    return checkedLink(address, QString::fromUtf8(body).trimmed());
}

Expected<QString> parseHastebin(const QString &base, const QUrl &address, const QByteArray &body)
{
    auto document =
        parseJson(body, "hastebin server did not reply with JSON",
                  QT_TRANSLATE_NOOP("PasteUpload", "Failed to parse response from hastebin server: "
                                                   "expected JSON but got an invalid response. "
                                                   "Error: %1"));
    if (!document)
        return Unexpected(document.error());
    // For a document that is no object, object() is empty, so an array and an object without "key"
    // both end up as malformed.
    const QJsonValue key = document->object().value(QStringLiteral("key"));
    if (!key.isString())
        return malformed(address, *document);
    // The link hangs on the base, not on the upload address: the key "abc" gives the base plus
    // "/abc", without "/documents".
    return checkedLink(address, base + QLatin1Char('/') + key.toString());
}

Expected<QString> parseJsonPaste(const QString &base, const QUrl &address, const QByteArray &body)
{
    auto document =
        parseJson(body, "quendal server did not reply with JSON",
                  QT_TRANSLATE_NOOP("PasteUpload", "Failed to parse response from Quendal server: "
                                                   "expected JSON but got an invalid response. "
                                                   "Error: %1"));
    if (!document)
        return Unexpected(document.error());
    const QJsonObject root = document->object();
    const QJsonValue status = root.value(QStringLiteral("status"));
    if (!status.isString())
        return malformed(address, *document);
    if (status.toString() != QLatin1String("success")) {
        const QString code = root.value(QStringLiteral("error")).toString();
        const QJsonValue message = root.value(QStringLiteral("message"));
        // One arg() call fills all three markers in a single pass, so a "%2" inside the address or
        // the server's message stays plain text.
        return Unexpected(Type::tr("Error: %1 returned an error code: %2\nError message: %3")
                              .arg(address.toString(), code,
                                   message.isString() ? message.toString() : QStringLiteral("none")));
    }
    // Without an id the link would lead to no paste at all.
    const QJsonValue id = root.value(QStringLiteral("result")).toObject().value(QStringLiteral("id"));
    if (!id.isString() || id.toString().isEmpty())
        return malformed(address, *document);
    // Built on the base because uploads may go to another host: the id "x1" gives the base plus
    // "/p/anonymous/x1".
    return checkedLink(address, base + QStringLiteral("/p/anonymous/") + id.toString());
}

Expected<QString> parseLogHost(const QUrl &address, const QByteArray &body)
{
    auto document =
        parseJson(body, "vostrel server did not reply with JSON",
                  QT_TRANSLATE_NOOP("PasteUpload", "Failed to parse response from vostrel server: "
                                                   "expected JSON but got an invalid response. "
                                                   "Error: %1"));
    if (!document)
        return Unexpected(document.error());
    const QJsonObject root = document->object();
    const QJsonValue success = root.value(QStringLiteral("success"));
    // A missing "success" is undefined, not false; without this check it would pass for a refusal
    // by the service.
    if (!success.isBool())
        return malformed(address, *document);
    if (!success.toBool())
        return Unexpected(Type::tr("Error: %1 returned an error: %2")
                              .arg(address.toString(), root.value(QStringLiteral("error")).toString()));
    return checkedLink(address, root.value(QStringLiteral("url")).toString());
}

Net::RPC::Sink<QString>::Parser replyParser(Kind kind, const QString &base, const QUrl &address)
{
    // Captured by value: the parser runs on the reply, after make() has returned and its locals
    // are gone.
    return [kind, base, address](const QByteArray &body) -> Expected<QString> {
        switch (kind) {
        case Kind::FileHost:
            return parseFileHost(address, body);
        case Kind::Hastebin:
            return parseHastebin(base, address, body);
        case Kind::JsonPaste:
            return parseJsonPaste(base, address, body);
        case Kind::LogHost:
            return parseLogHost(address, body);
        case Kind::Unknown:
            break;
        }
        return Unexpected(Type::tr("Unknown paste type"));
    };
}

QHttpMultiPart *fileForm(const QByteArray &log)
{
    // The form has no parent, so ownership goes out with the returned pointer.
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral(R"(form-data; name="file"; filename="log.txt")"));
    file.setBody(log);
    form->append(file);
    return form;
}

QByteArray jsonPaste(const QString &log)
{
    const QJsonObject content{{QStringLiteral("format"), QStringLiteral("text")},
                              {QStringLiteral("value"), log}};
    const QJsonObject file{{QStringLiteral("name"), QStringLiteral("log.txt")},
                           {QStringLiteral("content"), content}};
    // Counted from now in UTC: a log sent on 1 January of a common year expires on 11 April.
    const QJsonObject root{
        {QStringLiteral("expires"), QDateTime::currentDateTimeUtc().addDays(100).toString(Qt::ISODate)},
        {QStringLiteral("files"), QJsonArray{file}},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace

// The range is checked before the cast, so -1 or 7 becomes Unknown and rowOf() gets either a valid
// row number or Unknown.
Type::Type(int value) : m_kind(value >= 0 && value <= 3 ? Kind(value) : Kind::Unknown) {}

QUrl Type::uploadAddress(const QString &baseAddress) const
{
    const ServiceInfo *row = rowOf(m_kind);
    // The body of an unknown kind refuses to be made, so nothing is sent there.
    if (!row)
        return QUrl(baseAddress);
    // Only the exact default text leads to the separate API host; another base is used itself,
    // with "/api/v1/pastes" appended.
    if (m_kind == Kind::JsonPaste && baseAddress == row->defaultBase)
        return QUrl(jsonPasteApiAddress);
    return QUrl(baseAddress + row->endpointPath);
}

Net::Request::Body Type::body(const QString &log) const
{
    switch (m_kind) {
    case Kind::FileHost:
        // The producer keeps the bytes, not a form: each call builds a new form for its caller to
        // own.
        return Net::Request::MultiPartProducer(
            [bytes = log.toUtf8()]() -> Expected<QHttpMultiPart *> { return fileForm(bytes); });
    case Kind::Hastebin:
        return log.toUtf8();
    case Kind::JsonPaste:
        return jsonPaste(log);
    // Every byte outside the unreserved set is escaped, so "+", "&", "=" and "%" in the log
    // reach the service as they are instead of turning into spaces or extra fields.
    case Kind::LogHost:
        // The log "a=1&b" is sent as "content=a%3D1%26b", a single field.
        return QByteArray("content=") + QUrl::toPercentEncoding(log);
    case Kind::Unknown:
        break;
    }
    // A producer that only fails lets make() return a request for an unknown kind too; the error
    // comes up when the body is asked for.
    return Net::Request::BytesProducer(
        []() -> Expected<QByteArray> { return Unexpected(tr("Unknown paste type")); });
}

QList<Net::HeaderPair> Type::headers() const
{
    switch (m_kind) {
    case Kind::Hastebin:
        return {{"Content-Type", "text/plain"}};
    case Kind::JsonPaste:
        return {{"Content-Type", "application/json"}};
    case Kind::LogHost:
        return {{"Content-Type", "application/x-www-form-urlencoded"}};
    case Kind::FileHost: // the multipart body brings its own
    case Kind::Unknown:
        break;
    }
    return {};
}

std::pair<Net::Request::Ptr, std::shared_ptr<QString>> Type::make(QString log, QString baseAddress) const
{
    // Nothing of the log may reach a body before its secrets are gone.
    LogCensor::censorLogText(log);
    // Has to come before the address and the parser are made, since both use the final base. An
    // unknown kind has no default, so its base stays as given.
    if (const ServiceInfo *row = rowOf(m_kind); row && baseAddress.isEmpty())
        baseAddress = row->defaultBase;
    const QUrl address = uploadAddress(baseAddress);

    Net::Request::Ptr request(new Net::Request(Net::Request::Spec{
        Net::Request::Operation::Post, address, body(log), Net::Request::NoOptions, QString()}));
    auto sink = std::make_unique<Net::RPC::Sink<QString>>(replyParser(m_kind, baseAddress, address));
    // Fetched while the sink is still at hand; the next line moves it into the request.
    std::shared_ptr<QString> link = sink->result();
    request->setSink(std::move(sink));
    request->setSizeCap(replySizeCap);
    // A file upload has no pairs and gets no proxy, which leaves the Content-Type with its
    // boundary to the form.
    if (const auto pairs = headers(); !pairs.isEmpty())
        request->attachHeaderProxy(std::make_unique<Net::RawHeaderProxy>(pairs));
    return {request, link};
}

} // namespace PasteUpload
