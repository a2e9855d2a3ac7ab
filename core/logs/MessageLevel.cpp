/*
 * Turns a level's name into its enumeration value by a linear search through a small constant
 * table.
 */
#include "core/logs/MessageLevel.h"

#include <QString>

#include <array>
#include <utility>

namespace {

// Searched in this order; StdOut and StdErr have no name.
constexpr std::array<std::pair<QStringView, MessageLevel::Value>, 11> levelNames = {{
    {u"UNKNOWN", MessageLevel::Unknown},
    {u"LAUNCHER", MessageLevel::Launcher},
    {u"TRACE", MessageLevel::Trace},
    {u"DEBUG", MessageLevel::Debug},
    {u"INFO", MessageLevel::Info},
    {u"MESSAGE", MessageLevel::Message},
    {u"WARNING", MessageLevel::Warning},
    {u"WARN", MessageLevel::Warning},
    {u"ERROR", MessageLevel::Error},
    {u"CRITICAL", MessageLevel::Error},
    {u"FATAL", MessageLevel::Fatal},
}};

} // namespace

MessageLevel MessageLevel::fromName(QStringView name)
{
    // The table is upper-case, so the name is raised once and then compared whole: "warn" becomes
    // "WARN" and gives Warning, while an empty name or one with spaces around it matches nothing.
    const QString upper = name.toString().toUpper();
    for (const auto &[levelName, level] : levelNames) {
        if (upper == levelName)
            return level;
    }
    return Unknown;
}
