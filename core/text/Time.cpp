/*
 * Splits a count of seconds into days, hours, minutes and seconds and joins the parts into
 * translated text, from whole seconds in one function and fractional ones in the other. Neither
 * keeps state between calls.
 */
#include "core/text/Time.h"

#include <QObject>

#include <cmath>

namespace {

QString paddedNumber(int value)
{
    return QStringLiteral("%1").arg(value, 2);
}

} // namespace

namespace Time {

QString formatDuration(qint64 seconds, bool withoutDays)
{
    const qint64 allHours = seconds / 3600;
    const qint64 minutes = seconds / 60 - allHours * 60;
    const qint64 secondsPart = seconds % 60;
    const qint64 days = withoutDays ? 0 : seconds / 86400;
    // With withoutDays, days is 0 and the hours keep the full count: 90000 seconds give "25h
    // 0min", otherwise "1d 1h 0min".
    const qint64 hours = allHours - days * 24;

    if (days == 0 && hours == 0)
        return QObject::tr("%1min %2s").arg(minutes).arg(secondsPart);
    if (days != 0)
        return QObject::tr("%1d %2h %3min").arg(days).arg(hours).arg(minutes);
    return QObject::tr("%1h %2min").arg(hours).arg(minutes);
}

QString formatSeconds(double seconds)
{
    // A stalled transfer has no finite remaining time; converting that to whole numbers
    // would be undefined.
    if (!std::isfinite(seconds))
        return QStringLiteral("\u221E");

    const double magnitude = std::abs(seconds);
    // Days stay a double, so a huge finite value cannot overflow an int; the parts taken from the
    // rest are below 24 or 60 and fit one.
    double rest = std::fmod(magnitude, 86400.0);
    const double days = (magnitude - rest) / 86400.0;
    const int hours = int(rest / 3600.0);
    rest -= hours * 3600.0;
    const int minutes = int(rest / 60.0);
    rest -= minutes * 60.0;
    const int wholeSeconds = int(rest);
    const int milliseconds = int((rest - wholeSeconds) * 1000.0);

    QString text;
    if (seconds < 0)
        text += u'-';
    if (days != 0)
        text += QString::number(days, 'f', 0) + QObject::tr("days");
    if (hours != 0) {
        if (days != 0)
            text += u' ';
        text += paddedNumber(hours) + QObject::tr("h");
    }
    if (minutes != 0) {
        if (days != 0 || hours != 0)
            text += u' ';
        text += paddedNumber(minutes) + QObject::tr("m");
    }
    // Seconds follow any larger part even when they are 0, and milliseconds appear just for less
    // than one second: 0.25 gives "250ms", 60 gives " 1m  0s".
    const bool largerPart = days != 0 || hours != 0 || minutes != 0;
    if (largerPart)
        text += u' ';
    if (largerPart || wholeSeconds != 0)
        text += paddedNumber(wholeSeconds) + QObject::tr("s");
    else
        text += QString::number(milliseconds) + QObject::tr("ms");
    return text;
}

} // namespace Time
