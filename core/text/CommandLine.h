#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Command lines typed into settings (Java arguments, wrapper, pre-launch and post-exit
// commands, world tools) become argument lists here. No shell is ever involved: quoting groups
// white space, apostrophes also keep variable references as written, and the other references
// are replaced by plain text that is never scanned again. The first argument is the program.
namespace StringUtils {

// Splits at white space outside quotes. Double quotes or apostrophes group (and may open and
// close inside a word); inside them a backslash escapes the active quote or a backslash. No
// argument is ever empty; an unclosed quote runs to the end of the line.
QStringList splitArguments(const QString &line);

// Replaces "$NAME" and "${NAME}" by the environment's value. A reference whose value is empty
// or missing stays as written; there is no escape for a dollar sign.
QString expandVariables(const QString &text, const QProcessEnvironment &environment);

// splitArguments, with expandVariables on the text outside quotes and in double quotes but
// never on the text in apostrophes, as a shell does. A value is expanded inside its argument, so a value with blanks
// stays one argument; a quote ends a reference ("$A"B is A's value and B).
QStringList splitAndExpandArguments(const QString &line, const QProcessEnvironment &environment);

} // namespace StringUtils
