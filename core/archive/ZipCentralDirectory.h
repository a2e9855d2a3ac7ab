#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QString>

#include <optional>

// The entry list of a plain zip file read from its central directory, and the data of single
// entries, without touching the others. A mod jar holds hundreds of classes and only one or two
// small entries are wanted: the archive reader would read every local header on the way.
// Anything it does not know (zip64, encryption, methods other than stored and deflated) makes
// read() give nothing, and the caller walks the archive with the archive reader instead.
class ZipCentralDirectory {
    Q_DECLARE_TR_FUNCTIONS(ZipCentralDirectory)

public:
    struct Entry {
        QString name;
        quint16 method = 0;
        quint32 crc32 = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 localHeaderOffset = 0;
    };

    // The entries in the order the directory lists them; nothing when the file is no zip this
    // reader knows.
    static std::optional<QList<Entry>> read(QFile &file);
    // The entry's whole data; refused when it holds more than maxBytes, whatever it declares,
    // and when it differs from the size or CRC-32 the directory gives it.
    static Expected<QByteArray> readEntry(QFile &file, const Entry &entry, qsizetype maxBytes);

private:
    static Expected<QByteArray> readEntryData(QFile &file, const Entry &entry, qsizetype maxBytes);
};
