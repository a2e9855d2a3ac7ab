#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The one walk over the entries of a resource archive (mods, packs) that reads only the entries
// it wants, each up to a cap. A plain zip is walked through its central directory, so the
// entries not wanted cost nothing; anything else goes through the archive reader.
namespace ResourceArchive {

// The whole entry; refused when it holds more than limit bytes, whatever it declares.
using Read = std::function<Expected<QByteArray>(qsizetype limit)>;
using Skip = std::function<Expected<void>()>;
// Called per entry in archive order; answers whether the walk can stop here.
using Visitor = std::function<Expected<bool>(const QString &name, const Read &read, const Skip &skip)>;

// Fails with the reason when the archive is damaged or an entry cannot be read.
Expected<void> walk(const QString &path, const Visitor &visitor);
// The entry of exactly that name.
Expected<QByteArray> readEntry(const QString &path, const QString &name, qsizetype limit);
// A file on disk, refused when it is larger than limit.
Expected<QByteArray> readFile(const QString &path, qsizetype limit);
// The regular file of that name right inside a resource folder, as readFile.
Expected<QByteArray> readFolderEntry(const QString &folder, const QString &name, qsizetype limit);

} // namespace ResourceArchive
