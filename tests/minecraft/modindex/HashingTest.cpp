/*
 * Checks the hashing code at three levels: name lookup and Hashing::hash on a device,
 * Murmur2::hash on a custom reader, and the asynchronous Hasher task. Known digests and a separate
 * reference fingerprint supply the expected values, while devices and readers that fail or change
 * between passes drive the error paths. The rule kept throughout is that a hash which cannot be
 * completed comes out empty rather than partial. The Hasher cases attach their listeners before
 * start() and then run the event loop, because the outcome arrives as signals.
 */
#include "minecraft/modindex/Hasher.h"
#include "minecraft/modindex/Hashing.h"
#include "minecraft/modindex/Murmur2.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

namespace {

// MurmurHash2 as published (Austin Appleby), over a whole buffer at once: the reference the
// block-wise fingerprint must agree with.
quint32 referenceMurmur2(const QByteArray &data, quint32 seed)
{
    const quint32 m = 0x5bd1e995;
    const int r = 24;
    qsizetype len = data.size();
    // The length goes into the starting state, so it has to be known before the first byte is
    // mixed. With filtered input that means counting the kept bytes first, which is why the
    // fingerprint needs a rewindable source.
    quint32 h = seed ^ quint32(len);
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    while (len >= 4) {
        // Assembling the word byte by byte fixes little-endian order whatever the host uses:
        // "abcd" becomes 0x64636261.
        quint32 k = quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        bytes += 4;
        len -= 4;
    }
    // Three leftover bytes fold in bytes 2, 1 and 0 and then multiply once. With nothing left
    // over, the multiplication is skipped as well.
    switch (len) {
    case 3:
        h ^= quint32(bytes[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= quint32(bytes[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= quint32(bytes[0]);
        h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

// A file that reads its first bytes and then fails, as a disk or network share can.
class FailingDevice : public QIODevice {
public:
    FailingDevice(QByteArray content, qint64 failAt) : m_content(std::move(content)), m_failAt(failAt) {}
    // Reports the full length even though reading stops at m_failAt. QIODevice derives its end
    // from size() and pos(), so the failure cannot pass for a normal end of data.
    qint64 size() const override { return m_content.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // With failAt 3000, a 4096 byte request first yields 3000 bytes, and the next call at
        // position 3000 returns -1. failAt must not exceed the content size, or the copy below
        // would read past it.
        if (pos() >= m_failAt)
            return -1;
        const qint64 count = qMin(maxSize, m_failAt - pos());
        memcpy(data, m_content.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_content;
    qint64 m_failAt;
};

// A source whose second pass differs from its first: a file changed while it was hashed.
class ChangingReader : public Murmur2::Reader {
public:
    ChangingReader(QByteArray first, QByteArray second) : m_passes{std::move(first), std::move(second)} {}
    qint64 read(char *buffer, qint64 maxCount) override
    {
        // The index stays at 1 after further rewinds, so a third pass would see the second content
        // again.
        const QByteArray &data = m_passes[qMin(m_pass, 1)];
        const qint64 count = qMin(maxCount, data.size() - m_pos);
        memcpy(buffer, data.constData() + m_pos, size_t(count));
        m_pos += count;
        return count;
    }
    bool atEnd() const override { return m_pos >= m_passes[qMin(m_pass, 1)].size(); }
    bool rewind() override
    {
        ++m_pass;
        m_pos = 0;
        return true;
    }
    void close() override {}

private:
    QByteArray m_passes[2];
    // Starts before the first pass: the rewind() that opens a pass moves it to 0. Reading or
    // asking atEnd() without that rewind would index in front of the array, so the hash must
    // rewind before both passes, not just between them.
    int m_pass = -1;
    qint64 m_pos = 0;
};

// Hands the buffer over unopened, so Hashing::hash has to open the device itself.
QString hashOf(const QByteArray &content, Hashing::Algorithm algorithm)
{
    QBuffer buffer;
    buffer.setData(content);
    return Hashing::hash(&buffer, algorithm);
}

} // namespace

// Qt Test runs each private slot as a test function. A slot ending in _data runs first and builds
// the table whose rows the slot of the same name fetches one by one.
class HashingTest : public QObject {
    Q_OBJECT

private slots:
    void algorithmFromName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Hashing::Algorithm>("algorithm");
        QTest::newRow("sha1") << "sha1" << Hashing::Algorithm::Sha1;
        QTest::newRow("sha512") << "sha512" << Hashing::Algorithm::Sha512;
        QTest::newRow("murmur2") << "murmur2" << Hashing::Algorithm::Murmur2;
        // Names match exactly, so a capitalised spelling is not recognised.
        QTest::newRow("upper case") << "SHA1" << Hashing::Algorithm::Unknown;
        QTest::newRow("empty") << "" << Hashing::Algorithm::Unknown;
    }

    void algorithmFromName()
    {
        QFETCH(QString, name);
        QFETCH(Hashing::Algorithm, algorithm);
        QCOMPARE(Hashing::algorithmFromName(name), algorithm);
    }

    void hashesContent_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Hashing::Algorithm>("algorithm");
        QTest::addColumn<QString>("expected");
        using A = Hashing::Algorithm;
        // With seed 1 and no bytes the state is 1 until the final mixing: 1 * 0x5bd1e995, then xor
        // with itself shifted right by 15, gives 0x5bd15e36, which is 1540447798. Whitespace-only
        // content filters down to the same empty input.
        QTest::newRow("fingerprint of nothing") << QByteArray() << A::Murmur2 << "1540447798";
        QTest::newRow("whitespace only") << QByteArray(" \t\r\n  \n") << A::Murmur2 << "1540447798";
        QTest::newRow("abc") << QByteArray("abc") << A::Murmur2 << "1621425345";
        QTest::newRow("abc with whitespace") << QByteArray("a b\tc\r\n") << A::Murmur2 << "1621425345";
        // The value exceeds 2147483647, so formatting it as a signed 32-bit number would print
        // -918586858 instead.
        QTest::newRow("above the signed range") << QByteArray("abcd") << A::Murmur2 << "3376380438";
        QTest::newRow("md5") << QByteArray("abc") << A::Md5 << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("sha1") << QByteArray("abc") << A::Sha1 << "a9993e364706816aba3e25717850c26c9cd0d89d";
        QTest::newRow("unknown kind") << QByteArray("abc") << A::Unknown << "";
    }

    void hashesContent()
    {
        QFETCH(QByteArray, content);
        QFETCH(Hashing::Algorithm, algorithm);
        QFETCH(QString, expected);
        QCOMPARE(hashOf(content, algorithm), expected);
    }

    void fingerprintOfLargeFileMatchesReference()
    {
        // Over one 4 MiB block, with whitespace scattered so groups of four run across blocks.
        QByteArray content(4 * 1024 * 1024 + 4099, Qt::Uninitialized);
        // The fixed seed produces the same bytes on every run, so a mismatch can be reproduced.
        QRandomGenerator random(58);
        for (char &byte : content)
            byte = char(random.bounded(256));
        // Puts spaces at offsets -7, -4, -1 and +2 around the 4 MiB boundary. Dropping them shifts
        // the kept bytes, so groups of four no longer line up with the blocks and leftovers must
        // carry over.
        for (qsizetype i = 4 * 1024 * 1024 - 7; i < 4 * 1024 * 1024 + 3; i += 3)
            content[i] = ' ';
        QByteArray kept = content;
        kept.removeIf([](char byte) { return Hashing::isFingerprintWhitespace(byte); });

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.jar"));
        QVERIFY(TestFiles::write(path, content));
        QFile file(path);
        // The reference sees only the kept bytes and seed 1. The file goes in closed and must come
        // back closed, since an open handle can keep a temporary directory from being removed on
        // some platforms.
        QCOMPARE(Hashing::hash(&file, Hashing::Algorithm::Murmur2), QString::number(referenceMurmur2(kept, 1)));
        QVERIFY(!file.isOpen());
    }

    void readErrorGivesNoHash_data()
    {
        QTest::addColumn<Hashing::Algorithm>("algorithm");
        QTest::addColumn<qint64>("failAt");
        // Failing on the very first read must not be taken for an empty file, which would have a
        // valid digest.
        QTest::newRow("digest at start") << Hashing::Algorithm::Sha1 << qint64(0);
        QTest::newRow("digest mid-file") << Hashing::Algorithm::Sha512 << qint64(3000);
        QTest::newRow("fingerprint mid-file") << Hashing::Algorithm::Murmur2 << qint64(3000);
    }

    void readErrorGivesNoHash()
    {
        QFETCH(Hashing::Algorithm, algorithm);
        QFETCH(qint64, failAt);
        FailingDevice device(QByteArray(5000, 'x'), failAt);
        // Unbuffered keeps QIODevice from reading ahead, so pos() inside readData is the offset of
        // the bytes being asked for.
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QCOMPARE(Hashing::hash(&device, algorithm), QString());
    }

    void fileChangedBetweenPassesGivesNoFingerprint()
    {
        // The first pass counts 8 bytes but the second delivers 4. The length mixed into the start
        // would then be wrong, so there must be no value at all.
        ChangingReader shorter("abcdefgh", "abcd");
        QVERIFY(!Murmur2::hash(shorter, Hashing::isFingerprintWhitespace).has_value());
        // The control case: with equal passes the same reader gives the fingerprint of the "abcd"
        // row above.
        ChangingReader same("abcd", "abcd");
        QCOMPARE(Murmur2::hash(same, Hashing::isFingerprintWhitespace), std::optional<quint32>(3376380438u));
    }

    void hasherReportsHash()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mod.jar"));
        QVERIFY(TestFiles::write(path, "abc"));
        const Hashing::Hasher::Ptr hasher = Hashing::hasherForTypeName(path, QStringLiteral("murmur2"));
        QSignalSpy results(hasher.get(), &Hashing::Hasher::resultsReady);
        QSignalSpy succeeded(hasher.get(), &Task::succeeded);
        QSignalSpy failed(hasher.get(), &Task::failed);
        QSignalSpy finished(hasher.get(), &Task::finished);
        hasher->start();
        // wait() only sees an emission made while it runs its event loop, so this also requires
        // that finished is not emitted from within start().
        QVERIFY(finished.wait());
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().first().toString(), QStringLiteral("1621425345"));
        QCOMPARE(hasher->result(), QStringLiteral("1621425345"));
        QCOMPARE(succeeded.size(), 1);
        QCOMPARE(failed.size(), 0);
        // A finished computation cannot be aborted any more.
        QVERIFY(!hasher->abort());
        // The refused abort must leave the recorded outcome alone and emit no second finished.
        QVERIFY(hasher->wasSuccessful());
        QCOMPARE(finished.size(), 1);
    }

    void hasherWithoutHashFails_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("missing file, fingerprint") << "murmur2" << false;
        QTest::newRow("missing file, digest") << "sha512" << false;
        // The file exists here, so the failure can only come from the unknown type name.
        QTest::newRow("unknown kind") << "crc32" << true;
    }

    void hasherWithoutHashFails()
    {
        QFETCH(QString, typeName);
        QFETCH(bool, fileExists);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mod.jar"));
        if (fileExists)
            QVERIFY(TestFiles::write(path, "abc"));
        const Hashing::Hasher::Ptr hasher = Hashing::hasherForTypeName(path, typeName);
        QSignalSpy results(hasher.get(), &Hashing::Hasher::resultsReady);
        QSignalSpy failed(hasher.get(), &Task::failed);
        QSignalSpy finished(hasher.get(), &Task::finished);
        hasher->start();
        QVERIFY(finished.wait());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Empty hash!"));
        QCOMPARE(results.size(), 0);
        QCOMPARE(hasher->result(), QString());
    }

    void abortedHasherEndsOnceAborted()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mod.jar"));
        // Eight MiB give the computation enough work to still be pending when abort() is called
        // right after start().
        QVERIFY(TestFiles::write(path, QByteArray(8 * 1024 * 1024, 'x')));
        Hashing::Hasher hasher(path, Hashing::Algorithm::Murmur2);
        TaskEndRecorder recorder(&hasher);
        QSignalSpy results(&hasher, &Hashing::Hasher::resultsReady);
        hasher.start();
        // The computation is at most just queued: the abort reaches it while it runs.
        QVERIFY(hasher.abort());
        // Keeps processing events until the end is recorded, since the abort is a request and the
        // task ends later.
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
        QCOMPARE(results.size(), 0);
        QCOMPARE(hasher.result(), QString());
    }

    void destroyingRunningHasherIsSafe()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mod.jar"));
        QVERIFY(TestFiles::write(path, QByteArray(8 * 1024 * 1024, 'x')));
        // Lives outside the inner scope because the lambda refers to it for as long as the test
        // object stays connected.
        int results = 0;
        {
            Hashing::Hasher hasher(path, Hashing::Algorithm::Murmur2);
            connect(&hasher, &Hashing::Hasher::resultsReady, this, [&results] { ++results; });
            hasher.start();
        }
        // Whatever the pool was doing is over, and nothing arrives for the hasher that is gone.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        // Runs the event loop once more, so a result still queued for delivery would arrive and be
        // counted.
        QTest::qWait(50);
        QCOMPARE(results, 0);
    }

    void hasherForProvider()
    {
        const auto modrinth = Hashing::hasherForProvider("a.jar", ModPlatform::ResourceProvider::MODRINTH);
        QVERIFY(modrinth);
        QCOMPARE(modrinth->algorithm(), Hashing::Algorithm::Sha512);
        const auto flame = Hashing::hasherForProvider("a.jar", ModPlatform::ResourceProvider::FLAME);
        QVERIFY(flame);
        QCOMPARE(flame->algorithm(), Hashing::Algorithm::Murmur2);
        // 7 is no provider value, and the factory answers with a null pointer instead of some
        // default algorithm.
        QVERIFY(!Hashing::hasherForProvider("a.jar", ModPlatform::ResourceProvider(7)));
    }
};

QTEST_GUILESS_MAIN(HashingTest)
#include "HashingTest.moc"
