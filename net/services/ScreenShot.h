#pragma once

#include <QFileInfo>
#include <QString>

#include <memory>
#include <utility>

// One screenshot of an instance and what the image host answered for it. The upload fills
// in link, image id and delete hash; an album is made from the delete hashes.
struct ScreenShot {
    using Ptr = std::shared_ptr<ScreenShot>;

    explicit ScreenShot(QFileInfo file) : file(std::move(file)) {}

    QFileInfo file;
    QString link;
    QString imageId;
    QString deleteHash;
};
