#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

#include <utility>

// Text helpers for what the user sees and for ordering lists. Stateless; safe on any thread.
namespace StringUtils {

// Natural order: runs of digits compare as numbers (item9 before item10), other characters in
// the locale's order and by code point where the locale sees no difference, white space and
// leading zeros count only when nothing else tells the strings apart. One order fit for a
// sort. Negative, zero or positive. Allocates nothing, as it sorts long lists.
int compareNatural(QStringView left, QStringView right, Qt::CaseSensitivity cs);

// The URL without user info and fragment; when that is longer than 80 characters, the
// directories at the end of the path give way to "..." until it fits or none remain.
QString shortenUrlForDisplay(const QUrl &url);

// "1.50 KiB": two decimals, kilo the smallest unit, steps of 1000 (decimal) or 1024.
QString formatFileSize(double bytes, bool decimalUnits);

// The text before and after the first occurrence of the separator; without one, the whole
// text and an empty second part.
std::pair<QString, QString> splitOnceAt(const QString &text, QStringView separator);
std::pair<QString, QString> splitOnceAtChar(const QString &text, QChar separator);

// Puts "<br>" between a closing list tag and an image that directly follows it, so the
// image starts on a line of its own.
QString fixHtmlListSpacing(const QString &html);

} // namespace StringUtils
