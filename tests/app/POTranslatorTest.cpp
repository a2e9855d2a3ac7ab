/*
 * Feeds small PO texts to POTranslator and checks which lookups they answer. Most cases are rows
 * of translate_data(): translate() writes the content to a file, lets the constructor load it and
 * makes one lookup. Separate tests cover a missing file and a reload that fails, where the earlier
 * entries must survive. The decodeFragment table calls the string decoder directly, to pin down
 * escapes and its handling of bad input.
 */
#include "app/translations/POTranslator.h"
#include "tests/common/TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

class POTranslatorTest : public QObject {
    Q_OBJECT

private slots:
    void translate_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("disambiguation");
        QTest::addColumn<QString>("expected");

        // The usual PO header: an entry with an empty msgid whose msgstr holds the file's
        // metadata.
        const QByteArray header = "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\n";
        // Looks up the empty source text and expects nothing, so the header's metadata must not be
        // handed out as a translation. The file still counts as loaded, although it has no other
        // entry.
        QTest::newRow("header only") << header + "# a comment\n" << true << QByteArray() << QByteArray("")
                                     << QByteArray() << QString();
        QTest::newRow("plain entry") << header + "msgctxt \"Dialog\"\nmsgid \"Open\"\nmsgstr \"Öffnen\"\n" << true
                                     << QByteArray("Dialog") << QByteArray("Open") << QByteArray() << "Öffnen";
        QTest::newRow("no context") << QByteArray("msgid \"Open\"\nmsgstr \"Auf\"\n") << true << QByteArray()
                                    << QByteArray("Open") << QByteArray() << "Auf";
        // The part of msgctxt after the bar is the disambiguation, so this entry has context
        // "Dialog" and disambiguation "title".
        const QByteArray disambiguated = "msgctxt \"Dialog|title\"\nmsgid \"Open\"\nmsgstr \"Öffnen\"\n";
        QTest::newRow("disambiguation") << disambiguated << true << QByteArray("Dialog") << QByteArray("Open")
                                        << QByteArray("title") << "Öffnen";
        // The same entry must also answer a lookup that gives no disambiguation.
        QTest::newRow("disambiguated entry also plain") << disambiguated << true << QByteArray("Dialog")
                                                        << QByteArray("Open") << QByteArray() << "Öffnen";
        // The reverse case: "menu" matches no entry, so the lookup falls back to the one with the
        // plain context.
        QTest::newRow("unknown disambiguation falls back")
            << QByteArray("msgctxt \"Dialog\"\nmsgid \"Open\"\nmsgstr \"Auf\"\n") << true << QByteArray("Dialog")
            << QByteArray("Open") << QByteArray("menu") << "Auf";
        // Starts like the header, with an empty msgid, but the continuations make it "" + "Op" +
        // "en" = "Open". The id is therefore known only once its last continuation has been read.
        QTest::newRow("continuation lines") << QByteArray("msgid \"\"\n\"Op\"\n\"en\"\nmsgstr \"Auf\"\n\"machen\"\n")
                                            << true << QByteArray() << QByteArray("Open") << QByteArray()
                                            << "Aufmachen";
        // A bar splits the context only on the msgctxt line itself. Here it arrives with the
        // continuation, so the whole "A|b" is the context.
        QTest::newRow("bar in a continuation is context")
            << QByteArray("msgctxt \"A\"\n\"|b\"\nmsgid \"x\"\nmsgstr \"y\"\n") << true << QByteArray("A|b")
            << QByteArray("x") << QByteArray() << "y";
        // An entry with an empty msgstr is valid and does not reject the file, but its lookup
        // gives an empty string.
        QTest::newRow("empty translation") << QByteArray("msgid \"Open\"\nmsgstr \"\"\n") << true << QByteArray()
                                           << QByteArray("Open") << QByteArray() << QString();
        QTest::newRow("later entry replaces")
            << QByteArray("msgid \"a\"\nmsgstr \"1\"\n\nmsgid \"a\"\nmsgstr \"2\"\n") << true << QByteArray()
            << QByteArray("a") << QByteArray() << "2";
        // Octal 101 and hex 41 are both 65, the letter A. Each number ends at the first character
        // that is no digit of its base, here B and z.
        QTest::newRow("escapes") << QByteArray(R"(msgid "e"
msgstr "\101B\t\x41z\"\\")") + "\n" << true << QByteArray() << QByteArray("e") << QByteArray()
                                 << "AB\tAz\"\\";
        QTest::newRow("crlf lines") << QByteArray("msgid \"Open\"\r\nmsgstr \"Auf\"\r\n") << true << QByteArray()
                                    << QByteArray("Open") << QByteArray() << "Auf";
        // The fuzzy flag is only a comment to this parser, whereas gettext's msgfmt leaves such
        // entries out by default.
        QTest::newRow("fuzzy entry still used") << QByteArray("#, fuzzy\nmsgid \"Open\"\nmsgstr \"Auf\"\n") << true
                                                << QByteArray() << QByteArray("Open") << QByteArray() << "Auf";
        QTest::newRow("obsolete entry ignored") << QByteArray("#~ msgid \"Open\"\n#~ msgstr \"Auf\"\n") << true
                                                << QByteArray() << QByteArray("Open") << QByteArray() << QString();
        // Looks up "c", an ordinary entry after the plural one, to show that the whole file is
        // refused and not just the plural entry.
        QTest::newRow("plural entry rejects file")
            << QByteArray("msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\nmsgid \"c\"\nmsgstr \"d\"\n") << false
            << QByteArray() << QByteArray("c") << QByteArray() << QString();
        QTest::newRow("string before any keyword") << QByteArray("\"x\"\nmsgid \"a\"\nmsgstr \"b\"\n") << false
                                                   << QByteArray() << QByteArray("a") << QByteArray() << QString();
        QTest::newRow("msgstr without msgid") << QByteArray("msgstr \"b\"\n") << false << QByteArray()
                                              << QByteArray("a") << QByteArray() << QString();
        // A malformed continuation rejects the file, unlike the malformed keyword string in the
        // next row, which is skipped so that the following msgid can start afresh.
        QTest::newRow("badly formatted continuation")
            << QByteArray("msgid \"a\"\n\"unterminated\nmsgstr \"b\"\n") << false << QByteArray() << QByteArray("a")
            << QByteArray() << QString();
        QTest::newRow("bad keyword string is passed over")
            << QByteArray("msgid nope\nmsgid \"a\"\nmsgstr \"b\"\n") << true << QByteArray() << QByteArray("a")
            << QByteArray() << "b";
    }

    void translate()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, loaded);
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, disambiguation);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(dir.filePath("de.po"), content));
        const POTranslator translator(dir.filePath("de.po"));
        // isEmpty() tells whether a file was loaded, not whether it has entries: the header-only
        // and obsolete-entry rows expect false here.
        QCOMPARE(translator.isEmpty(), !loaded);
        QCOMPARE(translator.translate(context.constData(), source.constData(),
                                      disambiguation.isNull() ? nullptr : disambiguation.constData()),
                 expected);
    }

    void missingFileIsEmpty()
    {
        // The constructor reports no failure; a caller has to ask isEmpty().
        const POTranslator translator("/nonexistent/de.po");
        QVERIFY(translator.isEmpty());
        QCOMPARE(translator.translate("A", "b"), QString());
    }

    void rejectedReloadKeepsTheEntries()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString path = dir.filePath("de.po");
        QVERIFY(TestFiles::write(path, "msgid \"a\"\nmsgstr \"b\"\n"));
        POTranslator translator(path);
        // Changes the file on disk only; the translator keeps its entries until reload() reads it.
        // A string before any keyword makes that read fail.
        QVERIFY(TestFiles::write(path, "\"broken\"\n"));
        // Registered before the reload, and fails the test if the message does not come. Lines are
        // counted from 0.
        QTest::ignoreMessage(QtDebugMsg, "Unexpected escaped string during initial state... line: 0");
        translator.reload();
        QVERIFY(!translator.isEmpty());
        QCOMPARE(translator.translate("", "a"), QStringLiteral("b"));
    }

    void decodeFragment_data()
    {
        QTest::addColumn<QByteArray>("fragment");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("plain") << QByteArray("\"abc\"") << true << QByteArray("abc");
        QTest::newRow("empty") << QByteArray("\"\"") << true << QByteArray();
        QTest::newRow("octal then letter") << QByteArray("\"\\101B\"") << true << QByteArray("AB");
        // Octal 501 is 321; keeping the low eight bits gives 321 - 256 = 65, the letter A.
        QTest::newRow("octal low eight bits") << QByteArray("\"\\501x\"") << true << QByteArray("Ax");
        QTest::newRow("hex then letter") << QByteArray("\"\\x41z\"") << true << QByteArray("Az");
        // Without digits the value is 0. The length is given because the expected bytes begin with
        // a zero byte, which would otherwise end the string.
        QTest::newRow("hex without digits") << QByteArray("\"\\xz\"") << true << QByteArray("\0z", 2);
        // The digits run right up to the closing quote, and the decoder refuses that, although the
        // same escape followed by a letter is accepted. The octal row below behaves alike.
        QTest::newRow("hex up to the quote") << QByteArray("\"\\x41\"") << false << QByteArray();
        QTest::newRow("octal up to the quote") << QByteArray("\"\\12\"") << false << QByteArray();
        QTest::newRow("controls") << QByteArray("\"\\a\\b\\f\\n\\r\\t\\v\"") << true << QByteArray("\a\b\f\n\r\t\v");
        QTest::newRow("unknown escape") << QByteArray("\"\\q\"") << false << QByteArray();
        // The backslash takes the last quote as its own, so the string has no end. The "a" read
        // before it must not be left in the target.
        QTest::newRow("backslash before quote") << QByteArray("\"a\\\"") << false << QByteArray();
        // A single quote cannot both open and close the string.
        QTest::newRow("too short") << QByteArray("\"") << false << QByteArray();
        QTest::newRow("no opening quote") << QByteArray("abc\"") << false << QByteArray();
        QTest::newRow("no closing quote") << QByteArray("\"abc") << false << QByteArray();
    }

    void decodeFragment()
    {
        QFETCH(QByteArray, fragment);
        QFETCH(bool, ok);
        QFETCH(QByteArray, decoded);
        // Starts with content to show that decoding appends. In the failing rows the decoded part
        // is empty, so the target must still be exactly "pre".
        QByteArray target("pre");
        QCOMPARE(POTranslator::decodeStringFragment(fragment, target), ok);
        QCOMPARE(target, QByteArray("pre") + decoded);
    }
};

QTEST_GUILESS_MAIN(POTranslatorTest)
#include "POTranslatorTest.moc"
