/*
 * Pins the text that two duration formatters give for chosen inputs. Qt Test runs a slot once for
 * each row of the matching _data slot and names the row when a comparison fails. One formatter
 * takes whole seconds, the other a double that may be fractional, negative or not finite.
 */
#include "core/text/Time.h"

#include <QTest>

#include <limits>

class TimeTest : public QObject {
    Q_OBJECT

private slots:
    void formatDuration_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("withoutDays");
        QTest::addColumn<QString>("expected");

        QTest::newRow("nothing") << qint64(0) << false << "0min 0s";
        QTest::newRow("under a minute") << qint64(59) << false << "0min 59s";
        QTest::newRow("under an hour") << qint64(3599) << false << "59min 59s";
        QTest::newRow("one hour") << qint64(3600) << false << "1h 0min";
        QTest::newRow("hours drop the seconds") << qint64(3725) << false << "1h 2min";
        // 90000 is 86400 + 3600, so one day and one hour; with days turned off the same value has
        // to come out as 25 hours.
        QTest::newRow("over a day") << qint64(90000) << false << "1d 1h 0min";
        QTest::newRow("over a day, without days") << qint64(90000) << true << "25h 0min";
        QTest::newRow("minutes without days") << qint64(61) << true << "1min 1s";
    }

    void formatDuration()
    {
        QFETCH(qint64, seconds);
        QFETCH(bool, withoutDays);
        QTEST(Time::formatDuration(seconds, withoutDays), "expected");
    }

    void formatSeconds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");

        QTest::newRow("zero") << 0.0 << "0ms";
        QTest::newRow("quarter second") << 0.25 << "250ms";
        QTest::newRow("negative fraction") << -0.25 << "-250ms";
        // A one-digit number is padded with a blank, which is part of the expected text. 5.75
        // loses its fraction and does not round up to 6.
        QTest::newRow("seconds drop the fraction") << 5.75 << " 5s";
        QTest::newRow("two-digit seconds") << 42.0 << "42s";
        QTest::newRow("minute shows zero seconds") << 60.0 << " 1m  0s";
        QTest::newRow("hours minutes seconds") << 3725.5 << " 1h  2m  5s";
        // 3605 is 3600 + 5: the zero minutes are left out, whereas zero seconds stay, as in the
        // 60.0 row.
        QTest::newRow("hour and seconds") << 3605.0 << " 1h  5s";
        QTest::newRow("days unpadded") << 90061.0 << "1days  1h  1m  1s";
        QTest::newRow("exactly a day") << 86400.0 << "1days  0s";
        QTest::newRow("negative minutes") << -65.0 << "- 1m  5s";
        QTest::newRow("endless") << std::numeric_limits<double>::infinity() << "\u221E";
        QTest::newRow("undefined") << std::numeric_limits<double>::quiet_NaN() << "\u221E";
    }

    void formatSeconds()
    {
        QFETCH(double, seconds);
        QTEST(Time::formatSeconds(seconds), "expected");
    }

    void formatSecondsOfHugeValue()
    {
        // 8.64e16 seconds is far too large for a 32-bit integer but still exact as a double, so
        // the day count must keep all its digits.
        QCOMPARE(Time::formatSeconds(86400.0 * 1e12), QStringLiteral("1000000000000days  0s"));
    }
};

QTEST_GUILESS_MAIN(TimeTest)
#include "TimeTest.moc"
