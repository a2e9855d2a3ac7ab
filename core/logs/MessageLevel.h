#pragma once

#include <QStringView>

// The level of one log line. A value type around the enumeration, so that the levels read as
// MessageLevel::Warning and the parser as MessageLevel::fromName.
//
// A line of game output may state its own level as a prefix: "!![", a level name, "]!", then the
// text; the readers of such lines take the level with fromName and show only the text.
class MessageLevel {
public:
    enum Value : quint8 {
        Unknown = 0,
        StdOut = 1,   // raw standard output of a process, not yet classified
        StdErr = 2,   // raw standard error of a process, not yet classified
        Launcher = 3, // written by the launcher itself
        Trace = 4,
        Debug = 5,
        Info = 6,
        Message = 7,
        Warning = 8,
        Error = 9,
        Fatal = 10,
    };

    constexpr MessageLevel(Value value = Unknown) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // The level named by the text, in any letter case ("WARN" and "CRITICAL" are aliases);
    // Unknown for any other text, including the raw-output levels.
    static MessageLevel fromName(QStringView name);

private:
    Value m_value;
};
