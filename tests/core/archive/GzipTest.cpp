/*
 * Checks Gzip's block-wise and whole-buffer functions against gzip data made directly with zlib,
 * so that a fault shared by its compressing and inflating sides cannot hide. The inflate helpers
 * collect the delivered blocks and the zlib result code in an Outcome, which the tests compare
 * with the original content. Covered are whole, damaged and truncated streams, the size limit, a
 * handler that stops early, a second member and a device that cannot be read.
 */
#include "core/archive/Gzip.h"

#include <QTest>
#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>

#include <zlib.h>

namespace {

// One gzip member holding the content, made with zlib itself.
QByteArray gzip(const QByteArray &content)
{
    // Zeroed fields matter: null allocator pointers make zlib use its own, and they must be set
    // before deflateInit2.
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead
    // of its own wrapper.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives an upper limit for this stream's settings, so a single deflate call with
    // Z_FINISH has room to complete.
    QByteArray out(int(deflateBound(&stream, uLong(content.size()))), Qt::Uninitialized);
    // The cast is needed because next_in is not declared const by default; deflate only reads from
    // it.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(content.constData()));
    stream.avail_in = uInt(content.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    // Only Z_STREAM_END means that the trailer was written. In any other case the result is empty,
    // so a cut member is never handed to a test as a whole one.
    return result == Z_STREAM_END ? out : QByteArray();
}

// Log-like text that does not compress to nothing, so it spans many blocks either way.
QByteArray largeContent()
{
    QByteArray content;
    // The fixed seed gives the same text in every run, while the random numbers keep the lines
    // from compressing away.
    QRandomGenerator random(42);
    for (int i = 0; i < 20000; ++i)
        content += "[12:00:00] [Render thread/INFO]: line " + QByteArray::number(random.generate()) + '\n';
    return content;
}

struct Outcome {
    int result = 0;
    QByteArray content;
    int blocks = 0;
};

Outcome inflate(QIODevice &device)
{
    Outcome outcome;
    outcome.result = Gzip::inflateBlocks(device, [&outcome](QByteArrayView block) {
        outcome.content += block;
        ++outcome.blocks;
        // Returning true asks for the next block.
        return true;
    });
    return outcome;
}

Outcome inflate(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return inflate(buffer);
}

// Opens normally but reports an error on each read, which is different from an end of data.
class FailingDevice : public QIODevice {
protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

} // namespace

class GzipTest : public QObject {
    Q_OBJECT

private slots:
    void inflatesWholeMember_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty content") << QByteArray();
        QTest::newRow("short text") << QByteArray("hello\nworld\n");
        QTest::newRow("many blocks") << largeContent();
    }

    void inflatesWholeMember()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QFile file(dir.filePath("latest.log.gz"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Even empty content gives a header and a trailer, so a count of 0 can only mean that
        // gzip() failed.
        QVERIFY(file.write(gzip(content)) > 0);
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));

        const Outcome outcome = inflate(file);
        QCOMPARE(outcome.result, Z_OK);
        QCOMPARE(outcome.content, content);
    }

    // QTest finds rows by the test's name with _data added, so this passes on the rows of the
    // other test.
    void compressedContentComesBackWithinLimit_data() { inflatesWholeMember_data(); }

    void compressedContentComesBackWithinLimit()
    {
        QFETCH(QByteArray, content);
        const auto packed = Gzip::compress(content);
        QVERIFY2(packed, qPrintable(packed.error()));
        QCOMPARE(inflate(*packed).content, content);
        // The limit is inclusive: the 12 bytes of the short text pass with a limit of 12 and fail
        // with 11. Empty content has no smaller limit to try.
        const auto exact = Gzip::inflateAll(*packed, content.size());
        QVERIFY2(exact, qPrintable(exact.error()));
        QCOMPARE(*exact, content);
        if (!content.isEmpty())
            QVERIFY(!Gzip::inflateAll(*packed, content.size() - 1));
    }

    void rejectsDamagedData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray badChecksum = gzip("some text");
        // The last 8 bytes are the CRC and then the length, 4 bytes each, so the sixth from the
        // end belongs to the CRC. Flipping all its bits is sure to change it.
        badChecksum[badChecksum.size() - 6] = char(badChecksum[badChecksum.size() - 6] ^ 0xff);
        QByteArray badHeader = gzip("some text");
        badHeader[0] = 'x';

        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("plain text") << QByteArray("not compressed at all\n");
        // qCompress puts a 4-byte length before the zlib stream. Without it the data is valid
        // zlib, but has no gzip header.
        QTest::newRow("zlib wrapper instead of gzip") << qCompress(QByteArray("some text")).mid(4);
        QTest::newRow("bad magic") << badHeader;
        QTest::newRow("bad checksum") << badChecksum;
    }

    void rejectsDamagedData()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(inflate(bytes).result, Z_DATA_ERROR);
        // The limit of 1 << 20 bytes is far above any of these contents, so it is the damage that
        // is refused and not the size.
        QVERIFY(!Gzip::inflateAll(bytes, 1 << 20));
    }

    void truncatedStreamIsAnError()
    {
        const QByteArray content = "a short line of text\n";
        const QByteArray whole = gzip(content);
        // Tries each length from 0 to one byte short of the whole. With a cut inside the trailer
        // all the text may already have been delivered, and the result must still be an error.
        for (qsizetype cut = 0; cut < whole.size(); ++cut) {
            const Outcome outcome = inflate(whole.left(cut));
            QVERIFY2(outcome.result == Z_DATA_ERROR, qPrintable(QString::number(cut)));
            QVERIFY(content.startsWith(outcome.content));
        }
    }

    void truncatedLargeStreamDeliversWhatCameBefore()
    {
        const QByteArray content = largeContent();
        const QByteArray whole = gzip(content);
        const Outcome outcome = inflate(whole.left(whole.size() / 2));
        QCOMPARE(outcome.result, Z_DATA_ERROR);
        // Without this check an empty result would pass the next one, since any content starts
        // with nothing.
        QVERIFY(!outcome.content.isEmpty());
        QVERIFY(content.startsWith(outcome.content));
    }

    void handlerStopsReading()
    {
        QBuffer buffer;
        buffer.setData(gzip(largeContent()));
        buffer.open(QIODevice::ReadOnly);
        int calls = 0;
        const int result = Gzip::inflateBlocks(buffer, [&calls](QByteArrayView) {
            ++calls;
            // Stopping is the handler's choice and no failure: the result stays Z_OK, and although
            // the content is large no second block is delivered.
            return false;
        });
        QCOMPARE(result, Z_OK);
        QCOMPARE(calls, 1);
    }

    void readsOnlyFirstMember()
    {
        // A gzip file may hold several members in a row; reading ends after the first and ignores
        // the rest without an error.
        const Outcome outcome = inflate(gzip("first\n") + gzip("second\n"));
        QCOMPARE(outcome.result, Z_OK);
        QCOMPARE(outcome.content, QByteArray("first\n"));
    }

    void readErrorIsReported()
    {
        FailingDevice device;
        // The device has to be open, or QIODevice would refuse the read before it reaches
        // readData. Z_ERRNO keeps a failed read apart from the Z_DATA_ERROR of damaged data.
        device.open(QIODevice::ReadOnly);
        QCOMPARE(inflate(device).result, Z_ERRNO);
    }
};

QTEST_GUILESS_MAIN(GzipTest)
#include "GzipTest.moc"
