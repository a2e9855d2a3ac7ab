/*
 * Feeds bodies to the checksum validator in chunks and checks the verdict against an expected
 * digest given as hex text or raw bytes. A validator is used in the order init(), write() per
 * chunk, validate(); one object can serve several bodies, since init() and abort() both start the
 * digest over. An empty expectation turns the check off, while a non-empty text that holds no
 * usable digits must still fail.
 */
#include "net/ChecksumValidator.h"

#include <QTest>
#include <QByteArrayList>
#include <QCryptographicHash>

class ChecksumValidatorTest : public QObject {
    Q_OBJECT

private slots:
    void checksum_data();
    void checksum();
    void checksumRestartsOnInitAndAbort();
};

void ChecksumValidatorTest::checksum_data()
{
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<QString>("expectedHex");
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QString>("error"); // empty: must pass

    const auto md5 = int(QCryptographicHash::Md5);
    const auto sha1 = int(QCryptographicHash::Sha1);
    const auto sha256 = int(QCryptographicHash::Sha256);
    const auto sha512 = int(QCryptographicHash::Sha512);
    const QString sha1OfAbc = QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d");
    const QByteArrayList abc {"a", "b", "c"};

    QTest::newRow("no expectation passes any body") << md5 << QString() << QByteArrayList {"anything"} << QString();
    QTest::newRow("no expectation passes an empty body") << sha1 << QString() << QByteArrayList {} << QString();
    QTest::newRow("sha1 lower case") << sha1 << sha1OfAbc << QByteArrayList {"abc"} << QString();
    QTest::newRow("sha1 upper case") << sha1 << sha1OfAbc.toUpper() << QByteArrayList {"abc"} << QString();
    // Split into a, b and c, the body must give the same digest as "abc" in one piece.
    QTest::newRow("sha1 over several chunks") << sha1 << sha1OfAbc << abc << QString();
    QTest::newRow("sha256")
        << sha256 << QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad") << abc
        << QString();
    QTest::newRow("sha512")
        << sha512
        << QStringLiteral("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                          "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f")
        << abc << QString();
    // The colons are dropped, leaving the 32 digits of the MD5 of "abc".
    QTest::newRow("separators between digits are skipped")
        << md5 << QStringLiteral("90:01:50:98:3c:d2:4f:b0:d6:96:3f:7d:28:e1:7f:72") << abc << QString();
    // The upper case A at the end must come out as a lower case a in the message.
    QTest::newRow("mismatch names both digests in lower case")
        << md5 << QStringLiteral("0000000000000000000000000000000A") << abc
        << QStringLiteral("Checksum mismatch: expected 0000000000000000000000000000000a, "
                          "got 900150983cd24fb0d6963f7d28e17f72");
    // Twenty of the forty digits match the start of the real digest; a partial match is not
    // enough.
    QTest::newRow("truncated digest fails")
        << sha1 << sha1OfAbc.left(20) << abc
        << QStringLiteral("Checksum mismatch: expected %1, got %2").arg(sha1OfAbc.left(20), sha1OfAbc);
    // No digit survives the filtering, so the message has nothing after "expected". The text
    // itself was not empty, so this must not count as having no expectation.
    QTest::newRow("digest text without hex digits fails rather than passing unchecked")
        << sha1 << QStringLiteral("zz-qq-xx") << abc
        << QStringLiteral("Checksum mismatch: expected , got %1").arg(sha1OfAbc);
}

void ChecksumValidatorTest::checksum()
{
    QFETCH(int, algorithm);
    QFETCH(QString, expectedHex);
    QFETCH(QByteArrayList, chunks);
    QFETCH(QString, error);

    Net::ChecksumValidator validator(QCryptographicHash::Algorithm(algorithm), expectedHex);
    validator.init();
    for (const QByteArray &chunk : chunks)
        validator.write(chunk);
    const auto verdict = validator.validate();
    QCOMPARE(verdict.has_value(), error.isEmpty());
    QCOMPARE(verdict.error(), error);

    // The raw-bytes constructor gives the same verdict.
    Net::ChecksumValidator raw(QCryptographicHash::Algorithm(algorithm), QByteArray::fromHex(expectedHex.toLatin1()));
    raw.init();
    for (const QByteArray &chunk : chunks)
        raw.write(chunk);
    // fromHex() skips characters that are not hex digits, so "zz-qq-xx" becomes empty bytes, which
    // would pass here while the row expects an error. Rows with an empty text go on, as both
    // constructors then pass.
    if (!expectedHex.isEmpty() && QByteArray::fromHex(expectedHex.toLatin1()).isEmpty())
        return; // no bytes to hand over: that constructor means "compute only"
    QCOMPARE(raw.validate().has_value(), error.isEmpty());
}

void ChecksumValidatorTest::checksumRestartsOnInitAndAbort()
{
    const QByteArray expected = QCryptographicHash::hash("body", QCryptographicHash::Sha1);
    Net::ChecksumValidator validator(QCryptographicHash::Sha1, expected);

    validator.init();
    validator.write("half a bo");
    validator.abort();
    // There is no init() in between: abort() alone must leave the validator ready. Otherwise the
    // digest would cover "half a bobody".
    validator.write("body");
    QVERIFY2(validator.validate(), "abort must drop what was seen");

    // Without the restart the digest would cover "bodybody".
    validator.init();
    validator.write("body");
    QCOMPARE(validator.result(), expected);
    validator.init();
    validator.write("other");
    QVERIFY(!validator.validate());
}

QTEST_GUILESS_MAIN(ChecksumValidatorTest)
#include "ChecksumValidatorTest.moc"
