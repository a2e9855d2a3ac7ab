#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Command lines typed into settings (Java arguments, wrapper, pre-launch and post-exit
// commands, world tools) become argument lists here. No shell is ever involved: quoting only
// groups white space, and variable references are replaced by plain text that is never
// scanned again. The first argument is the program.
namespace StringUtils {

// Splits at white space outside quotes. Double quotes or apostrophes group (and may open and
// close inside a word); inside them a backslash escapes the active quote or a backslash. No
// argument is ever empty; an unclosed quote runs to the end of the line.
QStringList splitArguments(const QString &line);

// Replaces "$NAME" and "${NAME}" by the environment's value. A reference whose value is empty
// or missing stays as written; there is no escape for a dollar sign.
QString expandVariables(const QString &text, const QProcessEnvironment &environment);

// splitArguments, then expandVariables on each argument on its own, so a value with blanks
// stays one argument.
QStringList splitAndExpandArguments(const QString &line, const QProcessEnvironment &environment);

} // namespace StringUtils
