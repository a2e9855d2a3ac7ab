#include "app/logging/LogHandler.h"

#include "app/logging/LogFormat.h"
#include "core/logs/LogModel.h"

#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct HandlerState {
    // Not recursive: nothing inside the handler may log.
    QMutex mutex;
    LogHandler::Targets targets;
    QtMessageHandler previous = nullptr;
    const QString *pattern = nullptr; // the one last set
};

HandlerState &state()
{
    static HandlerState instance;
    return instance;
}

// Qt parses a pattern whenever it is set: it is set only when it changes.
void usePattern(HandlerState &s, const QString &pattern)
{
    if (s.pattern == &pattern)
        return;
    qSetMessagePattern(pattern);
    s.pattern = &pattern;
}

} // namespace

void LogHandler::install(const Targets &targets)
{
    HandlerState &s = state();
    {
        QMutexLocker lock(&s.mutex);
        s.targets = targets;
        if (!s.targets.errorStream)
            s.targets.errorStream = stderr;
        s.pattern = nullptr;
        usePattern(s, LogFormat::filePattern);
    }
    s.previous = qInstallMessageHandler(&LogHandler::handle);
}

void LogHandler::remove()
{
    HandlerState &s = state();
    qInstallMessageHandler(s.previous);
    QMutexLocker lock(&s.mutex);
    s.targets = {};
    s.previous = nullptr;
    s.pattern = nullptr;
}

void LogHandler::closeFile()
{
    HandlerState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.targets.file)
        return;
    s.targets.file->flush();
    s.targets.file->close();
    // Lines logged from now on until the handler goes skip the file instead of writing to a
    // closed device, which would warn from inside the handler.
    s.targets.file = nullptr;
}

MessageLevel LogHandler::levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return MessageLevel::Debug;
    case QtInfoMsg:
        return MessageLevel::Info;
    case QtWarningMsg:
        return MessageLevel::Warning;
    case QtCriticalMsg:
        return MessageLevel::Error;
    case QtFatalMsg:
        return MessageLevel::Fatal;
    }
    return MessageLevel::Unknown;
}

void LogHandler::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    HandlerState &s = state();
    QMutexLocker lock(&s.mutex);
    const Targets &targets = s.targets;

    usePattern(s, LogFormat::patternFor(LogFormat::Output::File, context));
    QString line = qFormatLogMessage(type, context, message);

    // The model is an item model of the GUI thread: never change it from here, hand the line
    // over to its thread. Queued also on that thread, so the lines keep the file's order and a
    // view reacting to the new row cannot log back into this handler.
    if (LogModel *model = targets.model) {
        QMetaObject::invokeMethod(
            model, [model, level = levelOf(type), line] { model->addLine(level, line); }, Qt::QueuedConnection);
    }

    line += QLatin1Char('\n');
    if (targets.file) {
        targets.file->write(line.toUtf8());
        targets.file->flush();
    }

    if (targets.terminalOutput) {
        usePattern(s, LogFormat::patternFor(LogFormat::Output::Terminal, context));
        line = qFormatLogMessage(type, context, message) + QLatin1Char('\n');
    }
    // A thread that entered just as the handler was removed still gets its line out.
    FILE *stream = targets.errorStream ? targets.errorStream : stderr;
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
