#pragma once

#include "net/Request.h"
#include "net/services/ScreenShot.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>

// Publishes screenshots on the image host: one request per image, then a hidden album.
namespace ImgurAPI {

struct AlbumResult {
    QString deleteHash;
    QString id;
};

// Where the image host's API is (ending with "/3/") and the client id sent to it.
struct Endpoint {
    QString apiBase;
    QString clientId;
};

// The values of the build information.
Endpoint defaultEndpoint();

// The file is opened only when the request is sent; a file that is gone by then fails the
// request. After success the string holds the image link and the screenshot its link, id and
// delete hash; a failed upload leaves the screenshot as it was.
std::pair<Net::Request::Ptr, std::shared_ptr<QString>>
makeUpload(ScreenShot::Ptr screenshot, const Endpoint &endpoint = defaultEndpoint());

// From screenshots uploaded already. The result is filled after success.
std::pair<Net::Request::Ptr, std::shared_ptr<AlbumResult>>
makeAlbum(QList<ScreenShot::Ptr> screenshots, const Endpoint &endpoint = defaultEndpoint());

} // namespace ImgurAPI
