#pragma once

#include "core/Expected.h"

#include <QCryptographicHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

// The hashes the mod platforms name files by.
namespace Hashing {

// The values are stored beside hashes; the names are the platforms' own hash type names.
enum class Algorithm { Md4 = 0, Md5 = 1, Sha1 = 2, Sha256 = 3, Sha512 = 4, Murmur2 = 5, Unknown = 6 };

// Exact, case-sensitive; Unknown for any other name.
Algorithm algorithmFromName(const QString &name);

// The digest a kind names; none for murmur2 and the unknown kind.
std::optional<QCryptographicHash::Algorithm> digestAlgorithm(Algorithm algorithm);

// Whether a hash read from a platform, a pack or a record can be one of the named kind: a
// digest as exactly its hex digits (either case), murmur2 as an unsigned 32-bit decimal. An
// empty text is no hash at all and passes, as does an unknown kind, which nothing checks. The
// error names the entry the hash belongs to, so a bad record is found where it is read rather
// than as a failed download.
Expected<void> checkHashText(const QString &kind, const QString &text, const QString &entry);

// True for the bytes the CurseForge fingerprint leaves out: tab, line feed, carriage return, space.
bool isFingerprintWhitespace(char byte);

// The hash of the whole device (opened read-only when it is not open yet, closed after): digests
// as lower-case hex, the CurseForge fingerprint as unsigned decimal text. Empty when the device
// cannot be opened or read to its end, or for the unknown kind.
QString hash(QIODevice *device, Algorithm algorithm);

// The digests of the rest of an open device, all from one read of it, as lower-case hex in the
// order of kinds; none when it cannot be read to its end.
std::optional<QStringList> digests(QIODevice *device, const QList<QCryptographicHash::Algorithm> &kinds);

} // namespace Hashing
