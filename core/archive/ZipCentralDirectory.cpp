/*
 * Reads the entry list at the end of a zip file and, on request, the data of one entry. read finds
 * the end record, loads the directory it points to and turns its headers into Entry values.
 * readEntry takes such an Entry with the same file, lets readEntryData fetch and unpack the bytes,
 * and then compares them with the directory's size and checksum. Sizes and offsets from the file
 * are checked against its real length or the caller's limit as they are used.
 */
#include "core/archive/ZipCentralDirectory.h"

#include <QtEndian>

#include <zlib.h>

namespace {

constexpr qint64 zipEndRecordSize = 22;
constexpr qint64 zipMaxCommentSize = 0xffff;
constexpr qint64 zipCentralHeaderSize = 46;
constexpr qint64 zipLocalHeaderSize = 30;
constexpr quint16 zipStored = 0;
constexpr quint16 zipDeflated = 8;
constexpr quint16 zipEncryptedFlag = 0x1;

quint16 zipU16(const char *data)
{
    return qFromLittleEndian<quint16>(data);
}

quint32 zipU32(const char *data)
{
    return qFromLittleEndian<quint32>(data);
}

Expected<QByteArray> zipInflate(const QByteArray &compressed, qsizetype maxBytes, const QString &name,
                                const QString &archive)
{
    z_stream stream{};
    // Negative window bits select raw deflate: zip entries carry neither a zlib nor a gzip header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return Unexpected(ZipCentralDirectory::tr("Cannot inflate the entry %1 in %2").arg(name, archive));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    QByteArray output;
    char buffer[16384];
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof(buffer);
        result = inflate(&stream, Z_NO_FLUSH);
        // Cut data ends here too, as Z_BUF_ERROR, and is reported as damaged after the loop.
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        const qsizetype produced = qsizetype(sizeof(buffer) - stream.avail_out);
        // The limit applies to what really comes out, before it is appended, so output never
        // outgrows maxBytes. With maxBytes 20000, a full first block of 16384 leaves room for 3616
        // more bytes.
        if (produced > maxBytes - output.size()) {
            inflateEnd(&stream);
            return Unexpected(
                ZipCentralDirectory::tr("The entry %1 in %2 holds more than %3 bytes").arg(name, archive, QString::number(maxBytes)));
        }
        output.append(buffer, produced);
        if (result == Z_OK && produced == 0 && stream.avail_in == 0)
            break; // the data ends before the stream does
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return Unexpected(ZipCentralDirectory::tr("The entry %1 in %2 is damaged").arg(name, archive));
    return output;
}

} // namespace

std::optional<QList<ZipCentralDirectory::Entry>> ZipCentralDirectory::read(QFile &file)
{
    const qint64 fileSize = file.size();
    if (fileSize < zipEndRecordSize)
        return std::nullopt;
    // Nearly every jar ends in the record itself; only one with a comment needs the search.
    qint64 tailSize = zipEndRecordSize;
    QByteArray tail;
    qsizetype end = -1;
    // Runs at most twice: first over the last 22 bytes, then over as much as a record with the
    // longest comment can take, 22 + 65535 = 65557 bytes, or the whole file if that is shorter.
    for (;;) {
        if (!file.seek(fileSize - tailSize))
            return std::nullopt;
        tail = file.read(tailSize);
        if (tail.size() != tailSize)
            return std::nullopt;
        // The search runs from the back, since the record is the last structure in the file. A
        // match needs 22 bytes from its start on, so in the first round only one at position 0
        // counts.
        end = tail.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
        if ((end >= 0 && tail.size() - end >= zipEndRecordSize) || tailSize == qMin(fileSize, zipEndRecordSize + zipMaxCommentSize))
            break;
        tailSize = qMin(fileSize, zipEndRecordSize + zipMaxCommentSize);
    }
    if (end < 0 || tail.size() - end < zipEndRecordSize)
        return std::nullopt;
    const char *record = tail.constData() + end;
    const quint16 count = zipU16(record + 10);
    const quint32 directorySize = zipU32(record + 12);
    // The directory must end at or before the record, which lies at fileSize - tailSize + end. In
    // a file of 1000 bytes without a comment that is 978: a directory at 900 may take 78 bytes,
    // while 79 gives nothing.
    const quint32 directoryOffset = zipU32(record + 16);
    // Several disks, or zip64 markers: left to the archive reader.
    if (zipU16(record + 4) != 0 || zipU16(record + 6) != 0 || count == 0xffff || directoryOffset == 0xffffffff
        || qint64(directoryOffset) + directorySize > fileSize - tailSize + end)
        return std::nullopt;
    if (!file.seek(directoryOffset))
        return std::nullopt;
    const QByteArray directory = file.read(directorySize);
    if (directory.size() != qsizetype(directorySize))
        return std::nullopt;

    // One header that cannot be used drops the whole list, so a caller never takes part of the
    // entries for all of them.
    QList<Entry> entries;
    entries.reserve(count);
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        // The count comes from the file, so each round makes sure that the fixed 46 bytes are
        // there before reading them.
        if (directory.size() - at < zipCentralHeaderSize)
            return std::nullopt;
        const char *header = directory.constData() + at;
        if (zipU32(header) != 0x02014b50)
            return std::nullopt;
        Entry entry;
        const quint16 flags = zipU16(header + 8);
        entry.method = zipU16(header + 10);
        entry.crc32 = zipU32(header + 16);
        entry.compressedSize = zipU32(header + 20);
        entry.size = zipU32(header + 24);
        const quint16 nameLength = zipU16(header + 28);
        // Name, extra field and comment follow the fixed part, and the next header starts after
        // all three. A name of 9 bytes with neither of the others gives 46 + 9 = 55.
        const qsizetype headerLength = zipCentralHeaderSize + nameLength + zipU16(header + 30) + zipU16(header + 32);
        entry.localHeaderOffset = zipU32(header + 42);
        // The length test also guards the name read below, which would otherwise run past the
        // directory. A size or offset of 0xffffffff marks a value kept in a zip64 field.
        if ((flags & zipEncryptedFlag) || (entry.method != zipStored && entry.method != zipDeflated)
            || entry.compressedSize == 0xffffffff || entry.size == 0xffffffff
            || entry.localHeaderOffset == 0xffffffff || directory.size() - at < headerLength)
            return std::nullopt;
        entry.name = QString::fromUtf8(header + zipCentralHeaderSize, nameLength);
        entries.append(entry);
        at += headerLength;
    }
    return entries;
}

Expected<QByteArray> ZipCentralDirectory::readEntry(QFile &file, const Entry &entry, qsizetype maxBytes)
{
    auto data = readEntryData(file, entry, maxBytes);
    if (!data)
        return data;
    // The directory is what every reader trusts: data that disagrees with it is damaged, and
    // giving it out would hand on what another reader of the same archive never sees.
    if (data->size() != qsizetype(entry.size))
        return Unexpected(tr("The entry %1 in %2 holds %3 bytes, not the %4 it declares")
                              .arg(entry.name, file.fileName(), QString::number(data->size()),
                                   QString::number(entry.size)));
    // Equal sizes do not prove equal bytes: this catches changed content of the right length,
    // above all in stored entries, which no inflating has checked.
    if (crc32_z(0, reinterpret_cast<const Bytef *>(data->constData()), z_size_t(data->size())) != entry.crc32)
        return Unexpected(tr("The entry %1 in %2 does not match its CRC-32").arg(entry.name, file.fileName()));
    return data;
}

Expected<QByteArray> ZipCentralDirectory::readEntryData(QFile &file, const Entry &entry, qsizetype maxBytes)
{
    const QString &name = entry.name;
    const QString archive = file.fileName();
    // Seeking past the end succeeds and reading there gives nothing, which would pass for an
    // empty entry.
    if (qint64(entry.localHeaderOffset) + zipLocalHeaderSize > file.size())
        return Unexpected(tr("The entry %1 in %2 starts past the end of the file").arg(name, archive));
    if (!file.seek(entry.localHeaderOffset))
        return Unexpected(tr("Cannot read the entry %1 in %2: %3").arg(name, archive, file.errorString()));
    const QByteArray header = file.read(zipLocalHeaderSize);
    if (header.size() != zipLocalHeaderSize || zipU32(header.constData()) != 0x04034b50)
        return Unexpected(tr("The entry %1 in %2 is damaged").arg(name, archive));
    // The name and extra lengths are taken from the local header, because its extra field may
    // differ in length from the one in the directory. With the header at 100, a name of 9 and an
    // extra field of 4, the data starts at 100 + 30 + 9 + 4 = 143.
    const qint64 dataOffset =
        qint64(entry.localHeaderOffset) + zipLocalHeaderSize + zipU16(header.constData() + 26) + zipU16(header.constData() + 28);
    // Deflating never grows data by more than a few bytes per block: more than that is no
    // entry within the limit, whatever its size field says.
    if (qint64(entry.compressedSize) > qint64(maxBytes) + maxBytes / 64 + 1024)
        return Unexpected(tr("The entry %1 in %2 holds more than %3 bytes").arg(name, archive, QString::number(maxBytes)));
    if (!file.seek(dataOffset))
        return Unexpected(tr("Cannot read the entry %1 in %2: %3").arg(name, archive, file.errorString()));
    // The check above bounds this read: with maxBytes 65536 it lets through at most 65536 + 1024 +
    // 1024 = 67584 bytes.
    const QByteArray compressed = file.read(entry.compressedSize);
    if (compressed.size() != qsizetype(entry.compressedSize))
        return Unexpected(tr("The entry %1 in %2 is damaged").arg(name, archive));
    if (entry.method == zipDeflated)
        return zipInflate(compressed, maxBytes, name, archive);
    // Stored data is its own content, so the exact limit applies; the check before the read left
    // some slack for deflated data.
    if (compressed.size() > maxBytes)
        return Unexpected(tr("The entry %1 in %2 holds more than %3 bytes").arg(name, archive, QString::number(maxBytes)));
    return compressed;
}
