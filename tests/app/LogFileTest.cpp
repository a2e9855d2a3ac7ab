/*
 * Tests the numbered log files kept in the logs folder under the data folder. Number 0 is the
 * current run and higher numbers are older ones; rotate shifts them up by one and open then starts
 * an empty number 0. The tests call both in that order, as a start-up does, or one alone to see
 * its own effect.
 */
#include "app/logging/LogFile.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QDir>
#include <QFileInfo>

namespace {

// One start-up's share of the log: rotate, open and write one line.
bool startOnce(const QString &dataPath, const QByteArray &line)
{
    // Rotation must come first: open empties number 0, so the previous run's log would be lost if
    // it had not moved to number 1.
    LogFile::rotate(dataPath);
    auto file = LogFile::open(dataPath);
    return file && (*file)->write(line) == line.size();
}

QString logPath(const QTemporaryDir &dir, int number)
{
    return dir.filePath(QStringLiteral("logs/") + LogFile::fileName(number));
}

} // namespace

class LogFileTest : public QObject {
    Q_OBJECT

private slots:
    void namesCarryTheApplicationAndRunNumber()
    {
        QCOMPARE(LogFile::fileName(0), QStringLiteral("VeltraneClient-0.log"));
        QCOMPARE(LogFile::fileName(4), QStringLiteral("VeltraneClient-4.log"));
    }

    // After six runs number n holds run 6 - n: number 0 has run 6, number 4 has run 2, and run 1
    // is gone. Comparing the whole folder listing also rules out a leftover sixth file.
    void sixStartsKeepTheLastFive()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        for (int run = 1; run <= 6; ++run)
            QVERIFY(startOnce(dir.path(), "run " + QByteArray::number(run)));

        const QStringList expected{LogFile::fileName(0), LogFile::fileName(1), LogFile::fileName(2),
                                   LogFile::fileName(3), LogFile::fileName(4)};
        QCOMPARE(QDir(dir.filePath("logs")).entryList(QDir::Files, QDir::Name), expected);
        for (int n = 0; n < 5; ++n)
            QCOMPARE(TestFiles::read(logPath(dir, n)), "run " + QByteArray::number(6 - n));
    }

    // The stray file must move before the shift. It replaces logs number 2 and then goes to 3 with
    // the rest; shifting first would put "replaced" at 3 and leave the stray file at 2.
    void logLeftInTheDataFolderMovesIntoLogsAndAlong()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(dir.filePath(LogFile::fileName(2)), "from an older version"));
        QVERIFY(TestFiles::write(logPath(dir, 2), "replaced"));

        LogFile::rotate(dir.path());
        QVERIFY(!QFileInfo::exists(dir.filePath(LogFile::fileName(2))));
        QCOMPARE(TestFiles::read(logPath(dir, 3)), QByteArray("from an older version"));
        QVERIFY(!QFileInfo::exists(logPath(dir, 2)));
    }

    void openEmptiesTheCurrentLog()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(logPath(dir, 0), "stale"));
        auto file = LogFile::open(dir.path());
        QVERIFY2(file, qPrintable(file.error()));
        (*file)->close();
        QCOMPARE(TestFiles::read(logPath(dir, 0)), QByteArray());
    }

    void unwritableLogGivesTheFatalText()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // A folder where the file belongs cannot be opened, whatever the user's rights.
        QVERIFY(QDir().mkpath(logPath(dir, 0)));
        const auto file = LogFile::open(dir.path());
        QVERIFY(!file);
        QVERIFY(file.error().startsWith(QStringLiteral("The launcher couldn't create a log file - ")));
        QVERIFY(file.error().contains("(" + dir.path() + ")"));
        QCOMPARE(LogFile::openFailedTitle(), QStringLiteral("The launcher data folder is not writable!"));
    }
};

QTEST_GUILESS_MAIN(LogFileTest)
#include "LogFileTest.moc"
