#pragma once

#include "net/services/ImgurAPI.h"
#include "tests/common/TestHttpServer.h"

#include <QSet>

// The image host's API on loopback: POST "/3/image" answers each upload with a new id, link
// and delete hash, POST "/3/album" with an album id. Uploads can be made to fail or to hang.
class FakeImageHost {
public:
    FakeImageHost();

    bool isListening() const { return server.isListening(); }
    // Where pages send their uploads.
    ImgurAPI::Endpoint endpoint() const;

    // The upload of that file name is answered as the host refuses it.
    QSet<QString> refusedFiles;
    // Uploads get no answer until releaseHeld().
    bool holdUploads = false;
    // The album answer carries no id.
    bool albumWithoutId = false;
    void releaseHeld() { server.releaseStalled(); }

    QList<TestHttpRequest> uploads() const { return server.requests(QStringLiteral("/3/image")); }
    QList<TestHttpRequest> albums() const { return server.requests(QStringLiteral("/3/album")); }
    // The paths of every request, in the order received.
    QStringList paths() const;

    TestHttpServer server;

private:
    TestHttpReply upload(const TestHttpRequest &request);
    int m_uploads = 0;
};
