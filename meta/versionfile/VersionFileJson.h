#pragma once

#include "core/Expected.h"
#include "meta/versionfile/VersionFile.h"

#include <QJsonDocument>
#include <QString>

// Reading version files from their JSON form.
namespace VersionFileJson {

// fileName only names the document in messages. With requireOrder, a document without an
// "order" key is logged and read all the same.
Expected<VersionFile::Ptr> read(const QJsonDocument &document, const QString &fileName, bool requireOrder);

} // namespace VersionFileJson
