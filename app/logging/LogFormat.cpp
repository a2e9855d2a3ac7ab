/*
 * Builds the four message patterns from two shared field lists and picks one per message. The
 * lists are macros because the pieces must be string literals, which the compiler joins into one
 * literal for QStringLiteral.
 */
#include "app/logging/LogFormat.h"

// SGR n: escape, '[', the decimal n, 'm'.
#define SGR(n) "\x1b[" #n "m"

#define FILE_FIELDS                                                                                                   \
    "%{time process} %{if-debug}Debug:%{endif}%{if-info}Info:%{endif}%{if-warning}Warning:%{endif}"                   \
    "%{if-critical}Critical:%{endif}%{if-fatal}Fatal:%{endif} %{if-category}[%{category}] %{endif}"                   \
    "%{message}"

// Only the marker of the message's own level is printed. 1 is bold, 2 faint, 22 ends both, 0
// resets everything, and 31 to 34 are red, green, yellow and blue.
#define TERMINAL_FIELDS                                                                                               \
    SGR(2) "%{time process}" SGR(0) " "                                                                               \
    "%{if-debug}" SGR(1) SGR(32) "D:" SGR(0) "%{endif}"                                                               \
    "%{if-info}" SGR(1) SGR(34) "I:" SGR(0) "%{endif}"                                                                \
    "%{if-warning}" SGR(1) SGR(33) "W:" SGR(22) "%{endif}"                                                            \
    "%{if-critical}" SGR(1) SGR(31) "C:" SGR(22) "%{endif}"                                                           \
    "%{if-fatal}" SGR(1) SGR(7) SGR(31) "F:" SGR(22) "%{endif}" " "                                                   \
    "%{if-category}" SGR(1) "[%{category}]" SGR(22) " " "%{endif}"                                                    \
    "%{message}"

namespace LogFormat {

const QString filePattern = QStringLiteral(FILE_FIELDS " (%{function}:%{line})");
const QString filePatternWithoutLocation = QStringLiteral(FILE_FIELDS);

// The reset before the faint function part ends a warning's colour, and the last one keeps the
// faintness out of the next line.
const QString terminalPattern = QStringLiteral(TERMINAL_FIELDS " " SGR(0) SGR(2) "(%{function}:%{line})" SGR(0));
const QString terminalPatternWithoutLocation = QStringLiteral(TERMINAL_FIELDS SGR(0));

// Returns a reference to one of the four constants, never a temporary: LogHandler keeps the
// address and compares it to see whether the pattern changed.
const QString &patternFor(Output output, const QMessageLogContext &context)
{
    const bool located = context.function != nullptr;
    if (output == Output::File)
        return located ? filePattern : filePatternWithoutLocation;
    return located ? terminalPattern : terminalPatternWithoutLocation;
}

} // namespace LogFormat

#undef TERMINAL_FIELDS
#undef FILE_FIELDS
#undef SGR
