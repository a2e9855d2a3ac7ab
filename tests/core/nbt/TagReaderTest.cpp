/*
 * Feeds hand-built and generated NBT byte strings to the binary reader and checks the resulting
 * tree or the exact error text. Good input goes through load, which yields the root name and
 * compound, while loadError turns the outcome into a message that tests can compare, with "no
 * error" for success. Two tests call io::load_root_compound on their own stream because they also
 * inspect the stream's state or position afterwards. Several tests write the loaded tree back and
 * compare bytes, so the reader and writer are held to the same format.
 */
#include "tests/core/nbt/NbtFixtures.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>
#include <sstream>

#include <sys/resource.h>

using namespace nbt;
using namespace NbtFixtures;

namespace {

// The most memory this process has held so far.
qint64 peakMemory()
{
    // On Linux ru_maxrss is in kilobytes, hence the factor 1024 to get bytes. It is a high-water
    // mark that never falls, so the difference of two calls shows only growth beyond the earlier
    // peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace

// Qt Test runs a slot whose name ends in _data first to fill a table, then runs the slot of the
// same name without the suffix once per row. The column names and types given to addColumn must
// match those in QFETCH.
class TagReaderTest : public QObject {
    Q_OBJECT

private slots:
    void readsKnownFile()
    {
        // The final zero byte is the end marker that closes the root compound; without it the
        // reader would look for another entry.
        const QByteArray bytes = Bytes()
                                     .named(tag_type::Compound, "hello world")
                                     .named(tag_type::String, "name")
                                     .text("Bananrama")
                                     .u8(0);
        const auto [name, root] = load(bytes);
        QCOMPARE(name, std::string("hello world"));
        QCOMPARE(root->size(), std::size_t(1));
        QCOMPARE(root->lookup("name").view_as<tag_string>().get(), std::string("Bananrama"));
    }

    void readsEmptyRoot()
    {
        // Smallest complete document: kind 0a for a compound, a two-byte name length of 0, then
        // the end marker 00.
        const auto [name, root] = load(QByteArray::fromHex("0a000000"));
        QVERIFY(name.empty());
        QCOMPARE(root->size(), std::size_t(0));
    }

    void rejectsMalformedInput_data()
    {
        // The rows follow the order in which a document is read: root kind, root name, entry kind,
        // key, payload. Each input breaks off or goes wrong at one step, and the expected message
        // names that step.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("message");
        const QByteArray huge = QByteArray::fromHex("7fffffff");
        const QByteArray negative = QByteArray::fromHex("ffffffff");
        QTest::newRow("empty stream") << QByteArray() << QByteArray("Error reading tag type");
        QTest::newRow("root kind 0") << QByteArray::fromHex("00") << QByteArray("Invalid tag type: 0");
        // Kind 9 is a valid kind, a list, so it gets a different message from 0, 13 and 255, which
        // cannot start a root at all.
        QTest::newRow("root kind 9") << QByteArray::fromHex("090000") << QByteArray("Tag is not a compound");
        QTest::newRow("root kind 13") << QByteArray::fromHex("0d") << QByteArray("Invalid tag type: 13");
        QTest::newRow("root kind 255") << QByteArray::fromHex("ff") << QByteArray("Invalid tag type: 255");
        // The name length says 5 but only one byte, 61, follows.
        QTest::newRow("truncated root name") << QByteArray::fromHex("0a000561") << QByteArray("Error reading string");
        QTest::newRow("missing root end") << QByteArray::fromHex("0a0000") << QByteArray("Error reading tag type");
        QTest::newRow("entry kind 13") << QByteArray::fromHex("0a00000d") << QByteArray("Invalid tag type: 13");
        QTest::newRow("truncated key") << QByteArray::fromHex("0a0000030005616263")
                                       << QByteArray("Error reading key of tag_int");
        // With an empty payload the input must end right after the key. A closing end marker would
        // be taken as the missing byte and the row would no longer be truncated.
        QTest::newRow("truncated byte") << entryAlone(tag_type::Byte, {}) << QByteArray("Error reading tag_byte");
        QTest::newRow("truncated short") << entryAlone(tag_type::Short, "\x01") << QByteArray("Error reading tag_short");
        QTest::newRow("truncated int") << entryAlone(tag_type::Int, "\x01\x02") << QByteArray("Error reading tag_int");
        // Seven of the eight bytes a long needs.
        QTest::newRow("truncated long") << entryAlone(tag_type::Long, "1234567") << QByteArray("Error reading tag_long");
        QTest::newRow("truncated float") << entryAlone(tag_type::Float, "12") << QByteArray("Error reading tag_float");
        QTest::newRow("truncated double") << entryAlone(tag_type::Double, "1234") << QByteArray("Error reading tag_double");
        // Payloads that contain zero bytes are built with fromHex, since a QByteArray made from a
        // plain literal stops at the first zero. Here the length is 5 and three bytes follow.
        QTest::newRow("truncated string") << entryAlone(tag_type::String, QByteArray::fromHex("0005616263"))
                                          << QByteArray("Error reading tag_string");
        // A list payload is one byte for the content kind and four for the count. Kind 03 is
        // complete here, but only two count bytes are present.
        QTest::newRow("truncated list count") << entryAlone(tag_type::List, QByteArray::fromHex("030000"))
                                              << QByteArray("Error reading length of tag_list");
        // The count is 0, so no element would ever be read; the content kind itself has to be
        // checked.
        QTest::newRow("list kind 13") << entryAlone(tag_type::List, QByteArray::fromHex("0d00000000"))
                                      << QByteArray("Invalid tag type: 13");
        // Counts are signed 32-bit numbers, so ffffffff is -1 and is reported as a bad length,
        // with the same message as a count that is cut short.
        QTest::newRow("negative list count") << entryAlone(tag_type::List, "\x03" + negative)
                                             << QByteArray("Error reading length of tag_list");
        QTest::newRow("negative byte array count") << entryAlone(tag_type::ByteArray, negative)
                                                   << QByteArray("Error reading length of tag_byte_array");
        QTest::newRow("negative int array count") << entryAlone(tag_type::IntArray, negative)
                                                  << QByteArray("Error reading length of generic array tag");
        QTest::newRow("negative long array count") << entryAlone(tag_type::LongArray, negative)
                                                   << QByteArray("Error reading length of tag_long_array");
        QTest::newRow("truncated byte array count") << entryAlone(tag_type::ByteArray, QByteArray::fromHex("0000"))
                                                    << QByteArray("Error reading length of tag_byte_array");
        // The count is 4 but two bytes follow, so the length is read correctly and the failure
        // belongs to the contents.
        QTest::newRow("truncated byte array") << entryAlone(tag_type::ByteArray, QByteArray::fromHex("000000040102"))
                                              << QByteArray("Error reading contents of tag_byte_array");
        QTest::newRow("truncated int array") << entryAlone(tag_type::IntArray, QByteArray::fromHex("0000000200000001"))
                                             << QByteArray("Error reading contents of generic array tag");
        QTest::newRow("truncated long array")
            << entryAlone(tag_type::LongArray, QByteArray::fromHex("000000020000000000000001"))
            << QByteArray("Error reading contents of tag_long_array");
        // Counts that claim gigabytes in a few bytes of input.
        QTest::newRow("huge byte array") << entryAlone(tag_type::ByteArray, huge + "abc")
                                         << QByteArray("Error reading contents of tag_byte_array");
        // 7fffffff is 2147483647, which would be about 8 GB of ints, while the input holds two.
        // The expected message is about missing contents, so the count must not lead to a failed
        // allocation first.
        QTest::newRow("huge int array") << entryAlone(tag_type::IntArray, huge + "abcdefgh")
                                        << QByteArray("Error reading contents of generic array tag");
        QTest::newRow("huge long array") << entryAlone(tag_type::LongArray, huge + "abcdefgh")
                                         << QByteArray("Error reading contents of tag_long_array");
        // Eight bytes give two whole ints, and the error comes from the third. A list reports the
        // element that failed, not the list.
        QTest::newRow("huge list of ints") << entryAlone(tag_type::List, "\x03" + huge + "abcdefgh")
                                           << QByteArray("Error reading tag_int");
        // The message shows how far the first element got: a compound needs an entry kind, a list
        // its content kind, a byte array its length.
        QTest::newRow("huge list of compounds") << entryAlone(tag_type::List, "\x0a" + huge)
                                                << QByteArray("Error reading tag type");
        QTest::newRow("huge list of lists") << entryAlone(tag_type::List, "\x09" + huge)
                                            << QByteArray("Error reading tag type");
        QTest::newRow("huge list of byte arrays") << entryAlone(tag_type::List, "\x07" + huge)
                                                  << QByteArray("Error reading length of tag_byte_array");
        // Turns the count of 1 in the nested list headers into 2147483647, so any memory set aside
        // from the count would be multiplied by the depth. Dropping the last byte makes the input
        // end where the next kind byte is due.
        QTest::newRow("huge lists nested 1000 deep")
            << nestedLists(1000).replace(QByteArray::fromHex("0900000001"), "\x09" + huge).chopped(1)
            << QByteArray("Error reading tag type");
        // One level past the depth of 1024 that acceptsDepth1024 reads. Lists and compounds are
        // tested apart, and the row with 100000 levels must end in the same message.
        QTest::newRow("lists 1025 deep") << nestedLists(1025) << QByteArray("Too deeply nested");
        QTest::newRow("compounds 1025 deep") << nestedCompounds(1025) << QByteArray("Too deeply nested");
        QTest::newRow("lists 100000 deep") << nestedLists(100000) << QByteArray("Too deeply nested");
    }

    void rejectsMalformedInput()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, message);
        // Compares the whole text, so rewording a reader message means changing the table as well.
        QCOMPARE(loadError(input), message);
    }

    // Ten million empty compounds are ten megabytes of zeros, ten kilobytes gzipped, yet as a
    // tree they would take some 700 MB. Lists of tags that cost a byte or two of input are
    // refused long before their memory outgrows the input.
    void refusesMoreTagsThanTheInputPaysFor_data()
    {
        QTest::addColumn<int>("contentType");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("element");
        // The element is the payload repeated for the count. One zero byte is a compound that ends
        // at once, and two zero bytes further down are a string of length 0, so all three rows
        // come to about 10 MB of input.
        QTest::newRow("ten million empty compounds") << int(tag_type::Compound) << 10'000'000 << QByteArray(1, '\0');
        QTest::newRow("ten million bytes") << int(tag_type::Byte) << 10'000'000 << QByteArray(1, '\x05');
        QTest::newRow("five million empty strings") << int(tag_type::String) << 5'000'000 << QByteArray(2, '\0');
    }

    void refusesMoreTagsThanTheInputPaysFor()
    {
        QFETCH(int, contentType);
        QFETCH(int, count);
        QFETCH(QByteArray, element);
        const QByteArray input = rootWithList(tag_type(contentType), count, element);
        std::istringstream stream(input.toStdString());
        // Taken once the input and the stream's copy of it exist, so that their memory does not
        // count as growth caused by reading.
        const qint64 before = peakMemory();
        // Stays in place if nothing is thrown, and then fails the comparison below. Only
        // io::input_error is caught, so an exception of another type is not mistaken for a
        // refusal.
        QByteArray message = "no error";
        try {
            io::load_root_compound(stream);
        } catch (const io::input_error &error) {
            message = error.what();
        }
        const qint64 grown = peakMemory() - before;
        // The bound scales with the input: 10,000,000 bytes allow growth of just under 20 MB.
        // Shifting right by 20 turns bytes into whole megabytes for the message, so that input
        // prints as 9.
        QVERIFY2(grown < 2 * input.size(),
                 qPrintable(QStringLiteral("%1 MB read, %2 MB taken").arg(input.size() >> 20).arg(grown >> 20)));
        QCOMPARE(message, QByteArray("Too many tags for the size of the input"));
        // Refusing the input must also leave the stream in a failed state, not just throw.
        QVERIFY(stream.fail());
    }

    // Tags that the input pays for are read however many there are; a list of end tags holds
    // nothing whatever its count.
    void acceptsListsTheInputPaysFor_data()
    {
        QTest::addColumn<int>("contentType");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("element");
        // Kept apart from count because the two differ for end tags, where a count of 2147483647
        // gives a list of size 0.
        QTest::addColumn<int>("size");
        // Costs one byte per compound, just like the ten million that are refused above, so the
        // limit cannot be a plain ratio of bytes to tags; small inputs need some allowance.
        QTest::newRow("sixty thousand empty compounds")
            << int(tag_type::Compound) << 60'000 << QByteArray(1, '\0') << 60'000;
        // Five zero bytes are a whole empty list: content kind 0 and a four-byte count of 0.
        QTest::newRow("two hundred thousand empty lists")
            << int(tag_type::List) << 200'000 << QByteArray(5, '\0') << 200'000;
        QTest::newRow("two hundred thousand ints") << int(tag_type::Int) << 200'000 << QByteArray(4, '\x01') << 200'000;
        // The element is empty because end tags have no payload. The reader must not loop or
        // reserve by this count.
        QTest::newRow("end tags with the largest count")
            << int(tag_type::End) << std::numeric_limits<qint32>::max() << QByteArray() << 0;
    }

    void acceptsListsTheInputPaysFor()
    {
        QFETCH(int, contentType);
        QFETCH(int, count);
        QFETCH(QByteArray, element);
        QFETCH(int, size);
        const auto [name, root] = load(rootWithList(tag_type(contentType), count, element));
        QCOMPARE(root->lookup("v").view_as<tag_list>().size(), std::size_t(size));
    }

    void acceptsDepth1024_data()
    {
        QTest::addColumn<QByteArray>("input");
        // The deepest nesting that is accepted; the rows for 1025 in rejectsMalformedInput_data
        // mark the other side of the limit.
        QTest::newRow("lists") << nestedLists(1024);
        QTest::newRow("compounds") << nestedCompounds(1024);
    }

    void acceptsDepth1024()
    {
        QFETCH(QByteArray, input);
        // Checked before load so that a refusal shows up as a readable message. Writing the tree
        // back must then give the same bytes, which proves that no level was lost.
        QCOMPARE(loadError(input), QByteArray("no error"));
        const auto [name, root] = load(input);
        QCOMPARE(write(name, *root), input);
    }

    void truncatedInputAlwaysFails()
    {
        const QByteArray bytes = write("Data", sampleTree());
        // Tries the proper prefixes from zero bytes up to one less than the full size. Even the
        // longest must fail, since the last byte of a document is the root's end marker.
        for (qsizetype length = 0; length < bytes.size(); ++length) {
            const QByteArray message = loadError(bytes.left(length));
            // Some error is not enough: messages starting with "unexpected" or "stream" count as
            // failures too, so a prefix passes only with an ordinary input error.
            QVERIFY2(message != "no error" && !message.startsWith("unexpected") && !message.startsWith("stream"),
                     qPrintable(QStringLiteral("%1 bytes: %2").arg(length).arg(QString::fromUtf8(message))));
        }
    }

    void corruptedInputGivesTreeOrInputError()
    {
        const QByteArray bytes = write("Data", sampleTree());
        // The fixed seed gives the same 5000 corruptions on each run, so a failure can be
        // repeated.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 5000; ++round) {
            // Starts from the intact bytes each round, so damage does not add up.
            QByteArray corrupted = bytes;
            // bounded(4) gives 0 to 3, so one to four bytes are overwritten. A new byte may equal
            // the old one or hit a harmless place such as text, which is why "no error" is an
            // accepted outcome here.
            for (int flips = 1 + random.bounded(4); flips > 0; --flips)
                corrupted[random.bounded(corrupted.size())] = char(random.bounded(256));
            const QByteArray message = loadError(corrupted);
            QVERIFY2(!message.startsWith("unexpected") && !message.startsWith("stream"),
                     qPrintable(QString::fromUtf8(corrupted.toHex() + ": " + message)));
        }
    }

    void stopsAfterRoot()
    {
        const QByteArray root = QByteArray::fromHex("0a000000");
        std::istringstream stream((root + "rest").toStdString());
        io::load_root_compound(stream);
        // The position must be 4, the size of the root, with "rest" still unread. tellg gives -1
        // on a failed stream, so this also shows that the stream is still usable for what follows.
        QCOMPARE(std::streamoff(stream.tellg()), std::streamoff(root.size()));
    }

    void repeatedKeyKeepsFirst()
    {
        // The second "k" has another kind on purpose. Its payload must still be read past to reach
        // the end marker, and if it replaced the first, view_as<tag_int> below would throw.
        const QByteArray bytes = Bytes()
                                     .named(tag_type::Compound, "")
                                     .named(tag_type::Int, "k")
                                     .i32(1)
                                     .named(tag_type::String, "k")
                                     .text("second")
                                     .u8(0);
        const auto [name, root] = load(bytes);
        QCOMPARE(root->size(), std::size_t(1));
        QCOMPARE(root->lookup("k").view_as<tag_int>().get(), 1);
    }

    void readsListContentKinds_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("contentType");
        QTest::addColumn<QByteArray>("written");
        // An end-kind list claiming 5 elements loads as an empty list with content type Null and
        // is written back with count 0. An empty int list keeps its kind, so the two stay distinct
        // after a round trip.
        QTest::newRow("end kind with count") << QByteArray::fromHex("0000000005") << int(tag_type::Null)
                                             << QByteArray::fromHex("0000000000");
        QTest::newRow("int kind, count 0") << QByteArray::fromHex("0300000000") << int(tag_type::Int)
                                           << QByteArray::fromHex("0300000000");
    }

    void readsListContentKinds()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, contentType);
        QFETCH(QByteArray, written);
        const auto [name, root] = load(rootWith(tag_type::List, payload));
        const auto &list = root->lookup("v").view_as<tag_list>();
        QCOMPARE(list.size(), std::size_t(0));
        QCOMPARE(int(list.content_type()), contentType);
        QCOMPARE(write(name, *root), rootWith(tag_type::List, written));
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The moc file is included here
// because the Q_OBJECT class is defined in this source file and its generated code needs the full
// definition above.
QTEST_GUILESS_MAIN(TagReaderTest)
#include "TagReaderTest.moc"
