#include "ui/themes/cats/BasicCatPack.h"

#include <cstdlib>
#include <utility>

namespace {

// Days between the date and a day of the same year; early January is far from 25 December.
qint64 daysFromDay(const QDate &date, int month, int day)
{
    return std::abs(date.daysTo(QDate(date.year(), month, day)));
}

} // namespace

BasicCatPack::BasicCatPack(const QString &id, const QString &name) : m_id(id), m_name(name) {}

QString BasicCatPack::pathForDate(const QDate &date) const
{
    const QString base = QStringLiteral(":/backgrounds/%1").arg(m_id);
    // In this order: the end of October is Halloween's before it is the birthday's.
    if (daysFromDay(date, 12, 25) <= 4)
        return base + QStringLiteral("-xmas");
    if (daysFromDay(date, 10, 31) <= 4)
        return base + QStringLiteral("-spooky");
    if (daysFromDay(date, 11, 1) <= 12)
        return base + QStringLiteral("-bday");
    return base;
}
