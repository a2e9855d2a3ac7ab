#pragma once

#include <QString>
#include <QtGlobal>

// The message patterns (qSetMessagePattern syntax) of the application's log handler.
namespace LogFormat {

// One line of the log file: process time, level, category, message and the calling function.
extern const QString filePattern;

// The same fields for a console, with ANSI attributes. Debug and info markers reset all
// attributes; warning, critical and fatal only end the bold, so the message keeps the level's
// colour up to the function part.
extern const QString terminalPattern;

// The two patterns without the function part, for messages that carry no source location
// (every message of a release build, and Qt's own), which would read "(unknown:0)".
extern const QString filePatternWithoutLocation;
extern const QString terminalPatternWithoutLocation;

enum class Output : quint8 { File, Terminal };

// The pattern for one message: with the function part only when the message knows its function.
const QString &patternFor(Output output, const QMessageLogContext &context);

} // namespace LogFormat
