#include "core/text/StringUtils.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cmath>

namespace {

constexpr qsizetype maxUrlDisplayLength = 80;

// Kilo is the smallest unit shown, so the tables start there.
constexpr std::array<const char *, 4> decimalUnitNames = {
    QT_TRANSLATE_NOOP("StringUtils", "KB"),
    QT_TRANSLATE_NOOP("StringUtils", "MB"),
    QT_TRANSLATE_NOOP("StringUtils", "GB"),
    QT_TRANSLATE_NOOP("StringUtils", "TB"),
};
constexpr std::array<const char *, 4> binaryUnitNames = {
    QT_TRANSLATE_NOOP("StringUtils", "KiB"),
    QT_TRANSLATE_NOOP("StringUtils", "MiB"),
    QT_TRANSLATE_NOOP("StringUtils", "GiB"),
    QT_TRANSLATE_NOOP("StringUtils", "TiB"),
};

bool isZeroDigit(QChar c)
{
    return c.isDigit() && c.digitValue() == 0;
}

qsizetype skipSpaces(QStringView text, qsizetype pos)
{
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    return pos;
}

struct DigitRun {
    QStringView digits; // without leading zeros
    qsizetype end = 0;  // the position after the run
};

DigitRun digitRunAt(QStringView text, qsizetype pos)
{
    qsizetype end = pos;
    while (end < text.size() && text[end].isDigit())
        ++end;
    qsizetype first = pos;
    while (first < end && isZeroDigit(text[first]))
        ++first;
    return {text.sliced(first, end - first), end};
}

// The longer run is the larger number; runs of equal length are decided by their first
// differing digit.
int compareDigitRuns(QStringView left, QStringView right)
{
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    const int c = left.compare(right, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareCharsInLocale(QChar a, QChar b, Qt::CaseSensitivity cs)
{
    if (cs == Qt::CaseInsensitive) {
        a = a.toLower();
        b = b.toLower();
    }
    // Equal characters are equal in every locale; skipping the collator for them keeps
    // sorting long lists cheap.
    if (a == b)
        return 0;
    const int c = QString::localeAwareCompare(QStringView(&a, 1), QStringView(&b, 1));
    if (c != 0)
        return c < 0 ? -1 : 1;
    // The collator ignores control characters and NUL. Going on past such a pair would let
    // later characters decide for some strings and the final comparison for others, which is
    // no order at all; the code points decide instead.
    return a.unicode() < b.unicode() ? -1 : 1;
}

QString buildShortUrl(const QUrl &url, QStringList path, const QString &fileName)
{
    path << QStringLiteral("...") << fileName;
    const QString query = url.query();
    return QStringLiteral("%1://%2/%3%4")
        .arg(url.scheme(), url.host(QUrl::FullyDecoded), path.join(u'/'),
             query.isEmpty() ? QString() : u'?' + query);
}

} // namespace

namespace StringUtils {

int compareNatural(QStringView left, QStringView right, Qt::CaseSensitivity cs)
{
    qsizetype l = 0;
    qsizetype r = 0;
    for (;;) {
        l = skipSpaces(left, l);
        r = skipSpaces(right, r);
        const bool leftEnded = l == left.size();
        const bool rightEnded = r == right.size();
        if (leftEnded || rightEnded) {
            if (leftEnded != rightEnded)
                return leftEnded ? -1 : 1;
            break;
        }
        const QChar a = left[l];
        const QChar b = right[r];
        if (a.isDigit() && b.isDigit()) {
            const DigitRun leftRun = digitRunAt(left, l);
            const DigitRun rightRun = digitRunAt(right, r);
            if (const int c = compareDigitRuns(leftRun.digits, rightRun.digits))
                return c;
            l = leftRun.end;
            r = rightRun.end;
            continue;
        }
        // Against any other character a number stands where "0" does, whatever its value. Were
        // its first digit to decide, a superscript five (which the collator puts beside "5")
        // would sort after "10" and before "9", though "9" is before "10".
        const QChar zero(u'0');
        if (const int c = compareCharsInLocale(a.isDigit() ? zero : a, b.isDigit() ? zero : b, cs))
            return c;
        ++l;
        ++r;
    }
    // Equal but for white space and leading zeros: the plain comparison still orders them,
    // so that distinct strings never compare equal.
    return left.compare(right, cs);
}

QString shortenUrlForDisplay(const QUrl &url)
{
    const QString display = url.toDisplayString(
        QUrl::RemoveUserInfo | QUrl::RemoveFragment | QUrl::NormalizePathSegments);
    if (display.size() <= maxUrlDisplayLength)
        return display;

    QStringList parts = url.path(QUrl::FullyDecoded).split(u'/');
    const QString fileName = parts.takeLast();
    if (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    // The text was too long, so at least the innermost directory gives way to "...".
    if (!parts.isEmpty())
        parts.removeLast();

    QString text = buildShortUrl(url, parts, fileName);
    while (text.size() > maxUrlDisplayLength && !parts.isEmpty()) {
        parts.removeLast();
        text = buildShortUrl(url, parts, fileName);
    }
    return text;
}

QString formatFileSize(double bytes, bool decimalUnits)
{
    const double step = decimalUnits ? 1000.0 : 1024.0;
    const auto &units = decimalUnits ? decimalUnitNames : binaryUnitNames;
    double value = bytes / step;
    std::size_t unit = 0;
    // Rounded as it will be shown, so 1023.96 KiB becomes 1.00 MiB rather than 1024.00 KiB.
    while (unit + 1 < units.size() && std::round(std::abs(value) * 10.0) / 10.0 >= step) {
        value /= step;
        ++unit;
    }
    return QString::number(value, 'f', 2) + u' '
        + QCoreApplication::translate("StringUtils", units[unit]);
}

std::pair<QString, QString> splitOnceAt(const QString &text, QStringView separator)
{
    const qsizetype pos = text.indexOf(separator);
    if (pos < 0)
        return {text, QString()};
    return {text.left(pos), text.mid(pos + separator.size())};
}

std::pair<QString, QString> splitOnceAtChar(const QString &text, QChar separator)
{
    const qsizetype pos = text.indexOf(separator);
    if (pos < 0)
        return {text, QString()};
    return {text.left(pos), text.mid(pos + 1)};
}

QString fixHtmlListSpacing(const QString &html)
{
    static const QRegularExpression closingList(QStringLiteral("<\\s*/\\s*ul\\s*>"));
    QString result = html;
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch match = closingList.match(result, from);
        if (!match.hasMatch())
            break;
        const qsizetype tagEnd = result.indexOf(u'>', match.capturedStart()) + 1;
        const qsizetype image = result.indexOf(QLatin1String("<img "), tagEnd);
        if (image < 0)
            break;
        if (QStringView(result).mid(tagEnd, image - tagEnd).trimmed().isEmpty())
            result.insert(tagEnd, QLatin1String("<br>"));
        from = tagEnd;
    }
    return result;
}

} // namespace StringUtils
