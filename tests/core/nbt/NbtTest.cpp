/*
 * Tests the NBT tags together with their reader and writer. Helpers build input byte by byte, so
 * what is expected does not depend on the writer under test, and turn load errors into text that
 * table rows can compare. The malformed, truncated, corrupted and oversized inputs must end in an
 * input_error with the stream failed, except that the depth limit may leave the stream good. A
 * sample tree serves the round trips, the comparisons and the tests of moving and copying. The
 * remaining tests pin down the rules of lists and compounds, such as key order, content kinds and
 * null values.
 */
#include "core/nbt/TagArray.h"
#include "core/nbt/TagCompound.h"
#include "core/nbt/TagList.h"
#include "core/nbt/TagPrimitive.h"
#include "core/nbt/TagReader.h"
#include "core/nbt/TagString.h"
#include "core/nbt/TagWriter.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <limits>
#include <sstream>

#include <sys/resource.h>

using namespace nbt;

namespace {

// Hand-made NBT bytes, big-endian.
class Bytes {
public:
    // Only the low eight bits are kept. Each append returns the object itself, so that a whole
    // file can be written as one chain of calls.
    Bytes &u8(int byte)
    {
        m_data.append(char(byte));
        return *this;
    }
    template <class T>
    Bytes &number(T value)
    {
        char buffer[sizeof(T)];
        // The byte order is fixed here, so the same bytes result on any host: an i32 of 1 becomes
        // 00 00 00 01.
        qToBigEndian(value, buffer);
        m_data.append(buffer, sizeof(T));
        return *this;
    }
    Bytes &i16(qint16 value) { return number(value); }
    Bytes &i32(qint32 value) { return number(value); }
    // A text is a two-byte length followed by its bytes, without a terminator. The cast keeps the
    // low sixteen bits of the length, so a text must stay within 65535 bytes.
    Bytes &text(const QByteArray &text) { return i16(qint16(text.size())).raw(text); }
    // This is the head of a compound's entry: kind, key length, key. Elements of a list have no
    // such head and are added with the payload calls alone.
    Bytes &named(tag_type type, const QByteArray &name) { return u8(int(type)).text(name); }
    Bytes &raw(const QByteArray &bytes)
    {
        m_data.append(bytes);
        return *this;
    }
    // The implicit conversion lets a chain of calls be returned or compared directly as a
    // QByteArray.
    operator QByteArray() const { return m_data; }

private:
    QByteArray m_data;
};

// A root compound holding one entry, given as kind, key and raw payload bytes.
QByteArray rootWith(tag_type type, const QByteArray &payload)
{
    // An empty payload of kind Int, for example, gives 0a 00 00, then 03 00 01 76, then the end
    // byte 00.
    return Bytes().named(tag_type::Compound, "").named(type, "v").raw(payload).u8(0);
}

// The same without the root's end byte, for payloads that are cut short.
QByteArray entryAlone(tag_type type, const QByteArray &payload)
{
    // Were the end byte left in, the reader could take it for payload: a byte entry without its
    // value would then read as 0 instead of failing.
    return rootWith(type, payload).chopped(1);
}

QByteArray nameOf(tag_type type)
{
    const std::string_view name = type_name(type);
    // The size is passed along because a string_view need not end in a NUL.
    return QByteArray(name.data(), qsizetype(name.size()));
}

std::pair<std::string, std::unique_ptr<tag_compound>> load(const QByteArray &bytes)
{
    std::istringstream stream(bytes.toStdString());
    // The pair holds the root's name and the root itself, owned by the caller. Bad input leaves
    // this function as an exception, so tests of faults go through loadError instead.
    return io::load_root_compound(stream);
}

// The message of the input_error the bytes give; other exceptions are faults of the reader.
QByteArray loadError(const QByteArray &bytes)
{
    std::istringstream stream(bytes.toStdString());
    try {
        // The tree is dropped at once, as only the outcome matters here.
        io::load_root_compound(stream);
    } catch (const io::input_error &error) {
        // Every fault but the depth limit leaves the stream failed, as a failed read would.
        const QByteArray message = error.what();
        // The added prefix makes the text differ from the expected message, and the tests on
        // truncated and corrupted input look for it by its first word.
        if (!stream.fail() && message != "Too deeply nested")
            return "stream not failed: " + message;
        return message;
    } catch (const std::exception &error) {
        // The prefix sets a stray exception, such as one from a failed allocation, apart from a
        // proper refusal of the input.
        return "unexpected exception: " + QByteArray(error.what());
    }
    return "no error";
}

QByteArray write(const std::string &name, const tag &root)
{
    std::ostringstream stream;
    io::write_named_tag(stream, name, root);
    return QByteArray::fromStdString(stream.str());
}

// Root compound, D-1 nested lists, an int at depth D.
QByteArray nestedLists(int depth)
{
    Bytes bytes;
    bytes.named(tag_type::Compound, "").named(tag_type::List, "a");
    // Each step writes the header of a list holding one further list. For depth 3 the loop runs
    // once: root, list "a", inner list, and the int at depth 3. The depth must be at least 2,
    // since list "a" is there in any case.
    for (int level = 1; level < depth - 1; ++level)
        bytes.u8(int(tag_type::List)).i32(1);
    // The lists are closed by their counts, so the single zero at the end belongs to the root.
    return bytes.u8(int(tag_type::Int)).i32(1).i32(7).u8(0);
}

// Root compound, D-1 nested compounds, an int at depth D.
QByteArray nestedCompounds(int depth)
{
    Bytes bytes;
    bytes.named(tag_type::Compound, "");
    for (int level = 1; level < depth; ++level)
        bytes.named(tag_type::Compound, "a");
    bytes.named(tag_type::Int, "a").i32(7);
    // Compounds end with a byte of their own: depth - 1 nested ones and the root make depth zeros
    // in all.
    for (int level = 0; level < depth; ++level)
        bytes.u8(0);
    return bytes;
}

// A root compound holding one list of count elements, each the given payload bytes.
QByteArray rootWithList(tag_type contentType, qint32 count, const QByteArray &element)
{
    // The count is written as given, even where no elements follow. This lets the test of end tags
    // claim the largest count with an empty element and still need only a few bytes.
    return Bytes()
        .named(tag_type::Compound, "")
        .named(tag_type::List, "v")
        .u8(int(contentType))
        .i32(count)
        .raw(element.repeated(element.isEmpty() ? 0 : count))
        .u8(0);
}

// The most memory this process has held so far.
qint64 peakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is taken as kilobytes, the unit Linux uses. It is a high-water mark that does not
    // fall when memory is freed, so the difference of two calls shows only growth beyond the
    // earlier peak.
    return qint64(usage.ru_maxrss) * 1024;
}

template <class T, class... Args>
value make(Args &&...args)
{
    // The value takes ownership of the new tag, which is built in place from the arguments.
    return value(std::make_unique<T>(std::forward<Args>(args)...));
}

// One entry of every kind, nested lists and compounds, an empty key and non-ASCII text.
tag_compound sampleTree()
{
    tag_compound root;
    root.insert_new("byte", make<tag_byte>(-5));
    root.insert_new("short", make<tag_short>(-30000));
    root.insert_new("int", make<tag_int>(0x01020304));
    // Minus 2 to the 40th does not fit in 32 bits, so a long cut to an int on the way would show.
    root.insert_new("long", make<tag_long>(-(qint64(1) << 40)));
    // Both 1.5 and -0.125 are exact in binary, so the round trip can compare them without a
    // tolerance.
    root.insert_new("float", make<tag_float>(1.5f));
    root.insert_new("double", make<tag_double>(-0.125));
    root.insert_new("bytes", make<tag_byte_array>(std::vector<std::int8_t>{1, -2, 3}));
    root.insert_new("ints", make<tag_int_array>(std::vector<std::int32_t>{-1, 65536}));
    root.insert_new("longs", make<tag_long_array>(std::vector<std::int64_t>{qint64(1) << 62}));
    root.insert_new("", value::fromString("h\xc3\xa9llo"));
    tag_list numbers;
    numbers.append(make<tag_int>(1));
    numbers.append(make<tag_int>(2));
    // The list is passed as an lvalue and so copied, because it is needed again inside the nested
    // list below.
    root.insert_new("numbers", make<tag_list>(numbers));
    // Nothing is ever appended here, so the list has no content kind yet. The round trip checks
    // that this state survives.
    root.insert_new("unfixed", make<tag_list>());
    tag_list nested;
    // Both elements are of kind List, which is what the outer list compares; that one holds ints
    // and the other nothing does not matter.
    nested.append(make<tag_list>(numbers));
    nested.append(make<tag_list>());
    root.insert_new("nested", make<tag_list>(std::move(nested)));
    tag_compound server;
    server.insert_new("name", value::fromString("Home"));
    server.insert_new("ip", value::fromString("localhost:25565"));
    tag_list servers;
    // The compound is copied here and moved only at its last use, as "child". The two are separate
    // tags from then on.
    servers.append(make<tag_compound>(server));
    root.insert_new("servers", make<tag_list>(std::move(servers)));
    root.insert_new("child", make<tag_compound>(std::move(server)));
    return root;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. Error
// messages are compared word for word, so a change of wording in the tags, the reader or the
// writer has to be made here too.
class NbtTest : public QObject {
    Q_OBJECT

private slots:
    void readsKnownFile()
    {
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

    void writesBigEndian()
    {
        tag_compound root;
        root.insert_new("i", make<tag_int>(0x01020304));
        root.insert_new("f", make<tag_float>(1.0f));
        root.insert_new("l", make<tag_long_array>(std::vector<std::int64_t>{0x0102030405060708}));
        // The expected order is f, i, l although i was inserted first, because a compound goes
        // through its entries by key. The long array's payload is its four-byte count, 1, and then
        // the eight bytes of its element.
        const QByteArray expected = Bytes()
                                        .named(tag_type::Compound, "r")
                                        .named(tag_type::Float, "f")
                                        .raw(QByteArray::fromHex("3f800000"))
                                        .named(tag_type::Int, "i")
                                        .raw(QByteArray::fromHex("01020304"))
                                        .named(tag_type::LongArray, "l")
                                        .raw(QByteArray::fromHex("000000010102030405060708"))
                                        .u8(0);
        QCOMPARE(write("r", root), expected);
    }

    void readsEmptyRoot()
    {
        // The four bytes are the compound kind, a name length of 0 and the end byte, the shortest
        // complete file.
        const auto [name, root] = load(QByteArray::fromHex("0a000000"));
        QVERIFY(name.empty());
        QCOMPARE(root->size(), std::size_t(0));
    }

    void rejectsMalformedInput_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("message");
        // As a signed 32-bit count this is 2147483647, the largest there is; the next one is -1.
        const QByteArray huge = QByteArray::fromHex("7fffffff");
        const QByteArray negative = QByteArray::fromHex("ffffffff");
        QTest::newRow("empty stream") << QByteArray() << QByteArray("Error reading tag type");
        QTest::newRow("root kind 0") << QByteArray::fromHex("00") << QByteArray("Invalid tag type: 0");
        QTest::newRow("root kind 9") << QByteArray::fromHex("090000") << QByteArray("Tag is not a compound");
        QTest::newRow("root kind 13") << QByteArray::fromHex("0d") << QByteArray("Invalid tag type: 13");
        QTest::newRow("root kind 255") << QByteArray::fromHex("ff") << QByteArray("Invalid tag type: 255");
        // The name claims five bytes and only one follows.
        QTest::newRow("truncated root name") << QByteArray::fromHex("0a000561") << QByteArray("Error reading string");
        QTest::newRow("missing root end") << QByteArray::fromHex("0a0000") << QByteArray("Error reading tag type");
        // An unknown kind is refused as soon as it is read, since the size of its payload cannot
        // be known. No key needs to follow for the error to arise.
        QTest::newRow("entry kind 13") << QByteArray::fromHex("0a00000d") << QByteArray("Invalid tag type: 13");
        // The kind of the entry is already known when its key is cut off, so the message can name
        // it.
        QTest::newRow("truncated key") << QByteArray::fromHex("0a0000030005616263")
                                       << QByteArray("Error reading key of tag_int");
        QTest::newRow("truncated byte") << entryAlone(tag_type::Byte, {}) << QByteArray("Error reading tag_byte");
        QTest::newRow("truncated short") << entryAlone(tag_type::Short, "\x01") << QByteArray("Error reading tag_short");
        QTest::newRow("truncated int") << entryAlone(tag_type::Int, "\x01\x02") << QByteArray("Error reading tag_int");
        QTest::newRow("truncated long") << entryAlone(tag_type::Long, "1234567") << QByteArray("Error reading tag_long");
        QTest::newRow("truncated float") << entryAlone(tag_type::Float, "12") << QByteArray("Error reading tag_float");
        QTest::newRow("truncated double") << entryAlone(tag_type::Double, "1234") << QByteArray("Error reading tag_double");
        QTest::newRow("truncated string") << entryAlone(tag_type::String, QByteArray::fromHex("0005616263"))
                                          << QByteArray("Error reading tag_string");
        // The payload is the content kind, int, and two of the four bytes of the count.
        QTest::newRow("truncated list count") << entryAlone(tag_type::List, QByteArray::fromHex("030000"))
                                              << QByteArray("Error reading length of tag_list");
        QTest::newRow("list kind 13") << entryAlone(tag_type::List, QByteArray::fromHex("0d00000000"))
                                      << QByteArray("Invalid tag type: 13");
        // A negative count gives the same message as a truncated one.
        QTest::newRow("negative list count") << entryAlone(tag_type::List, "\x03" + negative)
                                             << QByteArray("Error reading length of tag_list");
        QTest::newRow("negative byte array count") << entryAlone(tag_type::ByteArray, negative)
                                                   << QByteArray("Error reading length of tag_byte_array");
        // Errors of the int array carry the general wording, while the byte and long arrays are
        // named.
        QTest::newRow("negative int array count") << entryAlone(tag_type::IntArray, negative)
                                                  << QByteArray("Error reading length of generic array tag");
        QTest::newRow("negative long array count") << entryAlone(tag_type::LongArray, negative)
                                                   << QByteArray("Error reading length of tag_long_array");
        QTest::newRow("truncated byte array count") << entryAlone(tag_type::ByteArray, QByteArray::fromHex("0000"))
                                                    << QByteArray("Error reading length of tag_byte_array");
        // Four bytes are claimed and two are there, so the count is read in full and the fault
        // lies in the contents.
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
        QTest::newRow("huge int array") << entryAlone(tag_type::IntArray, huge + "abcdefgh")
                                        << QByteArray("Error reading contents of generic array tag");
        QTest::newRow("huge long array") << entryAlone(tag_type::LongArray, huge + "abcdefgh")
                                         << QByteArray("Error reading contents of tag_long_array");
        // The eight bytes make two complete ints, and the third fails. The message therefore names
        // the element, not the list.
        QTest::newRow("huge list of ints") << entryAlone(tag_type::List, "\x03" + huge + "abcdefgh")
                                           << QByteArray("Error reading tag_int");
        // The first thing read for a compound element is the kind of its first entry, which
        // explains this message. A list element likewise starts with its content kind, and a byte
        // array with its length.
        QTest::newRow("huge list of compounds") << entryAlone(tag_type::List, "\x0a" + huge)
                                                << QByteArray("Error reading tag type");
        QTest::newRow("huge list of lists") << entryAlone(tag_type::List, "\x09" + huge)
                                            << QByteArray("Error reading tag type");
        QTest::newRow("huge list of byte arrays") << entryAlone(tag_type::List, "\x07" + huge)
                                                  << QByteArray("Error reading length of tag_byte_array");
        // The replacement turns the count of each of the 998 lists of lists from 1 into the
        // largest one. With the root's end byte removed, the input runs out when a second element
        // is looked for. A reader that set memory aside by the claimed count would do so at each
        // level.
        QTest::newRow("huge lists nested 1000 deep")
            << nestedLists(1000).replace(QByteArray::fromHex("0900000001"), "\x09" + huge).chopped(1)
            << QByteArray("Error reading tag type");
        // One level past the depth that acceptsDepth1024 requires, so that the two tests fix the
        // limit exactly.
        QTest::newRow("lists 1025 deep") << nestedLists(1025) << QByteArray("Too deeply nested");
        QTest::newRow("compounds 1025 deep") << nestedCompounds(1025) << QByteArray("Too deeply nested");
        // The descent has to stop at the limit: following the input all the way down could exhaust
        // the stack.
        QTest::newRow("lists 100000 deep") << nestedLists(100000) << QByteArray("Too deeply nested");
    }

    void rejectsMalformedInput()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, message);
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
        // An empty compound inside a list is just its end byte, so a single zero makes one more
        // tag.
        QTest::newRow("ten million empty compounds") << int(tag_type::Compound) << 10'000'000 << QByteArray(1, '\0');
        QTest::newRow("ten million bytes") << int(tag_type::Byte) << 10'000'000 << QByteArray(1, '\x05');
        // An empty string is a length of 0 in two bytes, so five million of them also come to ten
        // megabytes.
        QTest::newRow("five million empty strings") << int(tag_type::String) << 5'000'000 << QByteArray(2, '\0');
    }

    void refusesMoreTagsThanTheInputPaysFor()
    {
        QFETCH(int, contentType);
        QFETCH(int, count);
        QFETCH(QByteArray, element);
        const QByteArray input = rootWithList(tag_type(contentType), count, element);
        // The input and the stream's copy of it exist before the first measurement, so that growth
        // counts only what the reader takes.
        std::istringstream stream(input.toStdString());
        const qint64 before = peakMemory();
        QByteArray message = "no error";
        try {
            io::load_root_compound(stream);
        } catch (const io::input_error &error) {
            message = error.what();
        }
        const qint64 grown = peakMemory() - before;
        // For ten megabytes of input this allows less than twenty of growth. The shift by 20 bits
        // turns bytes into megabytes for the message.
        QVERIFY2(grown < 2 * input.size(),
                 qPrintable(QStringLiteral("%1 MB read, %2 MB taken").arg(input.size() >> 20).arg(grown >> 20)));
        QCOMPARE(message, QByteArray("Too many tags for the size of the input"));
        QVERIFY(stream.fail());
    }

    // Tags that the input pays for are read however many there are; a list of end tags holds
    // nothing whatever its count.
    void acceptsListsTheInputPaysFor_data()
    {
        QTest::addColumn<int>("contentType");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<int>("size");
        // These cost one byte each, as the refused ten million do, but a list of this size must
        // still load. Tightening the limit on tags must not reach down to it.
        QTest::newRow("sixty thousand empty compounds")
            << int(tag_type::Compound) << 60'000 << QByteArray(1, '\0') << 60'000;
        // Five zeros are an empty list: the content kind end and a count of 0.
        QTest::newRow("two hundred thousand empty lists")
            << int(tag_type::List) << 200'000 << QByteArray(5, '\0') << 200'000;
        QTest::newRow("two hundred thousand ints") << int(tag_type::Int) << 200'000 << QByteArray(4, '\x01') << 200'000;
        // The count is 2147483647 but no element bytes follow. The reader must neither loop over
        // the count nor refuse it, and the list comes out empty.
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
        QTest::newRow("lists") << nestedLists(1024);
        QTest::newRow("compounds") << nestedCompounds(1024);
    }

    void acceptsDepth1024()
    {
        QFETCH(QByteArray, input);
        // Checking the message first gives a readable failure, where load would let the exception
        // out of the test.
        QCOMPARE(loadError(input), QByteArray("no error"));
        const auto [name, root] = load(input);
        QCOMPARE(write(name, *root), input);
    }

    void truncatedInputAlwaysFails()
    {
        const QByteArray bytes = write("Data", sampleTree());
        // The lengths run from 0 to one short of the whole. The root's end byte comes last, so
        // each of these prefixes is incomplete and must be refused.
        for (qsizetype length = 0; length < bytes.size(); ++length) {
            const QByteArray message = loadError(bytes.left(length));
            QVERIFY2(message != "no error" && !message.startsWith("unexpected") && !message.startsWith("stream"),
                     qPrintable(QStringLiteral("%1 bytes: %2").arg(length).arg(QString::fromUtf8(message))));
        }
    }

    void corruptedInputGivesTreeOrInputError()
    {
        const QByteArray bytes = write("Data", sampleTree());
        // The fixed seed gives the same 5000 inputs in each run, so a failure can be repeated.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 5000; ++round) {
            QByteArray corrupted = bytes;
            // One to four bytes are replaced. A place can be hit twice, or get the value it
            // already had.
            for (int flips = 1 + random.bounded(4); flips > 0; --flips)
                corrupted[random.bounded(corrupted.size())] = char(random.bounded(256));
            const QByteArray message = loadError(corrupted);
            // An outcome of "no error" is allowed, since a changed byte within a number or a text
            // still leaves a valid file. The failure message carries the whole input in hex so
            // that it can be replayed.
            QVERIFY2(!message.startsWith("unexpected") && !message.startsWith("stream"),
                     qPrintable(QString::fromUtf8(corrupted.toHex() + ": " + message)));
        }
    }

    void roundTripsEveryKind()
    {
        const tag_compound tree = sampleTree();
        const QByteArray bytes = write("Data", tree);
        const auto [name, root] = load(bytes);
        QCOMPARE(name, std::string("Data"));
        // Comparing the trees finds differences that a reader and writer with matching mistakes
        // would hide; comparing the bytes then covers what equality overlooks, such as the sign of
        // a zero.
        QVERIFY(tag::equalsTag(*root, tree));
        QCOMPARE(write(name, *root), bytes);
        QCOMPARE(root->lookup("unfixed").view_as<tag_list>().content_type(), tag_type::Null);
    }

    void stopsAfterRoot()
    {
        const QByteArray root = QByteArray::fromHex("0a000000");
        std::istringstream stream((root + "rest").toStdString());
        io::load_root_compound(stream);
        // The position must be 4, right behind the root's end byte, so a caller can go on reading
        // from the same stream. A reader that fetched input ahead would fail here.
        QCOMPARE(std::streamoff(stream.tellg()), std::streamoff(root.size()));
    }

    void ordersKeysByBytes()
    {
        tag_compound root;
        for (const char *key : {"b", "a", "ab", "\xff", "", "B"})
            root.insert_new(key, make<tag_byte>());
        std::vector<std::string> keys;
        for (const auto &[key, element] : root)
            keys.push_back(key);
        // Bytes count as unsigned, so ff comes last rather than first, and capitals come before
        // small letters. A key that begins another, as a does ab, goes ahead of it. The order of
        // writing follows from this.
        QCOMPARE(keys, (std::vector<std::string>{"", "B", "a", "ab", "b", "\xff"}));
    }

    void repeatedKeyKeepsFirst()
    {
        // The second entry is of another kind and is dropped, yet its payload must still be read.
        // Otherwise its bytes would be taken for the next entry.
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
        // A content kind of end reads as Null and its count of 5 is ignored, with no bytes taken
        // for elements. Written back, the count is 0, so this file does not keep its bytes.
        QTest::newRow("end kind with count") << QByteArray::fromHex("0000000005") << int(tag_type::Null)
                                             << QByteArray::fromHex("0000000000");
        // An empty list that names a kind keeps it, in memory and in the file.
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

    void limitsStringLength()
    {
        std::ostringstream stream;
        io::tag_writer writer(stream);
        io::write_text(writer, std::string(65535, 'x'));
        // 65535 is the largest length that fits in two bytes, and those two bytes bring the total
        // to 65537.
        QCOMPARE(stream.str().size(), std::size_t(65537));
        try {
            io::write_text(writer, std::string(65536, 'x'));
            // Reached only if nothing was thrown; without it the test would pass in silence.
            QFAIL("no error");
        } catch (const std::length_error &error) {
            QCOMPARE(QByteArray(error.what()), QByteArray("String is too long for NBT (65536 > 65535)"));
        }
        // The stream is failed besides the exception, so code that looks only at the stream also
        // learns that the output is unusable.
        QVERIFY(stream.fail());
    }

    void refusesMixedList()
    {
        tag_list list;
        list.append(make<tag_int>(1));
        list.append(make<tag_int>(2));
        // Appending would refuse the string, but at() hands out the value itself, which can be
        // replaced by any kind. This is why the writer has to check the elements again.
        list.at(1) = value::fromString("two");
        tag_compound root;
        root.insert_new("mixed", make<tag_list>(std::move(list)));
        std::ostringstream stream;
        try {
            io::write_named_tag(stream, "", root);
            QFAIL("no error");
        } catch (const std::logic_error &error) {
            QCOMPARE(QByteArray(error.what()), QByteArray("The tags in the list do not all match the content type"));
        }
        QVERIFY(stream.fail());
    }

    void skipsEmptyEntryWhenWriting()
    {
        tag_compound root;
        // Asking for a missing entry creates it with a null value. There is no kind to write for
        // it, so the writer leaves it out and only the empty root remains.
        root.entry("empty");
        QCOMPARE(write("", root), QByteArray::fromHex("0a000000"));
    }

    void appendChecksKinds()
    {
        tag_list list;
        // The first element fixes the kind of a list that had none, and later ones have to match
        // it.
        list.append(make<tag_int>(1));
        QCOMPARE(list.content_type(), tag_type::Int);
        try {
            list.append(value::fromString("x"));
            QFAIL("no error");
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QByteArray(error.what()), QByteArray("The tag type does not match the list's content type"));
        }
        try {
            list.append(value());
            QFAIL("no error");
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QByteArray(error.what()), QByteArray("The value must not be null"));
        }
        // Neither refused call may have changed the list.
        QCOMPARE(list.size(), std::size_t(1));
        // Resetting drops the int and sets the new kind, so the string is now accepted and is the
        // only element.
        list.reset_to(tag_type::String);
        list.append(value::fromString("x"));
        QCOMPARE(list.size(), std::size_t(1));
    }

    void comparesContent()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Numbers are compared by the rules of floating point, so a NaN differs even from itself.
        // A tree that holds one is therefore not equal to its own copy.
        QVERIFY(!tag::equalsTag(tag_double(nan), tag_double(nan)));
        QVERIFY(!tag::equalsTag(tag_float(float(nan)), tag_float(float(nan))));
        // The zeros count as equal although their bytes in a file differ.
        QVERIFY(tag::equalsTag(tag_double(0.0), tag_double(-0.0)));
        // The kind is compared before the content: the same number in an int and a long, or two
        // empty tags of different kinds, are not equal.
        QVERIFY(!tag::equalsTag(tag_int(1), tag_long(1)));
        QVERIFY(!tag::equalsTag(tag_list(), tag_compound()));
        QVERIFY(value() == value());
        QVERIFY(!(value() == make<tag_int>()));
        tag_list ints;
        ints.reset_to(tag_type::Int);
        // Both lists are empty, but one has a content kind and the other has none, and that alone
        // makes them differ.
        QVERIFY(!tag::equalsTag(ints, tag_list()));
        tag_compound a = sampleTree();
        tag_compound b = sampleTree();
        QVERIFY(tag::equalsTag(a, b));
        // The change lies two levels down, so the comparison must descend into nested compounds to
        // find it.
        b.lookup("child").view_as<tag_compound>().lookup("name").view_as<tag_string>().set("Away");
        QVERIFY(!tag::equalsTag(a, b));
    }

    void makesEmptyTags_data()
    {
        QTest::addColumn<int>("type");
        // The kinds 1 to 12 are those that a tag can have; 0 marks the end of a compound.
        for (int type = 1; type <= 12; ++type)
            QTest::newRow(nameOf(tag_type(type)).constData()) << type;
    }

    void makesEmptyTags()
    {
        QFETCH(int, type);
        const auto made = tag::new_of_type(tag_type(type));
        QCOMPARE(int(made->type_id()), type);
        // Written and read back inside a list, an empty tag of any kind is its own payload.
        tag_list list;
        // The list gets a copy, because the original is still needed for the comparison below.
        list.append(value(made->duplicate()));
        tag_compound root;
        root.insert_new("v", value(std::make_unique<tag_list>(std::move(list))));
        const auto [name, loaded] = load(write("", root));
        QVERIFY(tag::equalsTag(*loaded->lookup("v").view_as<tag_list>().at(0).get(), *made));
        if (type == int(tag_type::List))
            QCOMPARE(static_cast<const tag_list &>(*made).content_type(), tag_type::Null);
    }

    void refusesUnknownKinds_data()
    {
        QTest::addColumn<int>("type");
        // The values 0 and 13 lie just outside the range 1 to 12 on either side.
        QTest::newRow("end") << 0;
        QTest::newRow("13") << 13;
        QTest::newRow("null") << 255;
    }

    void refusesUnknownKinds()
    {
        QFETCH(int, type);
        try {
            tag::new_of_type(tag_type(type));
            QFAIL("no error");
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QByteArray(error.what()), QByteArray("Invalid tag type"));
        }
    }

    void namesKinds()
    {
        QCOMPARE(nameOf(tag_type::End), QByteArray("end"));
        QCOMPARE(nameOf(tag_type::ByteArray), QByteArray("byte_array"));
        QCOMPARE(nameOf(tag_type::LongArray), QByteArray("long_array"));
        QCOMPARE(nameOf(tag_type::Null), QByteArray("null"));
        // An unknown kind gets a name instead of an exception, so an error message can be put
        // together for any value.
        QCOMPARE(nameOf(tag_type(13)), QByteArray("invalid"));
    }

    void navigates()
    {
        tag_compound root = sampleTree();
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, root.lookup("missing"));
        QVERIFY_THROWS_EXCEPTION(std::bad_cast, root.lookup("int").view_as<tag_string>());
        // This call adds "new" with a null value. The lookup that follows therefore finds the key,
        // and it is the view of the null value that throws bad_cast, not out_of_range.
        QVERIFY(!root.entry("new"));
        QVERIFY_THROWS_EXCEPTION(std::bad_cast, root.lookup("new").view_as<tag_int>());
        // An existing key is not overwritten: the returned position points to the old entry and
        // the flag is false, much as with std::map.
        const auto [position, inserted] = root.insert_new("int", make<tag_int>(9));
        QVERIFY(!inserted);
        QCOMPARE(position->second.view_as<tag_int>().get(), 0x01020304);
    }

    void movesContent()
    {
        tag_compound compound = sampleTree();
        // The content moves into a new tag that the caller owns, and the compound stays usable but
        // empty.
        const auto taken = compound.extract();
        QCOMPARE(compound.size(), std::size_t(0));
        QVERIFY(tag::equalsTag(*taken, sampleTree()));

        tag_list list;
        list.append(make<tag_short>(3));
        const auto takenList = list.extract();
        QCOMPARE(list.size(), std::size_t(0));
        // Extracting takes the elements but leaves the content kind, so the emptied list is still
        // one of shorts.
        QCOMPARE(list.content_type(), tag_type::Short);

        tag_string text("abc");
        text.assign_from(tag_string("xyz"));
        QCOMPARE(text.get(), std::string("xyz"));
        // Moving a text onto itself must not empty it.
        text.assign_from(std::move(text));
        QCOMPARE(text.get(), std::string("xyz"));
        QVERIFY_THROWS_EXCEPTION(std::bad_cast, text.assign_from(tag_int(1)));

        tag_int number(5);
        // A number has nothing to hand over, so it is copied and the source keeps its value.
        const auto copied = number.extract();
        QCOMPARE(number.get(), 5);

        tag_list target;
        // The target had no content kind and takes over the source's together with the elements.
        target.assign_from(std::move(*takenList));
        QCOMPARE(target.content_type(), tag_type::Short);
        QCOMPARE(target.size(), std::size_t(1));
        // The elements were moved, not copied, so the source is left empty. The cast is needed
        // because extract returns a pointer to the base class.
        QCOMPARE(static_cast<tag_list &>(*takenList).size(), std::size_t(0));
    }

    void duplicatesDeeply()
    {
        tag_compound original = sampleTree();
        const auto copy = original.duplicate();
        auto &copiedServers = static_cast<tag_compound &>(*copy).lookup("servers").view_as<tag_list>();
        // The name is changed three levels down in the copy. Had the copy shared any tag on that
        // path with the original, the check below would find "Other" there.
        copiedServers.at(0).view_as<tag_compound>().entry("name") = value::fromString("Other");
        const auto &servers = original.lookup("servers").view_as<tag_list>();
        QCOMPARE(servers.at(0).view_as<tag_compound>().lookup("name").view_as<tag_string>().get(),
                 std::string("Home"));
    }
};

// The generated main needs no display. The moc output is included below because the class with
// Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(NbtTest)
#include "NbtTest.moc"
