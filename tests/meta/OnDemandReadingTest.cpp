#include "meta/OnDemandReading.h"

#include <QTest>

using Meta::OnDemand::PaddedInput;

// The parser reads up to its padding past the end of the text: only memory the input owns
// may be taken for it.
class OnDemandReadingTest : public QObject {
    Q_OBJECT

private slots:
    void paddingIsRoomTheBytesOwn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("inPlace");
        static const char text[] = R"({"formatVersion":1,"uid":"net.minecraft"})";
        QTest::newRow("raw data") << QByteArray::fromRawData(text, sizeof(text) - 1) << false;
        QTest::newRow("static literal") << QByteArrayLiteral(R"({"uid":"x"})") << false;
        QByteArray squeezed(text);
        squeezed.squeeze();
        QTest::newRow("no room left") << squeezed << false;
        QByteArray roomy(text);
        roomy.reserve(roomy.size() + qsizetype(simdjson::SIMDJSON_PADDING) + 1);
        QTest::newRow("room to spare") << roomy << true;
        // Taking bytes off the front leaves room before the data, which is no room after it.
        QByteArray front = QByteArray(200, ' ') + text;
        front.squeeze();
        front.remove(0, 200);
        QTest::newRow("room only before the text") << front << false;
    }

    void paddingIsRoomTheBytesOwn()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, inPlace);
        const PaddedInput input(bytes);
        const simdjson::padded_string_view view = input.view();
        QCOMPARE(QByteArray(view.data(), qsizetype(view.length())), bytes);
        QCOMPARE(view.data() == bytes.constData(), inPlace);
        QVERIFY(view.padding() >= simdjson::SIMDJSON_PADDING);
        if (inPlace)
            QVERIFY(view.data() + view.length() + view.padding()
                    <= bytes.constData() + bytes.size() + bytes.data_ptr().freeSpaceAtEnd());
    }
};

QTEST_GUILESS_MAIN(OnDemandReadingTest)
#include "OnDemandReadingTest.moc"
