/*
 * Builds the two kinds of request that publish screenshots and turns their replies into results.
 * makeUpload() posts one image file as a multipart form; makeAlbum() posts a list of uploaded
 * images. Each returns the request together with a shared result that belongs to its sink. The two
 * are joined only through the ScreenShot objects: parseUpload() writes the delete hash into them
 * and albumForm() reads it back, so an album request must be sent after its uploads were answered.
 * Bodies come from callbacks, so building a request opens no file.
 */
#include "net/services/ImgurAPI.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/text/Json.h"
#include "net/NetLogging.h"
#include "net/RawHeaderProxy.h"
#include "net/sinks/RpcSink.h"
#include "net/WebUrl.h"

#include <QCoreApplication>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>

namespace ImgurAPI {

namespace {

QByteArray authorization(const Endpoint &endpoint)
{
    return QStringLiteral("Client-ID %1").arg(endpoint.clientId).toUtf8();
}

// A quoted-string of a part header: the name may hold quotes or line breaks, which must not
// end the header early.
QByteArray quoted(const QString &text)
{
    QString escaped = text;
    // Backslashes go first, because escaping the quotes adds new ones. The name a"b becomes a\"b;
    // in the other order its added backslash would be doubled and the quote would end the string.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    escaped.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return '"' + escaped.toUtf8() + '"';
}

// The name goes into the header unescaped, so it must hold no quotes or line breaks; both callers
// pass fixed words.
QHttpPart formField(const QByteArray &name, const QByteArray &value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"" + name + '"');
    part.setBody(value);
    return part;
}

// The form is returned without a parent, so whoever receives the pointer has to take it over. The
// open file is its child and lives exactly as long as the form does.
Expected<QHttpMultiPart *> uploadForm(const ScreenShot &screenshot)
{
    const QString path = screenshot.file.absoluteFilePath();
    // Held here until the form exists, so the early return below frees it.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        qCWarning(taskUploadLogC) << "Could not open file" << path << "for reading:" << file->errorString();
        return Unexpected(QCoreApplication::translate("ImgurAPI", "Could not open file %1 for reading: %2")
                              .arg(path, file->errorString()));
    }

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart image;
    image.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/png"));
    // The name only: the absolute path would tell the host the user's account name.
    image.setRawHeader("Content-Disposition",
                       "form-data; name=\"image\"; filename=" + quoted(screenshot.file.fileName()));
    image.setBodyDevice(file.get());
    // The part only refers to its device and reads it while the form is being sent. As the form's
    // child the file stays open until then and is closed when the form is deleted.
    file.release()->setParent(form);
    form->append(image);
    form->append(formField("type", "file"));
    form->append(formField("title", screenshot.file.baseName().toUtf8()));
    return form;
}

Expected<QJsonObject> replyObject(const QByteArray &body)
{
    auto document = Json::parseDocumentOrError(body, QStringLiteral("Document"));
    if (!document) {
        qCDebug(taskUploadLogC) << "imgur server did not reply with JSON" << document.error();
        return Unexpected(QStringLiteral("Invalid json reply"));
    }
    // A JSON root that is not an object comes out as an empty object here, which the callers then
    // refuse because it has no "success".
    return document->object();
}

// The host's own explanation, when it sent one.
QString withHostMessage(const QString &text, const QJsonObject &reply)
{
    // A missing or mistyped step yields an empty value instead of an error, so no level needs its
    // own check. With an error of "Over limit" the text becomes "Failed to create album: Over
    // limit".
    const QJsonValue error = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("error"));
    return error.isString() && !error.toString().isEmpty() ? text + QStringLiteral(": ") + error.toString()
                                                           : text;
}

Expected<QString> parseUpload(ScreenShot &screenshot, const QByteArray &body)
{
    auto reply = replyObject(body);
    if (!reply)
        return Unexpected(reply.error());
    const QJsonObject data = reply->value(QStringLiteral("data")).toObject();
    const QString link = data.value(QStringLiteral("link")).toString();
    // A success without a web link is no upload the user could share (the link goes to the
    // clipboard and on to a browser).
    if (!reply->value(QStringLiteral("success")).toBool() || WebUrl::fromText(link).isEmpty()) {
        qCDebug(taskUploadLogC).noquote()
            << "Screenshot upload not successful:" << QJsonDocument(*reply).toJson(QJsonDocument::Indented);
        return Unexpected(
            withHostMessage(QStringLiteral("Screenshot was not uploaded successfully"), *reply));
    }
    // The screenshot is written only after every check has passed; an assignment moved above them
    // would break the promise that a failed upload leaves it unchanged.
    screenshot.imageId = data.value(QStringLiteral("id")).toString();
    screenshot.link = link;
    screenshot.deleteHash = data.value(QStringLiteral("deletehash")).toString();
    return link;
}

Expected<AlbumResult> parseAlbum(const QByteArray &body)
{
    auto reply = replyObject(body);
    if (!reply)
        return Unexpected(reply.error());
    const QJsonObject data = reply->value(QStringLiteral("data")).toObject();
    // The values follow the member order of AlbumResult, delete hash before id. Both are strings,
    // so a swap would compile unnoticed.
    AlbumResult result{data.value(QStringLiteral("deletehash")).toString(),
                       data.value(QStringLiteral("id")).toString()};
    // Without an id there is no album to link to.
    if (!reply->value(QStringLiteral("success")).toBool() || result.id.isEmpty()) {
        qCDebug(taskUploadLogC).noquote() << QJsonDocument(*reply).toJson(QJsonDocument::Indented);
        return Unexpected(withHostMessage(QStringLiteral("Failed to create album"), *reply));
    }
    return result;
}

// The key is repeated for each image, and the separator carries it for all but the first. Hashes
// a1 and b2 give "deletehashes=a1&deletehashes=b2&title=Minecraft%20Screenshots&privacy=hidden".
// The title is percent-encoded by hand, since the string is sent as it stands.
QByteArray albumForm(const QList<ScreenShot::Ptr> &screenshots)
{
    QStringList hashes;
    for (const auto &screenshot : screenshots)
        hashes.append(screenshot->deleteHash);
    return (QStringLiteral("deletehashes=") + hashes.join(QStringLiteral("&deletehashes=")) +
            QStringLiteral("&title=Minecraft%20Screenshots&privacy=hidden"))
        .toUtf8();
}

} // namespace

// Runs anew for each makeUpload() or makeAlbum() call that names no endpoint, as default arguments
// are evaluated per call.
Endpoint defaultEndpoint()
{
    return {AppServices::platformServicesInUse().imgurApiBase, BuildInfo::current().imgurClientId};
}

std::pair<Net::Request::Ptr, std::shared_ptr<QString>> makeUpload(ScreenShot::Ptr screenshot,
                                                                  const Endpoint &endpoint)
{
    // Plain concatenation, so the base has to end with a slash: ".../3/" gives ".../3/image",
    // while ".../3" would give ".../3image".
    const QUrl address(endpoint.apiBase + QStringLiteral("image"));
    // The producer and the sink below capture the same screenshot: one reads its file when the
    // body is needed, the other stores the reply's values in it.
    Net::Request::Body body = Net::Request::MultiPartProducer(
        [screenshot]() -> Expected<QHttpMultiPart *> { return uploadForm(*screenshot); });
    Net::Request::Ptr request(new Net::Request(Net::Request::Spec{
        Net::Request::Operation::Post, address, std::move(body), Net::Request::NoOptions, {}}));

    auto sink = std::make_unique<Net::RPC::Sink<QString>>(
        [screenshot](const QByteArray &reply) { return parseUpload(*screenshot, reply); });
    // Taken before the sink is moved into the request, after which this pointer is null.
    std::shared_ptr<QString> link = sink->result();
    request->setSink(std::move(sink));
    request->attachHeaderProxy(std::make_unique<Net::RawHeaderProxy>(
        QList<Net::HeaderPair>{{"Authorization", authorization(endpoint)}, {"Accept", "application/json"}}));
    return {request, link};
}

std::pair<Net::Request::Ptr, std::shared_ptr<AlbumResult>> makeAlbum(QList<ScreenShot::Ptr> screenshots,
                                                                     const Endpoint &endpoint)
{
    const QUrl address(endpoint.apiBase + QStringLiteral("album"));
    // The hashes are read when the request is sent, after the uploads have filled them in.
    Net::Request::Body body = Net::Request::BytesProducer(
        [screenshots = std::move(screenshots)]() -> Expected<QByteArray> { return albumForm(screenshots); });
    Net::Request::Ptr request(new Net::Request(Net::Request::Spec{
        Net::Request::Operation::Post, address, std::move(body), Net::Request::NoOptions, {}}));

    // Unlike the upload's parser this one needs no captured state: the album's values go only into
    // the result, not into the screenshots.
    auto sink = std::make_unique<Net::RPC::Sink<AlbumResult>>(&parseAlbum);
    std::shared_ptr<AlbumResult> result = sink->result();
    request->setSink(std::move(sink));
    // The body is plain bytes, so its type has to be named here. The upload sets none, because Qt
    // derives the type of a multipart form, with its boundary, from the form itself.
    request->attachHeaderProxy(std::make_unique<Net::RawHeaderProxy>(
        QList<Net::HeaderPair>{{"Content-Type", "application/x-www-form-urlencoded"},
                               {"Authorization", authorization(endpoint)},
                               {"Accept", "application/json"}}));
    return {request, result};
}

} // namespace ImgurAPI
