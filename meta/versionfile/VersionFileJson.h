#pragma once

#include "core/Expected.h"
#include "meta/versionfile/libraries/Library.h"
#include "meta/versionfile/VersionFile.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Version files in their JSON form: the game vendor's version format with this launcher
// family's own keys. Reading never throws: a structural error ends the read with a text that
// names the file and the member, softer findings become problems of the file.
namespace VersionFileJson {

// The newest "minimumLauncherVersion" of the game's format that is understood.
constexpr int supportedLauncherVersion = 18;

// path only names the document in messages. With readOrder, "order" is read; a document
// without it is logged and read all the same.
Expected<VersionFile::Ptr> read(const QJsonDocument &document, const QString &path, bool readOrder);
QJsonDocument write(const VersionFile &file);

// The vendor's version-level keys.
Expected<void> readGameFields(const QJsonObject &object, VersionFile &file);
void writeGameFields(const VersionFile &file, QJsonObject &object);

// A library with the family's keys; used for every library list, jar mods, mods, agents and
// the main jar. A "ZLR-filename" that cannot be a plain file name fails the read.
Expected<Library::Ptr> readLibrary(ProblemContainer &problems, const QJsonObject &object,
                                   const QString &path);
QJsonObject writeLibrary(const Library &library);

// One element of the old "+jarMods" array: a local jar in the instance's jar mods folder,
// under a fresh random coordinate. versionName is the file's "name" read so far.
Expected<Library::Ptr> readLegacyJarMod(const QJsonObject &object, const QString &path,
                                        const QString &versionName);

// Never null: a file that cannot be opened, parsed or read becomes a version file named after
// the file that carries the reason as its one error problem.
VersionFile::Ptr readFile(const QFileInfo &fileInfo);
// Indented JSON, written atomically; false (and a warning in the log) when it failed.
bool saveFile(const QJsonDocument &document, const QString &path);

} // namespace VersionFileJson
