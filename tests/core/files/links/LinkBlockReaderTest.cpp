/*
 * Tests the byte blocks that carry link requests and outcomes, and the reader that puts them
 * together again. LinkProtocol builds a block from a size field, a record count and the records;
 * LinkBlockReader is fed pieces in order and reports Incomplete, Complete or Garbled after each.
 * The tests fix the byte layout first, then cut, shorten or damage blocks to check that state, and
 * the records read so far.
 */
#include "core/files/links/LinkBlockReader.h"
#include "core/files/links/LinkProtocol.h"

#include <QTest>
#include <QDataStream>
#include <QIODevice>

namespace {

using Pairs = QList<LinkProtocol::PathPair>;

QList<FS::LinkResult> sampleOutcomes()
{
    // One success with an empty error text and one failure with an error number. The emoji takes
    // two UTF-16 units, so a cut can also fall inside one character.
    return {{QStringLiteral("C:/a"), QStringLiteral("C:/b"), QString(), 0},
            {QStringLiteral("/src/\U0001F600"), QStringLiteral("/dst/x"), QStringLiteral("File exists"), 17}};
}

QByteArray int32(qint32 value)
{
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << value;
    return bytes;
}

} // namespace

class LinkBlockReaderTest : public QObject {
    Q_OBJECT

private slots:
    void requestBlockCountsCharactersNotBytes()
    {
        const Pairs pairs{{QStringLiteral("C:/a"), QStringLiteral("C:/b")}};
        // The size field is 4 plus the text lengths in UTF-16 units: 4 + 4 + 4 = 12. It therefore
        // does not tell how many bytes follow.
        QCOMPARE(LinkProtocol::requestSizeField(pairs), 12);
        const QByteArray block = LinkProtocol::requestBlock(pairs);
        // 4 bytes of size field, then 28: 4 for the count and, for each of the two strings, 4 for
        // its length and 8 for its text.
        QCOMPARE(block.size(), 4 + 28);
        QCOMPARE(block.left(8), int32(12) + int32(1));
        // Strings: byte count, then UTF-16 big-endian.
        QCOMPARE(block.mid(8, 6), QByteArray("\x00\x00\x00\x08\x00\x43", 6));
    }

    void sizeFields_data()
    {
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<int>("requestSize");
        QTest::newRow("no pairs") << Pairs{} << 4;
        // The emoji is two units and ab another two, so the field is 4 + 2 + 2 = 8.
        QTest::newRow("outside the basic plane counts two units")
            << Pairs{{QStringLiteral("\U0001F600"), QStringLiteral("ab")}} << 8;
    }

    void sizeFields()
    {
        QFETCH(Pairs, pairs);
        QFETCH(int, requestSize);
        QCOMPARE(LinkProtocol::requestSizeField(pairs), requestSize);
    }

    void outcomeSizeCountsTextsPlusFour()
    {
        const QList<FS::LinkResult> success{{QStringLiteral("C:/a"), QStringLiteral("C:/b"), QString(), 0}};
        // 4 to start with, two paths of 4 units, no error text, and 4 for the error number: 16 in
        // all. An empty list leaves just the first 4.
        QCOMPARE(LinkProtocol::outcomeSizeField(success), 4 + 4 + 4 + 4);
        QCOMPARE(LinkProtocol::outcomeSizeField({}), 4);
    }

    void readsABlockSplitAtAnyByte()
    {
        const QList<FS::LinkResult> outcomes = sampleOutcomes();
        const QByteArray block = LinkProtocol::outcomeBlock(outcomes);
        // Both ends are included: at split 0 the first piece is empty, and at the full size the
        // second is, which must leave a finished reader Complete.
        for (qsizetype split = 0; split <= block.size(); ++split) {
            LinkBlockReader reader(LinkBlockReader::Kind::Outcome, outcomes.size());
            const auto first = reader.feed(block.left(split));
            QCOMPARE(first, split == block.size() ? LinkBlockReader::State::Complete : LinkBlockReader::State::Incomplete);
            QCOMPARE(reader.feed(block.mid(split)), LinkBlockReader::State::Complete);
            QCOMPARE(reader.records(), outcomes);
        }
    }

    void readsARequestByteByByte()
    {
        const Pairs pairs{{QStringLiteral("/a"), QStringLiteral("/b")}, {QStringLiteral("/c"), QStringLiteral("/d")}};
        const QByteArray block = LinkProtocol::requestBlock(pairs);
        LinkBlockReader reader(LinkBlockReader::Kind::Request);
        for (qsizetype i = 0; i + 1 < block.size(); ++i)
            QCOMPARE(reader.feed(block.mid(i, 1)), LinkBlockReader::State::Incomplete);
        QCOMPARE(reader.feed(block.right(1)), LinkBlockReader::State::Complete);
        QCOMPARE(reader.pairs(), pairs);
    }

    void emptyBlockIsComplete()
    {
        LinkBlockReader reader(LinkBlockReader::Kind::Request);
        QCOMPARE(reader.feed(LinkProtocol::requestBlock({})), LinkBlockReader::State::Complete);
        QVERIFY(reader.pairs().isEmpty());
    }

    void shortBlockNeverCompletes()
    {
        const QByteArray block = LinkProtocol::outcomeBlock(sampleOutcomes());
        LinkBlockReader reader(LinkBlockReader::Kind::Outcome, 2);
        // The size field's lower bound is long met, yet the last record is not all there.
        QCOMPARE(reader.feed(block.chopped(1)), LinkBlockReader::State::Incomplete);
        // The intact first record is readable before the block is complete, so callers must wait
        // for Complete before they rely on the list.
        QCOMPARE(reader.records().size(), 1);
        QVERIFY(reader.started());
    }

    void refusesGarbledBlocks_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<int>("expectedCount");
        QTest::addColumn<QString>("why");

        const QList<FS::LinkResult> one{{QStringLiteral("/a"), QStringLiteral("/b"), QString(), 0}};
        // A length of 3 bytes cannot be UTF-16 text, which comes in units of two.
        QTest::newRow("odd text length")
            << (int32(8) + int32(1) + QByteArray("\x00\x00\x00\x03xyz", 7)) << 1 << QStringLiteral("odd byte length");
        QTest::newRow("fewer records than pairs") << LinkProtocol::outcomeBlock({}) << 1 << QStringLiteral("0 records where 1");
        QTest::newRow("more records than pairs")
            << LinkProtocol::outcomeBlock(sampleOutcomes()) << 1 << QStringLiteral("2 records where 1");
        QTest::newRow("negative count") << (int32(4) + int32(-3)) << -1 << QStringLiteral("negative");
        // The true field would be 4 + 2 + 2 + 4 = 12. mid(4) cuts it off and 99 takes its place,
        // while the records stay valid.
        QTest::newRow("wrong size field")
            << (int32(99) + LinkProtocol::outcomeBlock(one).mid(4)) << 1 << QStringLiteral("size field 99");
    }

    void refusesGarbledBlocks()
    {
        QFETCH(QByteArray, block);
        QFETCH(int, expectedCount);
        QFETCH(QString, why);
        LinkBlockReader reader(LinkBlockReader::Kind::Outcome, expectedCount);
        // Garbled is final: a fresh valid block fed afterwards must not reset the reader.
        QCOMPARE(reader.feed(block), LinkBlockReader::State::Garbled);
        QVERIFY2(reader.error().contains(why), qPrintable(reader.error()));
        // Later bytes do not revive it.
        QCOMPARE(reader.feed(LinkProtocol::outcomeBlock({})), LinkBlockReader::State::Garbled);
    }

    void nullTextsReadAsEmpty()
    {
        QByteArray block;
        QDataStream out(&block, QIODevice::WriteOnly);
        // QDataStream writes a null string as the length marker FFFFFFFF without any text. The
        // reader must take that for an empty text, not for a huge length. The size field is 4 + 2
        // + 2 + 0 + 4 = 12.
        out << qint32(12) << qint32(1) << QStringLiteral("/a") << QStringLiteral("/b") << QString() << qint32(0);
        LinkBlockReader reader(LinkBlockReader::Kind::Outcome, 1);
        QVERIFY2(reader.feed(block) == LinkBlockReader::State::Complete, qPrintable(reader.error()));
        QVERIFY(reader.records().first().errMsg.isEmpty());
    }
};

QTEST_GUILESS_MAIN(LinkBlockReaderTest)
#include "LinkBlockReaderTest.moc"
