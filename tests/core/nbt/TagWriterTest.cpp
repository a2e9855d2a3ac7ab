/*
 * Checks the NBT writer byte by byte: trees built in memory are written and compared with bytes
 * put together by hand, or loaded again and compared with the source. The rest covers what cannot
 * be written, where the writer must both throw and leave the stream failed.
 */
#include "tests/core/nbt/NbtFixtures.h"

#include <QTest>

#include <sstream>
#include <stdexcept>

using namespace nbt;
using namespace NbtFixtures;

class TagWriterTest : public QObject {
    Q_OBJECT

private slots:
    void writesBigEndian()
    {
        tag_compound root;
        root.insert_new("i", make<tag_int>(0x01020304));
        root.insert_new("f", make<tag_float>(1.0f));
        root.insert_new("l", make<tag_long_array>(std::vector<std::int64_t>{0x0102030405060708}));
        // Children are expected in key order (f, i, l), not in the order of insertion (i, f, l).
        // The long array starts with a four-byte count, 00000001, before its one element, and the
        // final zero byte closes the compound.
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

    void roundTripsEveryKind()
    {
        const tag_compound tree = sampleTree();
        const QByteArray bytes = write("Data", tree);
        const auto [name, root] = load(bytes);
        QCOMPARE(name, std::string("Data"));
        QVERIFY(tag::equalsTag(*root, tree));
        QCOMPARE(write(name, *root), bytes);
        QCOMPARE(root->lookup("unfixed").view_as<tag_list>().content_type(), tag_type::Null);
    }

    void limitsStringLength()
    {
        std::ostringstream stream;
        io::tag_writer writer(stream);
        io::write_text(writer, std::string(65535, 'x'));
        // Two length bytes plus 65535 characters; 65535 is the largest length two bytes can hold.
        QCOMPARE(stream.str().size(), std::size_t(65537));
        try {
            io::write_text(writer, std::string(65536, 'x'));
            QFAIL("no error");
        } catch (const std::length_error &error) {
            QCOMPARE(QByteArray(error.what()), QByteArray("String is too long for NBT (65536 > 65535)"));
        }
        QVERIFY(stream.fail());
    }

    void refusesMixedList()
    {
        tag_list list;
        list.append(make<tag_int>(1));
        list.append(make<tag_int>(2));
        // Assigning through at() gets a string in among the ints, so the mismatch first shows when
        // the list is written.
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
        root.entry("empty");
        // 0a is the compound, 0000 the length of its empty name and 00 its end: an entry without a
        // value leaves no bytes.
        QCOMPARE(write("", root), QByteArray::fromHex("0a000000"));
    }
};

QTEST_GUILESS_MAIN(TagWriterTest)
#include "TagWriterTest.moc"
