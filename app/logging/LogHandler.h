#pragma once

#include "core/logs/MessageLevel.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

class LogModel;
class QFile;

// The process-wide Qt message handler of the launcher: every message goes to the log file, to
// the launcher's log model and to standard error (coloured when a terminal watches it).
// It runs on whatever thread logs; one lock serialises it, so lines never interleave and the
// switch between the two message patterns cannot race.
class LogHandler {
public:
    struct Targets {
        QFile *file = nullptr;     // not owned; open for writing
        LogModel *model = nullptr; // not owned; gets its lines on its own thread
        bool terminalOutput = false;
        FILE *errorStream = nullptr; // standard error when null
    };

    // Takes over Qt's message output. The targets must outlive the handler or be removed first.
    static void install(const Targets &targets);
    // Gives the output back to the handler that was in place before and forgets the targets.
    static void remove();
    // Flushes and closes the log file. Later lines still reach the model and standard error.
    static void closeFile();

    static MessageLevel levelOf(QtMsgType type);

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
};
