#pragma once

#include <QString>

// The message patterns (qSetMessagePattern syntax) of the application's log handler.
namespace LogFormat {

// One line of the log file: process time, level, category and the calling function.
extern const QString filePattern;

// The same fields for a console, with ANSI attributes. Debug and info markers reset all
// attributes; warning, critical and fatal only end the bold, so the message keeps the level's
// colour up to the function part.
extern const QString terminalPattern;

} // namespace LogFormat
