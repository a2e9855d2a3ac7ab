/*
 * Checks the strict reading of lower-case hexadecimal text into eight bytes, and the writing back.
 * Each row goes through both readers, one for UTF-16 text and one for UTF-8 bytes, which must
 * agree on accepting or refusing it.
 */
#include "core/text/Hex.h"

#include <QTest>

#include <array>

class HexTest : public QObject {
    Q_OBJECT

private slots:
    void readLower_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes"); // empty: must be refused

        // Sixteen digits fill the eight bytes exactly, 01 23 up to ef; the rows with 15 and 17
        // digits must be refused.
        QTest::newRow("every digit") << "0123456789abcdef" << QByteArray::fromHex("0123456789abcdef");
        QTest::newRow("upper case") << "0123456789ABCDEF" << QByteArray();
        QTest::newRow("one upper-case digit") << "0123456789abcdeF" << QByteArray();
        QTest::newRow("a digit short") << "0123456789abcde" << QByteArray();
        QTest::newRow("a digit more") << "0123456789abcdef0" << QByteArray();
        QTest::newRow("a letter past f") << "0123456789abcdeg" << QByteArray();
        QTest::newRow("a space") << "0123456789abcde " << QByteArray();
        // The low byte of U+0130 is 0x30, the code of the digit 0. A reader that narrowed each
        // unit to eight bits would accept this text.
        QTest::newRow("a unit whose low byte is a digit") << QStringLiteral("0123456789abcde") + QChar(0x130)
                                                         << QByteArray();
    }

    // Both readers, the one of document bytes and the one of texts, give the same answer.
    void readLower()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        std::array<quint8, 8> fromText{};
        std::array<quint8, 8> fromUtf8{};
        const QByteArray utf8 = text.toUtf8();
        QCOMPARE(Hex::readLower(QStringView(text), fromText), !bytes.isEmpty());
        QCOMPARE(Hex::readLower(std::string_view(utf8.constData(), std::size_t(utf8.size())), fromUtf8),
                 !bytes.isEmpty());
        // Refused rows stop here, so nothing is said about what the arrays hold after a refusal.
        if (bytes.isEmpty())
            return;
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(fromText.data()), 8), bytes);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(fromUtf8.data()), 8), bytes);
        QCOMPARE(Hex::lowerText(fromText), text);
    }
};

QTEST_GUILESS_MAIN(HexTest)
#include "HexTest.moc"
