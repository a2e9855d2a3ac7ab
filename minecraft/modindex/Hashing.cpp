/*
 * Computes file hashes and checks the text of hashes read from elsewhere. hash() opens the device,
 * sends the cryptographic kinds through digests() and murmur2 through the fingerprint reader, then
 * closes it. digestAlgorithm() decides between the two paths, both here and in the text check.
 * Failure to read is logged and ends as an empty text, so callers must test for that.
 */
#include "minecraft/modindex/Hashing.h"

#include "minecraft/modindex/Murmur2.h"
#include "minecraft/modindex/QIODeviceReader.h"
#include "net/Digest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QIODevice>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace Hashing {

namespace {

constexpr qint64 digestBlock = 128 * 1024;

QString hashDigest(QIODevice *device, QCryptographicHash::Algorithm kind)
{
    const auto result = digests(device, {kind});
    // One kind was asked for, so a successful result holds exactly one entry.
    return result ? result->constFirst() : QString();
}

QString hashFingerprint(QIODevice *device)
{
    QIODeviceReader reader(device);
    // The filter is passed along so that the whitespace bytes stay out of the fingerprint.
    const std::optional<quint32> fingerprint = Murmur2::hash(reader, isFingerprintWhitespace);
    if (!fingerprint) {
        qCritical() << "Failed to read JAR to create hash!" << device->errorString();
        return {};
    }
    return QString::number(*fingerprint);
}

} // namespace

std::optional<QCryptographicHash::Algorithm> digestAlgorithm(Algorithm algorithm)
{
    switch (algorithm) {
    case Algorithm::Md4:
        return QCryptographicHash::Md4;
    case Algorithm::Md5:
        return QCryptographicHash::Md5;
    case Algorithm::Sha1:
        return QCryptographicHash::Sha1;
    case Algorithm::Sha256:
        return QCryptographicHash::Sha256;
    case Algorithm::Sha512:
        return QCryptographicHash::Sha512;
    case Algorithm::Murmur2:
    case Algorithm::Unknown:
        // Neither has a QCryptographicHash counterpart; callers tell them apart themselves.
        break;
    }
    return std::nullopt;
}

Algorithm algorithmFromName(const QString &name)
{
    // The order must match the values of Algorithm, as the position is cast to it: "sha1" is at 2,
    // which is Algorithm::Sha1.
    static const QStringList names{QStringLiteral("md4"),    QStringLiteral("md5"),    QStringLiteral("sha1"),
                                   QStringLiteral("sha256"), QStringLiteral("sha512"), QStringLiteral("murmur2")};
    const qsizetype index = names.indexOf(name);
    return index < 0 ? Algorithm::Unknown : Algorithm(index);
}

Expected<void> checkHashText(const QString &kind, const QString &text, const QString &entry)
{
    if (text.isEmpty())
        return {};
    const Algorithm algorithm = algorithmFromName(kind);
    // Long enough to recognise, short enough for a message box.
    const QString shown = text.size() > 140 ? text.left(140) + QStringLiteral("…") : text;
    if (algorithm == Algorithm::Murmur2) {
        // toUInt alone would also take a leading plus sign or surrounding spaces, so the
        // characters are checked too. The conversion in turn catches overflow: "4294967295"
        // passes, "4294967296" does not.
        const bool digitsOnly =
            std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool ok = false;
        text.toUInt(&ok);
        if (digitsOnly && ok)
            return {};
        return Unexpected(QCoreApplication::translate(
                              "Hashing", "The murmur2 hash of %1 is no unsigned 32-bit number: \"%2\"")
                              .arg(entry, shown));
    }
    const auto digest = digestAlgorithm(algorithm);
    if (!digest)
        return {};
    // hashLength counts bytes and each byte takes two hex digits: sha1 has 20 bytes, so 40 digits.
    const qsizetype digits = 2 * QCryptographicHash::hashLength(*digest);
    const bool hex = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    if (text.size() == digits && hex)
        return {};
    return Unexpected(
        QCoreApplication::translate("Hashing", "The %1 hash of %2 is not %3 hexadecimal digits: \"%4\"")
            .arg(kind, entry, QString::number(digits), shown));
}

bool isFingerprintWhitespace(char byte)
{
    return byte == 9 || byte == 10 || byte == 13 || byte == 32;
}

std::optional<QStringList> digests(QIODevice *device, const QList<QCryptographicHash::Algorithm> &kinds)
{
    // One running digest per kind, in the order of kinds, which the result keeps.
    std::vector<std::unique_ptr<Net::Digest>> running;
    for (const QCryptographicHash::Algorithm kind : kinds)
        running.push_back(std::make_unique<Net::Digest>(kind));
    QByteArray buffer(int(digestBlock), Qt::Uninitialized);
    for (;;) {
        // The buffer starts uninitialized and the last block is often short, so only the first
        // count bytes may be used.
        const qint64 count = device->read(buffer.data(), buffer.size());
        if (count < 0) {
            // The digest of part of a file would name a file that does not exist.
            qCritical() << "Failed to read JAR to create hash!" << device->errorString();
            return std::nullopt;
        }
        if (count == 0)
            break;
        // Every digest gets the same block before the next read, so several kinds cost one pass
        // over the device.
        for (const auto &digest : running)
            digest->addData(QByteArrayView(buffer.constData(), count));
    }
    QStringList hex;
    for (const auto &digest : running)
        hex.append(QString::fromLatin1(digest->result().toHex()));
    return hex;
}

QString hash(QIODevice *device, Algorithm algorithm)
{
    if (!device || algorithm == Algorithm::Unknown)
        return {};
    // A device that is already open is read from its current position, not rewound.
    if (!device->isOpen() && !device->open(QIODevice::ReadOnly))
        return {};
    const auto kind = digestAlgorithm(algorithm);
    // Unknown was turned away above, so having no digest kind here means murmur2.
    const QString result = kind ? hashDigest(device, *kind) : hashFingerprint(device);
    // Closed even if the caller had opened it; a caller that needs it again must reopen it.
    device->close();
    return result;
}

} // namespace Hashing
