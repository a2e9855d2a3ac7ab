/*
 * Stands in for the Imgur API on a test server, answering image uploads and album requests with
 * JSON. Its handlers read refusedFiles, albumWithoutId and holdUploads when a request arrives, so
 * a test can change the answers after construction. The paths of the requests received can be read
 * back in the order the server lists them.
 */
#include "tests/ui/pages/FakeImageHost.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

TestHttpReply jsonReply(const QJsonObject &object)
{
    return TestHttpReply::ok(QJsonDocument(object).toJson(QJsonDocument::Compact))
        .header("Content-Type", "application/json");
}

} // namespace

FakeImageHost::FakeImageHost()
{
    // Both handlers capture this, so the object must stay at the same address while the server can
    // call them.
    server.on(QStringLiteral("/3/image"), [this](const TestHttpRequest &request) { return upload(request); });
    server.on(QStringLiteral("/3/album"), [this](const TestHttpRequest &) {
        QJsonObject data{{QStringLiteral("deletehash"), QStringLiteral("albumhash")}};
        if (!albumWithoutId)
            data.insert(QStringLiteral("id"), QStringLiteral("album 1"));
        return jsonReply({{QStringLiteral("success"), !albumWithoutId}, {QStringLiteral("data"), data}});
    });
}

ImgurAPI::Endpoint FakeImageHost::endpoint() const
{
    return {server.url(QStringLiteral("/3/")).toString(), QStringLiteral("test-client")};
}

QStringList FakeImageHost::paths() const
{
    QStringList paths;
    for (const TestHttpRequest &request : server.requests())
        paths.append(request.path);
    return paths;
}

TestHttpReply FakeImageHost::upload(const TestHttpRequest &request)
{
    // A refusal matches the file name in the request body, leaves the upload counter alone and
    // still goes out through TestHttpReply::ok; only the JSON says it failed.
    for (const QString &name : refusedFiles) {
        if (request.body.contains("filename=\"" + name.toUtf8() + '"'))
            return jsonReply({{QStringLiteral("success"), false},
                              {QStringLiteral("data"), QJsonObject{{QStringLiteral("error"), QStringLiteral("too big")}}}});
    }
    // Counts accepted uploads from one, so the first gets img1 and dh1, even when its reply is
    // then stalled.
    const QString n = QString::number(++m_uploads);
    const TestHttpReply reply = jsonReply(
        {{QStringLiteral("success"), true},
         {QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), QStringLiteral("img") + n},
                                              {QStringLiteral("link"), QStringLiteral("https://i.example.test/img") + n + QStringLiteral(".png")},
                                              {QStringLiteral("deletehash"), QStringLiteral("dh") + n}}}});
    return holdUploads ? reply.stalled() : reply;
}
