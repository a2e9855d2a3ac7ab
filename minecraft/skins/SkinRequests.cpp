/*
 * Builds the HTTP requests that remove or upload a skin and set or hide a cape. Each builder
 * chooses a verb, a path below the services base address and a body, then passes them to one
 * shared helper that adds the sink, the authorization header and the log category. The upload
 * alone hands over a callback instead of a finished body.
 */
#include "minecraft/skins/SkinRequests.h"

#include "core/AppServices.h"
#include "net/sinks/DummySink.h"
#include "net/RawHeaderProxy.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>

Q_LOGGING_CATEGORY(taskMinecraftSkinsLogC, "launcher.task.minecraft.skins")

namespace SkinRequests {

namespace {

QUrl servicesUrl(const QString &path)
{
    // Joined as plain text: no slash is added or dropped between the base and the path, so each
    // path here brings its own leading slash.
    return QUrl(AppServices::loginServicesInUse().minecraftServicesBase + path);
}

Net::Request::Ptr makeRequest(const QString &token, Net::Request::Operation operation, const QUrl &url,
                              Net::Request::Body body)
{
    Net::Request::Ptr request(new Net::Request(Net::Request::Spec{operation, url, std::move(body), {}, {}}));
    request->setSink(std::make_unique<Net::DummySink>());
    request->attachHeaderProxy(std::make_unique<Net::RawHeaderProxy>(
        QList<Net::HeaderPair>{{"Authorization", QStringLiteral("Bearer %1").arg(token).toLocal8Bit()}}));
    request->setLogCategory(&taskMinecraftSkinsLogC);
    return request;
}

// Builds the form with its two parts, "file" and "variant". The caller takes ownership of the
// result; on failure nothing has been allocated for it yet.
Expected<QHttpMultiPart *> uploadBody(const QString &path, const QString &variant)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        qCWarning(taskMinecraftSkinsLogC) << "Could not open file" << path << "for reading:" << file->errorString();
        return Unexpected(QCoreApplication::translate("SkinRequests", "Could not open file %1 for reading: %2")
                              .arg(path, file->errorString()));
    }
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart skin;
    skin.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/png"));
    skin.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"skin.png\""));
    skin.setBodyDevice(file.get());
    // The part only points at the device and reads it during sending, so the file must stay open
    // until then; as a child of the form it is closed and deleted with it.
    file.release()->setParent(multiPart);
    QHttpPart model;
    model.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"variant\""));
    model.setBody(variant.toUtf8());
    multiPart->append(skin);
    multiPart->append(model);
    return multiPart;
}

} // namespace

Net::Request::Ptr resetSkin(const QString &token)
{
    return makeRequest(token, Net::Request::Operation::Delete, servicesUrl(QStringLiteral("/minecraft/profile/skins/active")),
                       std::monostate());
}

Net::Request::Ptr makeSkinUploadRequest(const QString &token, const QString &path, const QString &variant)
{
    // Path and variant are captured by value because the callback outlives this call.
    return makeRequest(token, Net::Request::Operation::Post, servicesUrl(QStringLiteral("/minecraft/profile/skins")),
                       Net::Request::MultiPartProducer([path, variant] { return uploadBody(path, variant); }));
}

Net::Request::Ptr changeCape(const QString &token, const QString &capeId)
{
    const QUrl url = servicesUrl(QStringLiteral("/minecraft/profile/capes/active"));
    // Hiding is a DELETE without a body; wearing is a PUT of {"capeId":"<id>"} to the same
    // address.
    if (capeId.isEmpty())
        return makeRequest(token, Net::Request::Operation::Delete, url, std::monostate());
    const QJsonObject body{{QStringLiteral("capeId"), capeId}};
    return makeRequest(token, Net::Request::Operation::Put, url, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

} // namespace SkinRequests
