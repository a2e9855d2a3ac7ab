#include "app/logging/LogFormat.h"

// SGR n: escape, '[', the decimal n, 'm'.
#define SGR(n) "\x1b[" #n "m"

namespace LogFormat {

const QString filePattern = QStringLiteral(
    "%{time process} %{if-debug}Debug:%{endif}%{if-info}Info:%{endif}%{if-warning}Warning:%{endif}"
    "%{if-critical}Critical:%{endif}%{if-fatal}Fatal:%{endif} %{if-category}[%{category}] %{endif}"
    "%{message} (%{function}:%{line})");

const QString terminalPattern = QStringLiteral(
    SGR(2) "%{time process}" SGR(0) " "
    "%{if-debug}" SGR(1) SGR(32) "D:" SGR(0) "%{endif}"
    "%{if-info}" SGR(1) SGR(34) "I:" SGR(0) "%{endif}"
    "%{if-warning}" SGR(1) SGR(33) "W:" SGR(22) "%{endif}"
    "%{if-critical}" SGR(1) SGR(31) "C:" SGR(22) "%{endif}"
    "%{if-fatal}" SGR(1) SGR(7) SGR(31) "F:" SGR(22) "%{endif}" " "
    "%{if-category}" SGR(1) "[%{category}]" SGR(22) " " "%{endif}"
    "%{message}" " " SGR(0) SGR(2) "(%{function}:%{line})" SGR(0));

} // namespace LogFormat

#undef SGR
