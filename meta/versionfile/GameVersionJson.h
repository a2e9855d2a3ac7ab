#pragma once

#include "core/Expected.h"
#include "meta/versionfile/libraries/Library.h"
#include "meta/versionfile/MojangAssetIndexInfo.h"
#include "meta/versionfile/MojangDownloadInfo.h"
#include "meta/versionfile/libraries/MojangLibraryDownloadInfo.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

class ProblemContainer;

// The records of the game vendor's version format that version files reuse: download
// records, the asset index, a library with its download section, natives and rules, and time
// stamps. Readers give the record or an error text that ends the whole version file read;
// writers cannot fail.
namespace GameVersionJson {

// An optional string member: absent leaves target alone, anything but a string is an error
// that names the key.
Expected<void> readOptionalString(const QJsonObject &object, const QString &key, QString &target);

Expected<MojangDownloadInfo::Ptr> readDownloadInfo(const QJsonObject &object);
QJsonObject writeDownloadInfo(const MojangDownloadInfo &info);

Expected<MojangAssetIndexInfo::Ptr> readAssetIndex(const QJsonObject &object);
QJsonObject writeAssetIndex(const MojangAssetIndexInfo &info);

// Reads the member "downloads" of a library object.
Expected<MojangLibraryDownloadInfo::Ptr> readLibraryDownloads(const QJsonObject &libraryObject);
// The value of a library's "downloads" member.
QJsonObject writeLibraryDownloads(const MojangLibraryDownloadInfo &info);

// A name that is no coordinate becomes an error problem of the version file and the library
// is still read. A name or native classifier that cannot be a file name under the libraries
// folder fails the read: such a file is hostile or broken, and nothing of it may reach a path.
// path names the version file in messages.
Expected<Library::Ptr> readLibrary(ProblemContainer &problems, const QJsonObject &object,
                                   const QString &path);
QJsonObject writeLibrary(const Library &library);

// ISO 8601 with an offset or "Z"; anything else gives a null date-time.
QDateTime timeFromText(const QString &text);
// yyyy-MM-ddTHH:mm:ss and the offset as +hh:mm, in the date-time's own zone.
QString timeToText(const QDateTime &time);

} // namespace GameVersionJson
