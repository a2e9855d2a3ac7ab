#pragma once

#include "core/QObjectPtr.h"
#include "core/logs/LogModel.h"
#include "core/logs/MessageLevel.h"
#include "minecraft/launch/LogParser.h"

#include <QCoreApplication>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// The game log of one launch: every line of output and every line the launcher writes becomes a
// censored, levelled line of one shared LogModel. Raw process output (StdOut, StdErr) goes through
// the log4j parser of its channel first, so XML events and plain lines both end up as one line
// each with their own level. Kept apart from the launch task so it can be driven without one.
class LaunchLog {
    Q_DECLARE_TR_FUNCTIONS(LaunchLog)

public:
    // setupModel configures the model once, when it is first needed.
    explicit LaunchLog(std::function<void(LogModel &)> setupModel = {});

    // Each key is replaced by its value in every stored line, in ascending key order.
    void setCensorFilter(const QMap<QString, QString> &filter) { m_censorFilter = filter; }
    QString censor(QString text) const;

    shared_qobject_ptr<LogModel> model();

    // One line: parsed when it is raw output, then censored and stored at its level.
    void addLine(const QString &line, MessageLevel level);
    // True when the parser of the line's channel took the line; false for any other level and
    // after a parse error (the error is logged, the caller stores the raw line).
    bool parseLine(const QString &line, MessageLevel level);
    // Shows what the parsers still hold, an event that never ended, as plain lines.
    void flush();

private:
    void addEntry(const LogParser::LogEntry &entry);
    void addPlainText(const QString &text, const QString &receivedLine);
    void addPlainLine(QString text, const QString &levelSource);
    QString timeText(const QDateTime &timestamp);

    std::function<void(LogModel &)> m_setupModel;
    shared_qobject_ptr<LogModel> m_model;
    QMap<QString, QString> m_censorFilter;
    LogParser m_stdOutParser;
    LogParser m_stdErrParser;
    // Events come many to the second; the local time of the last one is reused.
    qint64 m_lastSecond = -1;
    QString m_lastTimeText;
};
