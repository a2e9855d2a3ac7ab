#pragma once

#include "core/Expected.h"
#include "net/ChecksumValidator.h"

#include <QCryptographicHash>
#include <QString>

#include <memory>

// What the two runtime downloads share: reading the checksum of a runtime entry, and putting a
// runtime in place. A runtime is code that will run, so it is checked whole before it is used,
// and it is assembled in a staging folder beside its final folder, which it replaces only once
// complete.
namespace Java::RuntimeDownload {

// "sha256" in any case is SHA-256; any other type is SHA-1.
QCryptographicHash::Algorithm checksumAlgorithm(const QString &type);
// The validator of a downloaded runtime file or manifest. A missing type or hash is refused:
// what cannot be checked is not run. what names the download in the refusal.
Expected<std::shared_ptr<Net::ChecksumValidator>> checksumValidator(const QString &type, const QString &hash,
                                                                    const QString &what);

// Makes a new, empty, hidden staging folder beside finalFolder, creating the folder that holds
// them when missing. Detection does not look into hidden folders.
Expected<QString> makeStagingFolder(const QString &finalFolder);
// Renames the staging folder to finalFolder. What stood there is set aside first and removed
// only once the new runtime is in place; when the rename fails it is put back.
Expected<void> moveIntoPlace(const QString &stagingFolder, const QString &finalFolder);
// Removes a staging folder and everything in it; an empty path does nothing.
void discardStagingFolder(const QString &stagingFolder);

} // namespace Java::RuntimeDownload
