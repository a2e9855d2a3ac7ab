#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>

// The content of the files a pack's override folders placed, kept beside their lists
// ("overrides.sha256" in "mrpack/" or "flame/"), so that the next update takes away only what is
// still as the pack placed it. One line per file, as the sha256sum tool writes them: the SHA-256
// in lowercase hex, two spaces, the path relative to the game folder, "\n".
namespace OverrideDigests {

// Hashes gameFolder/<entry> for each entry and writes packFolder/overrides.sha256 atomically. An
// entry that is no plain file there (gone, a folder, a link) gets no line. Runs on a worker;
// stops early, writing nothing, once stop is set. A failure names the file.
Expected<void> write(const QString &packFolder, const QString &gameFolder, const QStringList &entries,
                     const std::atomic_bool &stop);

// The recorded SHA-256 of each path in packFolder/overrides.sha256; empty when there is none
// (an instance installed before the content was recorded). Malformed lines are skipped.
QHash<QString, QByteArray> read(const QString &packFolder);

} // namespace OverrideDigests
