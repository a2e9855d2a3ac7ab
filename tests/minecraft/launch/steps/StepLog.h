/*
 * Records the log output of one launch step so that tests can compare it as plain strings. The
 * single-line and the list signal both end in append(), which puts the level name before the text,
 * so a list of two lines gives two entries.
 */
#pragma once

#include "minecraft/launch/LaunchStep.h"

#include <QObject>
#include <QStringList>

// What a launch step writes to the log, one "Level|text" entry per line it emits.
class StepLog {
public:
    explicit StepLog(LaunchStep *step)
    {
        // With m_context as the receiver the connections end when this object is destroyed, so a
        // step that outlives it cannot call into a dead log.
        QObject::connect(step, &LaunchStep::logLine, &m_context,
                         [this](const QString &line, MessageLevel level) { append(line, level); });
        QObject::connect(step, &LaunchStep::logLines, &m_context, [this](const QStringList &lines, MessageLevel level) {
            for (const QString &line : lines)
                append(line, level);
        });
    }

    static QString levelName(MessageLevel level)
    {
        switch (level) {
        case MessageLevel::Launcher:
            return QStringLiteral("Launcher");
        case MessageLevel::Warning:
            return QStringLiteral("Warning");
        case MessageLevel::Error:
            return QStringLiteral("Error");
        case MessageLevel::Fatal:
            return QStringLiteral("Fatal");
        default:
            // Levels without a name above appear as their number.
            return QString::number(int(level));
        }
    }

    QStringList lines;

private:
    void append(const QString &line, MessageLevel level) { lines.append(levelName(level) + QLatin1Char('|') + line); }

    QObject m_context;
};
