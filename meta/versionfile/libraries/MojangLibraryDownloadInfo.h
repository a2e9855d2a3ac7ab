#pragma once

#include "meta/versionfile/MojangDownloadInfo.h"

#include <QMap>
#include <QString>

#include <memory>

// A library's "downloads" section: its main file and its files per classifier (natives).
struct MojangLibraryDownloadInfo {
    using Ptr = std::shared_ptr<MojangLibraryDownloadInfo>;

    MojangDownloadInfo::Ptr artifact;
    QMap<QString, MojangDownloadInfo::Ptr> classifiers;

    // The artifact for a null classifier, else that classifier's file; null when there is
    // none. Never adds entries, so a library looked up is written back unchanged.
    MojangDownloadInfo::Ptr downloadFor(const QString &classifier) const;
};
