#include "net/Digest.h"

#include <QTest>

using Net::Digest;

class DigestTest : public QObject {
    Q_OBJECT

private slots:
    void matchesQtsDigest_data();
    void matchesQtsDigest();
};

// A body of several parts of uneven sizes: the digests' blocks never line up with the parts.
static QByteArray body(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131) ^ (i >> 9));
    return bytes;
}

void DigestTest::matchesQtsDigest_data()
{
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<int>("size");
    const std::pair<const char *, QCryptographicHash::Algorithm> kinds[] = {
        {"md4", QCryptographicHash::Md4},       {"md5", QCryptographicHash::Md5},
        {"sha1", QCryptographicHash::Sha1},     {"sha256", QCryptographicHash::Sha256},
        {"sha512", QCryptographicHash::Sha512},
    };
    for (const auto &[name, kind] : kinds) {
        QTest::addRow("%s empty", name) << int(kind) << 0;
        QTest::addRow("%s of 3 MiB and a little", name) << int(kind) << 3 * 1024 * 1024 + 77;
    }
}

// The digest goes on after its result was read, and starts again from nothing after a reset.
void DigestTest::matchesQtsDigest()
{
    QFETCH(int, algorithm);
    QFETCH(int, size);
    const auto kind = QCryptographicHash::Algorithm(algorithm);
    const QByteArray bytes = body(size);
    const QByteArrayView half(bytes.constData(), size / 2);

    // Fed nothing, it is the digest of an empty body.
    QCOMPARE(Digest(kind).result(), QCryptographicHash::hash({}, kind));
    Digest digest(kind);
    digest.addData("left over from an earlier body");
    digest.reset();
    digest.addData(half);
    QCOMPARE(digest.result(), QCryptographicHash::hash(half, kind));
    for (qsizetype at = half.size(), step = 1; at < size; at += step, step = step * 3 + 1)
        digest.addData(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(step, size - at)));
    QCOMPARE(digest.result(), QCryptographicHash::hash(bytes, kind));
    QCOMPARE(Digest::hash(bytes, kind), QCryptographicHash::hash(bytes, kind));
}

QTEST_GUILESS_MAIN(DigestTest)
#include "DigestTest.moc"
