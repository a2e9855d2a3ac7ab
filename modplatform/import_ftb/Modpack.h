#pragma once

#include "core/Expected.h"
#include "minecraft/modindex/ModLoaderType.h"

#include <QByteArray>
#include <QIcon>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

// The instances of the FTB desktop app, each in a folder of its own: "instance.json", the loader
// targets of "version.json", and a picture ("folder.jpg", or the app's typed "logo" file). Only
// read, never written.
namespace FTBImportAPP {

struct Modpack {
    QString path; // the instance folder, as given
    QString uuid;
    int id = 0;
    int versionId = 0;
    QString name;
    QString version;
    QString mcVersion;
    // Milliseconds; a long-played instance passes what 32 bits hold.
    qint64 totalPlayTime = 0;
    // The JSON value as read; invalid when absent.
    QVariant jvmArgs;
    // Absent: no loader was found. A loader named but unknown is present as 0.
    std::optional<ModPlatform::ModLoaderType> loaderType;
    QString loaderVersion;
    QIcon icon;
};

// Image format by the type byte that starts the app's "logo" file.
const QMap<int, QByteArray> &logoImageFormats();

Expected<Modpack> readInstanceDirectory(const QString &path);
// Writes the two values only when a target names a loader this program installs.
Expected<void> readLoaderFromVersionFile(const QString &path, std::optional<ModPlatform::ModLoaderType> &loaderType,
                                         QString &loaderVersion);
// A null icon when the file is missing, empty, of an unknown type or not a valid image.
QIcon readAppLogo(const QString &path);

} // namespace FTBImportAPP

Q_DECLARE_METATYPE(FTBImportAPP::Modpack)
