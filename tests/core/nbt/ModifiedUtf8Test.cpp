/*
 * Checks the conversions between the forms a text takes: UTF-8 in a tag, modified UTF-8 in written
 * NBT bytes, and QString in the program. One shared table feeds both the reading and the writing
 * test, which wrap each text in a small root compound. Further tests cover the QString step, a
 * stored file that must come back byte for byte, and the length limit.
 */
#include "tests/core/nbt/NbtFixtures.h"

#include "core/nbt/ModifiedUtf8.h"

#include <QFile>
#include <QTest>

#include <sstream>
#include <stdexcept>

using namespace nbt;
using namespace NbtFixtures;

namespace {

std::string utf8(const QByteArray &bytes)
{
    // The conversion goes by size, so a NUL inside the text is kept.
    return bytes.toStdString();
}

// A root compound whose one string entry has the text as both its key and its value.
QByteArray keyAndValue(const QByteArray &text)
{
    // Using the text twice shows that keys are converted just as values are. The closing zero byte
    // ends the root compound.
    return Bytes().named(tag_type::Compound, "").named(tag_type::String, text).text(text).u8(0);
}

} // namespace

// The game's NBT text is Java's modified UTF-8; tags hold UTF-8.
class ModifiedUtf8Test : public QObject {
    Q_OBJECT

    // Texts as a tag holds them, as the game writes them and as a plain UTF-8 writer would.
    static void texts()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("modified");
        QTest::addColumn<QByteArray>("plain");
        const QByteArray emoji = QByteArray::fromHex("f09f9880");
        // U+1F600 less 0x10000 is 0xF600: its upper ten bits give the half 0xD83D, its lower ten
        // 0xDE00. Each half then takes three bytes, so the character needs six in place of four.
        const QByteArray emojiHalves = QByteArray::fromHex("eda0bdedb880");
        QTest::newRow("outside the basic plane") << emoji << emojiHalves << emoji;
        QTest::newRow("in a world name") << "Emoji " + emoji + " world" << "Emoji " + emojiHalves + " world"
                                         << "Emoji " + emoji + " world";
        // The explicit length 3 keeps the text from ending at its NUL. The literal of the modified
        // form is split so that the b is not read as a further hex digit.
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("a\xc0\x80" "b") << QByteArray("a\0b", 3);
        QTest::newRow("accented letter") << QByteArray("Caf\xc3\xa9") << QByteArray("Caf\xc3\xa9")
                                         << QByteArray("Caf\xc3\xa9");
        QTest::newRow("symbol") << QByteArray("\xe2\x9c\x93") << QByteArray("\xe2\x9c\x93")
                                << QByteArray("\xe2\x9c\x93");
        // Bytes that are no text stay as they were, so that writing a file back changes nothing.
        const auto kept = [](const char *name, const QByteArray &bytes) {
            QTest::newRow(name) << bytes << bytes << bytes;
        };
        kept("lone continuation byte", QByteArray("a\x80z"));
        kept("byte never in UTF-8", QByteArray("\xff\xfe"));
        kept("cut sequence", QByteArray("ab\xe2\x9c"));
        kept("lone UTF-16 half", QByteArray::fromHex("eda0bd"));
    }

private slots:
    void readsBothForms_data() { texts(); }
    void readsBothForms()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, modified);
        QFETCH(QByteArray, plain);
        // Whichever form the file uses, the same key and value must end up in memory.
        for (const QByteArray &form : {modified, plain}) {
            const auto [name, root] = load(keyAndValue(form));
            QCOMPARE(root->size(), std::size_t(1));
            QCOMPARE(root->lookup(utf8(text)).view_as<tag_string>().get(), utf8(text));
        }
    }

    void writesModifiedForm_data() { texts(); }
    void writesModifiedForm()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, modified);
        tag_compound root;
        root.insert_new(utf8(text), value::fromString(utf8(text)));
        const QByteArray written = write("", root);
        QCOMPARE(written, keyAndValue(modified));
        // Reading the written bytes and writing them again must change nothing, even for the rows
        // that are not valid text.
        QCOMPARE(write("", *load(written).second), written);
    }

    // A tag's text as the program shows and edits it, and what saving it back writes.
    void convertsToQStringAndBack_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("written");
        const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
        QTest::newRow("plain") << QByteArray("Hub") << QString("Hub") << QByteArray("Hub");
        QTest::newRow("accented letter") << QByteArray("Caf\xc3\xa9") << QString::fromUtf8("Caf\xc3\xa9")
                                         << QByteArray("Caf\xc3\xa9");
        QTest::newRow("outside the basic plane") << QByteArray("\xf0\x9f\x98\x80") << emoji
                                                 << QByteArray("\xf0\x9f\x98\x80");
        // A pair cut in two, as the game writes a name cut at its length limit.
        QTest::newRow("lone high half") << QByteArray("Cut \xed\xa0\xbd") << QString("Cut ") + QChar(0xD83D)
                                        << QByteArray("Cut \xed\xa0\xbd");
        QTest::newRow("lone low half first") << QByteArray("\xed\xb8\x80x") << QChar(0xDE00) + QString("x")
                                             << QByteArray("\xed\xb8\x80x");
        // The first half must stay alone: in D83D D83D DE00 only the last two units form a pair.
        QTest::newRow("high half before a pair") << QByteArray("\xed\xa0\xbd\xf0\x9f\x98\x80")
                                                 << QChar(0xD83D) + emoji
                                                 << QByteArray("\xed\xa0\xbd\xf0\x9f\x98\x80");
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QString::fromUtf8("a\0b", 3) << QByteArray("a\0b", 3);
        // This row does not come back as it was: U+FFFD takes the place of the byte ff, and saving
        // writes its three bytes ef bf bd.
        QTest::newRow("byte never in UTF-8") << QByteArray("a\xffz") << QString("a") + QChar::ReplacementCharacter + "z"
                                             << QByteArray("a\xef\xbf\xbdz");
    }
    void convertsToQStringAndBack()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, shown);
        QFETCH(QByteArray, written);
        QCOMPARE(io::to_qstring(utf8(text)), shown);
        // The result is plain UTF-8, with four bytes for the emoji and a single zero for NUL; the
        // modified form arises when the tag is written. Hex keeps unprintable bytes readable in a
        // failure.
        QCOMPARE(QByteArray::fromStdString(io::from_qstring(shown)).toHex(), written.toHex());
    }

    void keepsFileOfTheJdk()
    {
        QFile file(QFINDTESTDATA("data/servers-written-by-jdk.dat"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        const QByteArray bytes = file.readAll();
        const auto [name, root] = load(bytes);
        const auto &servers = root->lookup("servers").view_as<tag_list>();
        QCOMPARE(servers.size(), std::size_t(3));
        const auto serverName = [&](std::size_t index) {
            return servers.at(index).view_as<tag_compound>().lookup("name").view_as<tag_string>().get();
        };
        QCOMPARE(serverName(0), utf8("\xf0\x9f\x98\x80"));
        QCOMPARE(serverName(1), utf8("Emoji \xf0\x9f\x98\x80 world"));
        // The length 11 is five bytes for the word, a space, the NUL, a space and three for the
        // symbol.
        QCOMPARE(serverName(2), utf8(QByteArray("Caf\xc3\xa9 \0 \xe2\x9c\x93", 11)));
        QCOMPARE(write(name, *root), bytes);
    }

    void limitsLengthAsWritten()
    {
        // 65532 bytes in memory, six bytes per character in the file.
        std::string emojis;
        for (int count = 0; count < 16383; ++count)
            emojis += "\xf0\x9f\x98\x80";
        std::ostringstream stream;
        io::tag_writer writer(stream);
        // 16383 times 4 is 65532 and would pass a limit of 65535, but 16383 times 6 is 98298. The
        // length has to be measured after the conversion.
        QVERIFY_THROWS_EXCEPTION(std::length_error, io::write_text(writer, emojis));
        QVERIFY(stream.fail());
    }
};

QTEST_GUILESS_MAIN(ModifiedUtf8Test)
#include "ModifiedUtf8Test.moc"
