#pragma once

#include "core/Expected.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

namespace ATLauncher {

enum class PackType { Public = 0, Private = 1 };

// One published version of a pack in ATLauncher's pack index.
struct IndexedVersion {
    QString version;
    QString minecraft;
};

// One element of ATLauncher's pack index ("packsnew.json").
struct IndexedPack {
    qint32 id = 0;
    qint32 position = 0;
    QString name;
    PackType type = PackType::Public;
    QList<IndexedVersion> versions;
    bool system = false;
    QString description;
    // The pack's web page ("websiteURL"), kept only when it is an http(s) address; else empty.
    QString websiteUrl;
    // The logo's file name: the name's ASCII letters and digits, lower-cased, with ".png".
    QString safeName;
};

// Both fill the record as they go and stop at the first member that is missing or of the wrong
// kind; the error names that key.
Expected<void> readIndexedPack(IndexedPack &pack, const QJsonObject &object);
Expected<void> readIndexedVersion(IndexedVersion &version, const QJsonObject &object);

} // namespace ATLauncher

Q_DECLARE_METATYPE(ATLauncher::IndexedPack)
