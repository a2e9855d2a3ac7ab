#pragma once

#include <QString>

#include <memory>

// One downloadable file as the game's version format describes it. Never changed once read,
// so version files and launch profiles share records freely.
struct MojangDownloadInfo {
    using Ptr = std::shared_ptr<MojangDownloadInfo>;

    // The path the vendor suggests; a null text when the record had none, so it is written
    // back the way it was read.
    QString path;
    QString url;
    // 40 hexadecimal digits; may be empty.
    QString sha1;
    qint32 size = 0;
};
