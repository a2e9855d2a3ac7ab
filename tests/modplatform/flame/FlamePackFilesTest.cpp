/*
 * Hands literal JSON replies to FlamePackFiles::readFileRecords and compares the file names it
 * yields. The data function fills a table whose rows each drive one run of the test. An absent
 * result means the reply as a whole was refused, while an empty list is a success.
 */
#include "modplatform/flame/FlamePackFiles.h"

#include <QTest>

namespace {

const QByteArray record = R"({"id":5,"modId":1,"fileName":"a.jar","displayName":"a","downloadUrl":null,)"
                          R"("gameVersions":["1.20.1"],"fileDate":"2024-01-01T00:00:00Z","releaseType":1})";

} // namespace

class FlamePackFilesTest : public QObject {
    Q_OBJECT

private slots:
    void readsFileRecords_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("names"); // empty and failing: error expected
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("one record as the object") << "{\"data\":" + record + "}" << QStringList{"a.jar"} << true;
        QTest::newRow("records in an array") << "{\"data\":[" + record + "," + record + "]}"
                                             << QStringList{"a.jar", "a.jar"} << true;
        // QByteArray is spelled out because a bare literal would enter the row as a QString and
        // not match the column.
        QTest::newRow("no records") << QByteArray(R"({"data":[]})") << QStringList() << true;
        // Reading ends at the bad record without failing: the good one after it is lost, so three
        // entries give one name.
        QTest::newRow("unreadable record stops the list") << "{\"data\":[" + record + ",{\"id\":\"x\"}," + record + "]}"
                                                          << QStringList{"a.jar"} << true;
        QTest::newRow("data as text") << QByteArray(R"({"data":"x"})") << QStringList() << false;
        QTest::newRow("not json") << QByteArray("<html>") << QStringList() << false;
    }

    void readsFileRecords()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, names);
        QFETCH(bool, succeeds);
        // Must come before the call; the test also fails if the message is never logged.
        if (reply.contains("{\"id\":\"x\"}"))
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Unreadable CurseForge file record"));
        const auto records = FlamePackFiles::readFileRecords(reply);
        QCOMPARE(records.has_value(), succeeds);
        if (!records)
            return;
        QStringList read;
        for (const auto &version : *records)
            read << version.fileName;
        QCOMPARE(read, names);
    }
};

QTEST_GUILESS_MAIN(FlamePackFilesTest)
#include "FlamePackFilesTest.moc"
