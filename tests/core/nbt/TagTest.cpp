/*
 * Checks the tag tree in memory: key order, content kinds of lists, equality, creation by kind,
 * lookup, moving and copying. A value holds a tag or null, view_as gives typed access to it or
 * throws std::bad_cast, and compounds and lists store values. Many tests start from sampleTree,
 * which builds an equal tree on each call, so one can be changed or emptied and compared with a
 * fresh one. Only makesEmptyTags goes through the binary writer and reader.
 */
#include "tests/core/nbt/NbtFixtures.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <typeinfo>

using namespace nbt;
using namespace NbtFixtures;

class TagTest : public QObject {
    Q_OBJECT

private slots:
    void ordersKeysByBytes()
    {
        tag_compound root;
        // Inserted out of order so that the order seen when iterating comes from the compound.
        // Bytes compare as unsigned: "B" is 42 and comes before "a", 61, while "\xff" comes last;
        // as a signed char it would be -1 and sort before the letters.
        for (const char *key : {"b", "a", "ab", "\xff", "", "B"})
            root.insert_new(key, make<tag_byte>());
        std::vector<std::string> keys;
        for (const auto &[key, element] : root)
            keys.push_back(key);
        // The extra parentheses keep the commas in the braces from being taken as separate macro
        // arguments.
        QCOMPARE(keys, (std::vector<std::string>{"", "B", "a", "ab", "b", "\xff"}));
    }

    void appendChecksKinds()
    {
        tag_list list;
        // A new list has no content kind yet; the first element sets it, and later ones must
        // match.
        list.append(make<tag_int>(1));
        QCOMPARE(list.content_type(), tag_type::Int);
        try {
            list.append(value::fromString("x"));
            // QFAIL records the failure and returns from the slot; it does not throw, so the
            // handler below cannot swallow it.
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
        // Both refused appends must leave the list as it was. After reset_to the old int is gone
        // and strings are accepted, so the size is 1 again and not 2.
        QCOMPARE(list.size(), std::size_t(1));
        list.reset_to(tag_type::String);
        list.append(value::fromString("x"));
        QCOMPARE(list.size(), std::size_t(1));
    }

    void comparesContent()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Equality follows floating-point comparison, not bits: NaN differs from itself, and 0.0
        // equals -0.0 although their bytes differ.
        QVERIFY(!tag::equalsTag(tag_double(nan), tag_double(nan)));
        QVERIFY(!tag::equalsTag(tag_float(float(nan)), tag_float(float(nan))));
        QVERIFY(tag::equalsTag(tag_double(0.0), tag_double(-0.0)));
        // The same number in different kinds is not equal.
        QVERIFY(!tag::equalsTag(tag_int(1), tag_long(1)));
        QVERIFY(!tag::equalsTag(tag_list(), tag_compound()));
        // Two null values are equal, but null is not the same as a tag holding its default.
        QVERIFY(value() == value());
        QVERIFY(!(value() == make<tag_int>()));
        tag_list ints;
        ints.reset_to(tag_type::Int);
        // Both lists are empty and differ only in content type, Int against Null, so the content
        // type is part of equality.
        QVERIFY(!tag::equalsTag(ints, tag_list()));
        tag_compound a = sampleTree();
        tag_compound b = sampleTree();
        QVERIFY(tag::equalsTag(a, b));
        // Changes one string inside a nested compound, to show that the comparison goes down the
        // whole tree.
        b.lookup("child").view_as<tag_compound>().lookup("name").view_as<tag_string>().set("Away");
        QVERIFY(!tag::equalsTag(a, b));
    }

    void makesEmptyTags_data()
    {
        QTest::addColumn<int>("type");
        // 1 to 12 are the kinds that can be created; 0 and 13 just outside are covered by
        // refusesUnknownKinds.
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
        // Appends a duplicate because made is still needed for the comparison at the end.
        list.append(value(made->duplicate()));
        tag_compound root;
        root.insert_new("v", value(std::make_unique<tag_list>(std::move(list))));
        const auto [name, loaded] = load(write("", root));
        QVERIFY(tag::equalsTag(*loaded->lookup("v").view_as<tag_list>().at(0).get(), *made));
        // The check on type guards the static_cast, which would be undefined for a tag of another
        // kind.
        if (type == int(tag_type::List))
            QCOMPARE(static_cast<const tag_list &>(*made).content_type(), tag_type::Null);
    }

    void refusesUnknownKinds_data()
    {
        QTest::addColumn<int>("type");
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
        // An unknown kind gets a name here instead of an exception, unlike in new_of_type.
        QCOMPARE(nameOf(tag_type(13)), QByteArray("invalid"));
    }

    void navigates()
    {
        tag_compound root = sampleTree();
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, root.lookup("missing"));
        QVERIFY_THROWS_EXCEPTION(std::bad_cast, root.lookup("int").view_as<tag_string>());
        // entry adds a null value under a missing key, whereas lookup throws. The next line
        // depends on this: the key now exists, so the failure is std::bad_cast from the null value
        // and no longer std::out_of_range.
        QVERIFY(!root.entry("new"));
        QVERIFY_THROWS_EXCEPTION(std::bad_cast, root.lookup("new").view_as<tag_int>());
        // insert_new does not overwrite: it returns the position of the existing entry and false,
        // and the 9 is dropped.
        const auto [position, inserted] = root.insert_new("int", make<tag_int>(9));
        QVERIFY(!inserted);
        QCOMPARE(position->second.view_as<tag_int>().get(), 0x01020304);
    }

    void movesContent()
    {
        tag_compound compound = sampleTree();
        // extract moves the content into a new tag and leaves the source empty but usable. An
        // emptied list keeps its content type, as the Short check below shows.
        const auto taken = compound.extract();
        QCOMPARE(compound.size(), std::size_t(0));
        QVERIFY(tag::equalsTag(*taken, sampleTree()));

        tag_list list;
        list.append(make<tag_short>(3));
        const auto takenList = list.extract();
        QCOMPARE(list.size(), std::size_t(0));
        QCOMPARE(list.content_type(), tag_type::Short);

        tag_string text("abc");
        text.assign_from(tag_string("xyz"));
        QCOMPARE(text.get(), std::string("xyz"));
        // Assigning a tag to itself must not lose its text, which a plain clear-then-move would
        // do.
        text.assign_from(std::move(text));
        QCOMPARE(text.get(), std::string("xyz"));
        QVERIFY_THROWS_EXCEPTION(std::bad_cast, text.assign_from(tag_int(1)));

        tag_int number(5);
        const auto copied = number.extract();
        // A number has nothing to move out, so extract leaves it unchanged.
        QCOMPARE(number.get(), 5);

        tag_list target;
        // Takes over the content type along with the elements and empties the source. The argument
        // is a plain tag reference, so the kind is checked at run time, as with the tag_int
        // refused above.
        target.assign_from(std::move(*takenList));
        QCOMPARE(target.content_type(), tag_type::Short);
        QCOMPARE(target.size(), std::size_t(1));
        QCOMPARE(static_cast<tag_list &>(*takenList).size(), std::size_t(0));
    }

    void duplicatesDeeply()
    {
        tag_compound original = sampleTree();
        const auto copy = original.duplicate();
        auto &copiedServers = static_cast<tag_compound &>(*copy).lookup("servers").view_as<tag_list>();
        // Overwrites a string three levels down in the copy. If duplicate shared any tag on that
        // path, the original would read "Other" instead of "Home".
        copiedServers.at(0).view_as<tag_compound>().entry("name") = value::fromString("Other");
        const auto &servers = original.lookup("servers").view_as<tag_list>();
        QCOMPARE(servers.at(0).view_as<tag_compound>().lookup("name").view_as<tag_string>().get(),
                 std::string("Home"));
    }
};

QTEST_GUILESS_MAIN(TagTest)
#include "TagTest.moc"
