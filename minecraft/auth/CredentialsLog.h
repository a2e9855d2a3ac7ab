#pragma once

#include <QByteArray>
#include <QString>

// What of a login service's reply may reach the credentials log category: its JSON with every
// token, code and ticket value replaced, so switching the category on for a bug report does not
// hand out the session.
namespace CredentialsLog {

// The body as compact JSON with secret values replaced by "<censored>"; a body that is no JSON
// is not shown at all, only its size.
QString censored(const QByteArray &body);

// Writes the censored body at debug level in "launcher.auth.credentials"; nothing is parsed
// while that category is off.
void debugBody(const char *what, const QByteArray &body);

} // namespace CredentialsLog
