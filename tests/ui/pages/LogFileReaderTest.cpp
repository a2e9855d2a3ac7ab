/*
 * Checks how LogFileReader::read turns the bytes of a device, plain or gzip, into lines for a
 * handler, and what status it reports. The tests go through readBytes, which feeds bytes from
 * memory and returns the result together with the lines the handler saw. Gzip input is made at run
 * time by gzipped, so plain and compressed rows can share one expectation. The later tests cover
 * an early stop, damaged input and content that inflates past the limit.
 */
#include "ui/pages/instance/logs/LogFileReader.h"

#include "core/archive/Gzip.h"

#include <QBuffer>
#include <QTest>

namespace {

QByteArray gzipped(const QByteArray &content)
{
    // A failed compression comes back as an empty array, so a test that depends on real gzip data
    // has to check for that itself.
    const auto compressed = Gzip::compress(content);
    return compressed ? *compressed : QByteArray();
}

struct ReadOutcome {
    LogFileReader::Result result;
    QStringList lines;
};

// Reads the bytes as a file of that kind; the handler stops after stopAfter lines (0: never).
ReadOutcome readBytes(QByteArray bytes, bool gzip, int stopAfter = 0)
{
    // The buffer works on the by-value parameter, which stays alive until the function returns.
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    ReadOutcome outcome;
    outcome.result = LogFileReader::read(device, gzip, [&outcome, stopAfter](const QString &line) {
        outcome.lines.append(line);
        // The line is stored before the count is tested: with stopAfter 1 the first line makes the
        // size 1, 1 < 1 is false, and reading ends with that line kept.
        return stopAfter == 0 || outcome.lines.size() < stopAfter;
    });
    return outcome;
}

} // namespace

class LogFileReaderTest : public QObject {
    Q_OBJECT

private slots:
    void readsLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("gzip");
        QTest::addColumn<QStringList>("lines");

        const QString longLine(20000, QLatin1Char('x'));
        // Two-byte characters from an odd offset: one of them straddles the first block's end.
        const QString accented = QStringLiteral("a") + QString(10000, QChar(0xe9));
        // The limit counts bytes; x takes one byte in UTF-8, so here it equals the number of
        // characters. The input line is four times as long, its rest is dropped, and the next line
        // must still arrive whole.
        const QString cut(LogFileReader::maxLineBytes, QLatin1Char('x'));
        const struct {
            const char *name;
            QByteArray content;
            QStringList lines;
        } cases[] = {
            {"lines", "one\ntwo\n", {QStringLiteral("one"), QStringLiteral("two")}},
            {"no final line feed", "one\ntwo", {QStringLiteral("one"), QStringLiteral("two")}},
            {"line across blocks", longLine.toUtf8() + "\nend\n", {longLine, QStringLiteral("end")}},
            {"character across blocks", accented.toUtf8() + '\n', {accented}},
            {"line without line feeds is cut", QByteArray(LogFileReader::maxLineBytes * 4, 'x') + "\nnext\n",
             {cut, QStringLiteral("next")}},
        };
        for (const auto &row : cases) {
            QTest::addRow("plain, %s", row.name) << row.content << false << row.lines;
            QTest::addRow("gzip, %s", row.name) << gzipped(row.content) << true << row.lines;
        }
    }

    void readsLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, gzip);
        QFETCH(QStringList, lines);
        const ReadOutcome outcome = readBytes(content, gzip);
        QCOMPARE(outcome.result.status, LogFileReader::Status::Read);
        QCOMPARE(outcome.lines, lines);
    }

    void handlerStopsTheReading_data()
    {
        QTest::addColumn<bool>("gzip");
        QTest::newRow("plain") << false;
        QTest::newRow("gzip") << true;
    }

    void handlerStopsTheReading()
    {
        QFETCH(bool, gzip);
        // Stopping early counts as a successful read, so the status stays Read although two lines
        // are left over.
        const QByteArray content = "one\ntwo\nthree";
        const ReadOutcome outcome = readBytes(gzip ? gzipped(content) : content, gzip, 1);
        QCOMPARE(outcome.result.status, LogFileReader::Status::Read);
        QCOMPARE(outcome.lines, QStringList{QStringLiteral("one")});
    }

    void damagedGzipFails_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A gzip stream ends with eight bytes of checksum and length. Cutting six leaves the
        // deflate data whole and only the trailer incomplete, which still has to fail.
        QTest::newRow("truncated") << gzipped(QByteArray(4000, 'a') + "\nb\n").chopped(6);
        QTest::newRow("not gzip") << QByteArray("plain text in a .gz file\n");
    }

    void damagedGzipFails()
    {
        QFETCH(QByteArray, bytes);
        const ReadOutcome outcome = readBytes(bytes, true);
        QCOMPARE(outcome.result.status, LogFileReader::Status::Failed);
        QCOMPARE(outcome.result.error, QStringLiteral("invalid or incomplete deflate data"));
    }

    void compressedContentIsBounded()
    {
        // A few kilobytes on disk that would inflate past what is read.
        const QByteArray bomb = gzipped(QByteArray(LogFileReader::maxInflatedBytes + 1, 'x'));
        // Without this check a failed compression would hand over empty input and the test would
        // no longer be about the limit.
        QVERIFY(!bomb.isEmpty());
        const ReadOutcome outcome = readBytes(bomb, true);
        QCOMPARE(outcome.result.status, LogFileReader::Status::TooLarge);
        // The content has no line feed, and no cut piece of the line may reach the handler either.
        QVERIFY(outcome.lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(LogFileReaderTest)
#include "LogFileReaderTest.moc"
