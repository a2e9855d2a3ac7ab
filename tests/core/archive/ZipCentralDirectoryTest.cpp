/*
 * Builds one-entry zip archives in memory whose headers can state a wrong CRC, size or local
 * header offset, and checks that the entry is either read back whole or refused with a fitting
 * error. Each data row fills a Declared, zipOf() turns it into bytes, and the test writes them to
 * a temporary file, lists the entries with read() and hands the single one to readEntry(). Listing
 * has to succeed for the lying archives too; the refusal is expected from readEntry().
 */
#include "core/archive/ZipCentralDirectory.h"
#include "tests/common/TestFiles.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

namespace {

// What the central directory says of the one entry, where it differs from the truth.
struct Declared {
    // Bits to flip in the true CRC-32; 0 leaves it correct.
    qint64 crcXor = 0;
    // Added to the true uncompressed size, so it may be negative.
    qint64 sizeOffBy = 0;
    // A negative value stands for the true offset, which is 0 because the local header opens the
    // archive.
    qint64 localHeaderOffset = -1;
};

// Zip fields are little-endian, so the bytes are laid out explicitly and do not depend on the
// host.
void appendU16(QByteArray &bytes, quint16 value)
{
    char buffer[2];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 2);
}

void appendU32(QByteArray &bytes, quint32 value)
{
    char buffer[4];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 4);
}

QByteArray rawDeflate(const QByteArray &data)
{
    // qCompress gives a 4-byte length, a 2-byte zlib header, the deflate stream, a 4-byte Adler-32.
    const QByteArray wrapped = qCompress(data);
    // Drops 6 bytes in front and 4 behind, so 30 wrapped bytes become mid(6, 20).
    return wrapped.mid(6, wrapped.size() - 10);
}

// A zip of one entry named "a.txt", written by hand so that its directory can lie.
QByteArray zipOf(const QByteArray &data, bool deflated, const Declared &declared)
{
    const QByteArray name("a.txt");
    const QByteArray stored = deflated ? rawDeflate(data) : data;
    const quint16 method = deflated ? 8 : 0;
    // The checksum covers the uncompressed data for both methods. The altered CRC and size go into
    // the local header as well as the directory, so the two headers agree and only the data
    // contradicts them.
    const quint32 crc = quint32(crc32_z(0, reinterpret_cast<const Bytef *>(data.constData()), data.size()))
                        ^ quint32(declared.crcXor);
    const quint32 size = quint32(data.size() + declared.sizeOffBy);

    QByteArray zip;
    appendU32(zip, 0x04034b50);
    appendU16(zip, 20);
    appendU16(zip, 0);
    appendU16(zip, method);
    appendU32(zip, 0); // time and date
    appendU32(zip, crc);
    appendU32(zip, quint32(stored.size()));
    appendU32(zip, size);
    appendU16(zip, quint16(name.size()));
    appendU16(zip, 0);
    zip += name + stored;

    // The end record must give the directory's start and length, so both are measured from the
    // bytes actually appended.
    const qsizetype directoryOffset = zip.size();
    appendU32(zip, 0x02014b50);
    appendU16(zip, 20);
    appendU16(zip, 20);
    appendU16(zip, 0);
    appendU16(zip, method);
    appendU32(zip, 0);
    appendU32(zip, crc);
    appendU32(zip, quint32(stored.size()));
    appendU32(zip, size);
    appendU16(zip, quint16(name.size()));
    appendU16(zip, 0); // extra
    appendU16(zip, 0); // comment
    appendU16(zip, 0); // disk
    appendU16(zip, 0); // internal attributes
    appendU32(zip, 0); // external attributes
    appendU32(zip, declared.localHeaderOffset < 0 ? 0 : quint32(declared.localHeaderOffset));
    zip += name;
    const qsizetype directorySize = zip.size() - directoryOffset;

    appendU32(zip, 0x06054b50);
    appendU16(zip, 0);
    appendU16(zip, 0);
    // One entry on this disk, then one entry in total.
    appendU16(zip, 1);
    appendU16(zip, 1);
    appendU32(zip, quint32(directorySize));
    appendU32(zip, quint32(directoryOffset));
    appendU16(zip, 0);
    return zip;
}

} // namespace

class ZipCentralDirectoryTest : public QObject {
    Q_OBJECT

private slots:
    void checksEntryAgainstDirectory_data()
    {
        QTest::addColumn<bool>("deflated");
        QTest::addColumn<qint64>("crcXor");
        QTest::addColumn<qint64>("sizeOffBy");
        QTest::addColumn<qint64>("localHeaderOffset");
        QTest::addColumn<QString>("error"); // empty: the data is given
        for (const bool deflated : {false, true}) {
            const QByteArray method = deflated ? "deflated" : "stored";
            // The ll suffix makes the values match the qint64 columns; QTest rejects a plain int
            // streamed into such a column.
            QTest::addRow("%s, intact", method.constData()) << deflated << 0ll << 0ll << -1ll << QString();
            QTest::addRow("%s, flipped CRC", method.constData())
                << deflated << 0x00010000ll << 0ll << -1ll << "does not match its CRC-32";
            // The messages must quote the declared size: 1026 + 1000 = 2026 here and 1026 - 1000 =
            // 26 in the next row.
            QTest::addRow("%s, size 1000 bytes over", method.constData())
                << deflated << 0ll << 1000ll << -1ll << "not the 2026 it declares";
            QTest::addRow("%s, size 1000 bytes under", method.constData())
                << deflated << 0ll << -1000ll << -1ll << "not the 26 it declares";
            // The stored archive is only 1134 bytes long: 35 for the local header and name, 1026
            // of data, 51 for the directory and 22 for the end record.
            QTest::addRow("%s, local header past the end", method.constData())
                << deflated << 0ll << 0ll << 100000ll << "past the end";
        }
    }

    void checksEntryAgainstDirectory()
    {
        QFETCH(bool, deflated);
        QFETCH(qint64, crcXor);
        QFETCH(qint64, sizeOffBy);
        QFETCH(qint64, localHeaderOffset);
        QFETCH(QString, error);
        // 65 repeats of 16 bytes give 1040, cut to the 1026 on which the expected messages rest.
        const QByteArray data = QByteArray("0123456789abcdef").repeated(65).left(1026);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString path = dir.filePath("pack.zip");
        QVERIFY(TestFiles::write(path, zipOf(data, deflated, {crcXor, sizeOffBy, localHeaderOffset})));

        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        const auto entries = ZipCentralDirectory::read(file);
        QVERIFY(entries);
        QCOMPARE(entries->size(), 1);
        const auto read = ZipCentralDirectory::readEntry(file, entries->first(), 1 << 20);
        if (error.isEmpty()) {
            QVERIFY2(read, qPrintable(read.error()));
            QCOMPARE(*read, data);
            return;
        }
        QVERIFY(!read);
        QVERIFY2(read.error().contains(error), qPrintable(read.error()));
        QVERIFY2(read.error().contains(path) && read.error().contains("a.txt"), qPrintable(read.error()));
    }
};

QTEST_GUILESS_MAIN(ZipCentralDirectoryTest)
#include "ZipCentralDirectoryTest.moc"
