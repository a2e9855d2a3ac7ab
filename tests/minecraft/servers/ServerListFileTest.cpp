/*
 * Checks that ServerListFile turns the bytes of a server list into entries and back without losing
 * what the entries have no field for. The helpers build NBT input from key and tag pairs, so
 * expected bytes don't come from ServerListFile itself. Data rows pair an input with what must be
 * read from it and written back, or with a part of the error text. A save gets the whole contents
 * object that the read returned, not just its entries, since that is how unknown keys and other
 * root keys can come back.
 */
#include "minecraft/servers/ServerListFile.h"
#include "tests/core/nbt/NbtFixtures.h"

#include <QFile>
#include <QTest>

using namespace NbtFixtures;

namespace {

// A compound built from key and tag pairs.
using Entries = std::vector<std::pair<std::string, nbt::value>>;

std::unique_ptr<nbt::tag_compound> compound(Entries entries)
{
    auto made = std::make_unique<nbt::tag_compound>();
    for (auto &[key, element] : entries)
        made->entry(key) = std::move(element);
    return made;
}

nbt::value text(const char *content)
{
    return nbt::value::fromString(content);
}

nbt::value byteTag(int number)
{
    return nbt::value(std::make_unique<nbt::tag_byte>(std::int8_t(number)));
}

nbt::value intTag(int number)
{
    return nbt::value(std::make_unique<nbt::tag_int>(number));
}

// A root compound with "servers" holding the compounds, and the other root keys.
QByteArray file(std::vector<Entries> servers, Entries rootKeys = {}, const std::string &rootName = "")
{
    // With no servers the list gets no element and so no element type, which matches what toBytes
    // writes for an empty list.
    auto list = std::make_unique<nbt::tag_list>();
    for (auto &server : servers)
        list->append(nbt::value(compound(std::move(server))));
    // The list is added here in any case, so rows that need a wrong "servers" tag, or none, call
    // write() themselves instead of passing it in rootKeys.
    rootKeys.emplace_back("servers", nbt::value(std::move(list)));
    return write(rootName, *compound(std::move(rootKeys)));
}

// Fills the vector with push_back because a braced initializer list would copy its elements
// instead of moving them.
std::vector<Entries> one(Entries server)
{
    std::vector<Entries> servers;
    servers.push_back(std::move(server));
    return servers;
}

// Only compared byte for byte after a trip through Base64, so it needn't be a complete image.
const QByteArray pngBytes = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");

} // namespace

class ServerListFileTest : public QObject {
    Q_OBJECT

private slots:
    void writesEmptyListWithEndType()
    {
        const auto bytes = ServerListFile::toBytes({});
        QVERIFY2(bytes, qPrintable(bytes.error()));
        // After the names come the list's element type 0 (End), its length 0 as four bytes, and a
        // last 0 that closes the root compound.
        const QByteArray expected = Bytes().named(tag_type::Compound, "").named(tag_type::List, "servers").u8(0).i32(0).u8(0);
        QCOMPARE(bytes->toHex(), expected.toHex());
    }

    void writesEntryKeysInByteOrder()
    {
        // The fields are set in another order than the keys are written: "acceptTextures" < "icon"
        // < "ip" < "name" by byte value. Spaces and the tab around name and address must be gone
        // from the file, the icon bytes "png" become the Base64 text "cG5n", and Never is stored
        // as byte 0.
        ServerEntry entry;
        entry.name = QStringLiteral("  Hub ");
        entry.address = QStringLiteral(" hub.test:25570\t");
        entry.icon = "png";
        entry.acceptsTextures = TexturePolicy::Never;
        const auto bytes = ServerListFile::toBytes({{entry}, nullptr});
        QVERIFY2(bytes, qPrintable(bytes.error()));
        // List elements carry no type or name of their own, so the first key follows the count 1
        // directly. Of the two zeros at the end, the first closes the server and the second the
        // root.
        const QByteArray expected = Bytes()
                                        .named(tag_type::Compound, "")
                                        .named(tag_type::List, "servers").u8(int(tag_type::Compound)).i32(1)
                                        .named(tag_type::Byte, "acceptTextures").u8(0)
                                        .named(tag_type::String, "icon").text("cG5n")
                                        .named(tag_type::String, "ip").text("hub.test:25570")
                                        .named(tag_type::String, "name").text("Hub")
                                        .u8(0)
                                        .u8(0);
        QCOMPARE(bytes->toHex(), expected.toHex());
    }

    // What is read from a file, and what a save of it writes back.
    void roundTrips_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("policy");
        QTest::addColumn<QByteArray>("icon");
        QTest::addColumn<QByteArray>("written");

        auto plain = [] { return Entries{}; };
        auto with = [](Entries extra) {
            Entries server;
            server.emplace_back("name", text("Hub"));
            server.emplace_back("ip", text("hub.test"));
            for (auto &item : extra)
                server.push_back(std::move(item));
            return server;
        };
        // For rows whose file comes back unchanged. It takes a function instead of finished
        // entries because input and expected output each use up their own set when file() moves
        // the values out.
        const auto same = [&](const char *row, auto makeExtra, int policy, const QByteArray &icon) {
            QTest::newRow(row) << file(one(with(makeExtra()))) << "Hub" << policy << icon << file(one(with(makeExtra())));
        };
        // Without an "acceptTextures" key the policy is Ask, and the save must not add the key.
        same("name and address only", plain, int(TexturePolicy::Ask), QByteArray());
        same("icon", [] { Entries e; e.emplace_back("icon", text(pngBytes.toBase64().constData())); return e; },
             int(TexturePolicy::Ask), pngBytes);
        same("always accept", [] { Entries e; e.emplace_back("acceptTextures", byteTag(1)); return e; },
             int(TexturePolicy::Always), QByteArray());
        same("never accept", [] { Entries e; e.emplace_back("acceptTextures", byteTag(0)); return e; },
             int(TexturePolicy::Never), QByteArray());
        same("unknown keys kept", [] {
                 Entries e;
                 e.emplace_back("hidden", byteTag(1));
                 Entries inner;
                 inner.emplace_back("x", intTag(7));
                 e.emplace_back("tool", nbt::value(compound(std::move(inner))));
                 return e;
             },
             int(TexturePolicy::Ask), QByteArray());
        // The text holds a character outside the Base64 alphabet, so the entry's icon is empty,
        // yet the save must write the old text and not drop the key.
        same("icon that is no Base64 kept as it was", [] { Entries e; e.emplace_back("icon", text("not*base64")); return e; },
             int(TexturePolicy::Ask), QByteArray());

        {
            // Only a byte tag counts as a policy. An int 1 reads as Ask, and as Ask is stored by
            // leaving the key out, the written file has none.
            Entries e;
            e.emplace_back("acceptTextures", intTag(1));
            QTest::newRow("policy stored as int reads as ask and is dropped")
                << file(one(with(std::move(e)))) << "Hub" << int(TexturePolicy::Ask) << QByteArray() << file(one(with({})));
        }
        {
            // Here the entry and the file differ on purpose: the entry's name is still " Hub  ",
            // while the file gets "Hub" and "hub.test".
            Entries spaced;
            spaced.emplace_back("name", text(" Hub  "));
            spaced.emplace_back("ip", text("hub.test "));
            QTest::newRow("spaces kept in the list, trimmed in the file")
                << file(one(std::move(spaced))) << " Hub  " << int(TexturePolicy::Ask) << QByteArray() << file(one(with({})));
        }
        {
            // The game cuts a long name inside a surrogate pair and reads the half back as it is.
            const auto cut = [] {
                Entries server;
                // The three bytes ed a0 bd carry the bits 1101 100000 111101, which is 0xD83D, the
                // lone half expected in the entry. Strict UTF-8 decoding would replace it, and the
                // save would then differ from the input.
                server.emplace_back("name", text("Cut \xed\xa0\xbd"));
                server.emplace_back("ip", text("hub.test"));
                return server;
            };
            QTest::newRow("lone UTF-16 half in a name kept") << file(one(cut())) << QString("Cut ") + QChar(0xD83D)
                                                             << int(TexturePolicy::Ask) << QByteArray() << file(one(cut()));
        }
        {
            Entries root;
            root.emplace_back("version", intTag(2));
            Entries rootAgain;
            rootAgain.emplace_back("version", intTag(2));
            QTest::newRow("root keys kept") << file(one(with({})), std::move(root)) << "Hub" << int(TexturePolicy::Ask)
                                            << QByteArray() << file(one(with({})), std::move(rootAgain));
        }
    }
    // Checks both directions for a row: first the entry that was read, then the bytes of a save
    // made without any edit. The bytes are compared as hex so that a mismatch can be read in the
    // log.
    void roundTrips()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, name);
        QFETCH(int, policy);
        QFETCH(QByteArray, icon);
        QFETCH(QByteArray, written);

        const auto contents = ServerListFile::fromBytes(input);
        QVERIFY2(contents, qPrintable(contents.error()));
        QCOMPARE(contents->entries.size(), 1);
        const ServerEntry &entry = contents->entries.first();
        QCOMPARE(entry.name, name);
        QCOMPARE(int(entry.acceptsTextures), policy);
        QCOMPARE(entry.icon, icon);
        // A status comes only from a ping, so an entry fresh from a file must not claim one.
        QVERIFY(!entry.statusKnown);

        const auto bytes = ServerListFile::toBytes(*contents);
        QVERIFY2(bytes, qPrintable(bytes.error()));
        QCOMPARE(bytes->toHex(), written.toHex());
    }

    // Written by the JDK's DataOutputStream, as the game writes the file: names outside the
    // basic plane as two three-byte halves, NUL as C0 80.
    void keepsNamesTheGameWrote()
    {
        QFile file(QFINDTESTDATA("../../core/nbt/data/servers-written-by-jdk.dat"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        const QByteArray bytes = file.readAll();
        const auto contents = ServerListFile::fromBytes(bytes);
        QVERIFY2(contents, qPrintable(contents.error()));
        QCOMPARE(contents->entries.size(), 3);
        QCOMPARE(contents->entries.at(0).name, QString::fromUtf8("\xf0\x9f\x98\x80"));
        QCOMPARE(contents->entries.at(1).name, QString::fromUtf8("Emoji \xf0\x9f\x98\x80 world"));
        // The length 11 is needed because the text holds a NUL: 3 + 2 + 1 + 1 + 1 + 3 bytes.
        // Without it the string would end after "Café ".
        QCOMPARE(contents->entries.at(2).name, QString::fromUtf8("Caf\xc3\xa9 \0 \xe2\x9c\x93", 11));
        const auto written = ServerListFile::toBytes(*contents);
        QVERIFY2(written, qPrintable(written.error()));
        QCOMPARE(*written, bytes);
    }

    // A root without "servers" is a valid, empty list and no error. The save adds an empty list
    // and keeps the other root key.
    void readsFileWithoutListAsEmpty()
    {
        Entries root;
        root.emplace_back("version", intTag(2));
        const auto contents = ServerListFile::fromBytes(write("", *compound(std::move(root))));
        QVERIFY2(contents, qPrintable(contents.error()));
        QVERIFY(contents->entries.isEmpty());
        const auto bytes = ServerListFile::toBytes(*contents);
        QVERIFY(bytes);
        Entries again;
        again.emplace_back("version", intTag(2));
        QCOMPARE(bytes->toHex(), file({}, std::move(again)).toHex());
    }

    // Files this program cannot edit without losing part of them.
    void refusesFilesItCannotKeep_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty file") << QByteArray() << "no NBT compound";
        QTest::newRow("not NBT") << QByteArray("servers") << "no NBT compound";
        // The empty file ends in a four-byte count and the closing 0, so cutting three bytes off
        // leaves half of the count.
        QTest::newRow("cut short") << file({}).chopped(3) << "no NBT compound";
        QTest::newRow("named root") << file({}, {}, "level") << "named \"level\"";
        {
            Entries root;
            root.emplace_back("servers", text("none"));
            QTest::newRow("servers not a list") << write("", *compound(std::move(root))) << "no list";
        }
        {
            auto list = std::make_unique<nbt::tag_list>();
            list->append(text("hub.test"));
            Entries root;
            root.emplace_back("servers", nbt::value(std::move(list)));
            QTest::newRow("element not a compound") << write("", *compound(std::move(root))) << "server 1 is not";
        }
        {
            Entries noAddress;
            noAddress.emplace_back("name", text("Hub"));
            std::vector<Entries> servers;
            Entries first;
            first.emplace_back("name", text("Hub"));
            first.emplace_back("ip", text("hub.test"));
            servers.push_back(std::move(first));
            servers.push_back(std::move(noAddress));
            // The messages count servers from 1, so the second entry, the one without "ip", is
            // "server 2".
            QTest::newRow("address missing") << file(std::move(servers)) << "server 2 has no text";
        }
        {
            Entries numberName;
            numberName.emplace_back("name", intTag(4));
            numberName.emplace_back("ip", text("hub.test"));
            QTest::newRow("name not a string") << file(one(std::move(numberName))) << "server 1 has no text";
        }
    }
    // The reason is only a part of the message, which leaves the rest of the wording free to
    // change.
    void refusesFilesItCannotKeep()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, reason);
        const auto contents = ServerListFile::fromBytes(input);
        QVERIFY(!contents);
        QVERIFY2(contents.error().contains(reason), qPrintable(contents.error()));
    }
};

QTEST_GUILESS_MAIN(ServerListFileTest)
#include "ServerListFileTest.moc"
