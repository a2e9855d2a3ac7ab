#include "net/cache/HttpDate.h"

#include <QLocale>
#include <QTimeZone>

namespace HttpDate {

namespace {

QDateTime parseRfc850(const QString &text)
{
    const QDateTime local = QLocale::c().toDateTime(text, QStringLiteral("dddd, dd-MMM-yy HH:mm:ss 'GMT'"));
    if (!local.isValid())
        return {};
    // A two-digit year is read as 19xx; HTTP takes one more than 50 years back as the next
    // century instead, which for dates before the epoch means 20xx.
    QDate date = local.date();
    if (date.year() < 1970)
        date = date.addYears(100);
    return QDateTime(date, local.time(), QTimeZone::utc());
}

} // namespace

QDateTime parse(const QString &text)
{
    QString simplified = text.simplified();
    if (simplified.isEmpty())
        return {};

    QString numericZone = simplified;
    if (numericZone.endsWith(QLatin1String(" GMT")) || numericZone.endsWith(QLatin1String(" UTC")))
        numericZone = numericZone.chopped(4) + QStringLiteral(" +0000");
    // Covers the preferred form, the asctime form and numeric zones; the date parser of the
    // RFC 2822 format is fixed to English names.
    const QDateTime date = QDateTime::fromString(numericZone, Qt::RFC2822Date);
    if (date.isValid())
        return date.toUTC();
    return parseRfc850(simplified);
}

} // namespace HttpDate
