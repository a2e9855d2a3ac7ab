#pragma once

#include <QDateTime>
#include <QString>

// Dates in HTTP headers ("Expires", "Last-Modified", "Retry-After"). They are always English
// and always UTC, whatever the user's locale.
namespace HttpDate {

// Reads the preferred form "Sun, 06 Nov 1994 08:49:37 GMT", the obsolete RFC 850 form
// "Sunday, 06-Nov-94 08:49:37 GMT", the asctime form "Sun Nov  6 08:49:37 1994" and the
// RFC 2822 form with a numeric zone. Anything else gives an invalid date.
QDateTime parse(const QString &text);

} // namespace HttpDate
