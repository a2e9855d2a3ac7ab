#pragma once

#include "core/logs/MessageLevel.h"

#include <QAbstractListModel>
#include <QString>

#include <deque>

// The lines of one log (a game launch, the launcher's own log, a log file), each with its level.
// Two limits bound it: a number of lines and a number of characters (each line counting its
// length and a line feed). A line that would pass either makes the oldest lines go, or, with stop
// on overflow, ends the log with the overflow message. A line longer than maxLineLength is cut
// and ends in lineCutMarker. The storage grows with the lines held, never to the limits up front.
// Row 0 is the oldest held line. Used on the GUI thread only.
class LogModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Roles {
        LevelRole = Qt::UserRole, // the line's MessageLevel as an integer
    };

    // The range line limits are clamped to.
    static constexpr int minLineLimit = 1;
    static constexpr int maxLineLimit = 1000000;
    // About 64 MiB of text.
    static constexpr qsizetype defaultCharacterLimit = qsizetype(32) << 20;
    static constexpr qsizetype maxLineLength = qsizetype(32) << 10;
    static constexpr QStringView lineCutMarker = u" [\u2026]";

    explicit LogModel(QObject *parent = nullptr);

    // The line itself when it has at most length characters; else its start, ending in
    // lineCutMarker, length characters in all.
    static QString cutLongLine(const QString &line, qsizetype length);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Dropped while suspended, and after the log ended with stop on overflow set.
    void addLine(MessageLevel level, const QString &line);
    void clear();
    QString plainTextDump() const;

    int lineLimit() const { return m_lineLimit; }
    // Keeps the newest lines that fit. Clamped to [minLineLimit, maxLineLimit].
    void setLineLimit(int limit);
    qsizetype characterLimit() const { return m_characterLimit; }
    // Keeps the newest lines that fit; at least one line is always kept.
    void setCharacterLimit(qsizetype limit);
    // The characters held, as counted against the character limit.
    qsizetype characterCount() const { return m_characterCount; }
    void setStopOnOverflow(bool stop) { m_stopOnOverflow = stop; }
    void setOverflowMessage(const QString &message) { m_overflowMessage = message; }

    void suspend(bool suspended) { m_suspended = suspended; }
    bool isSuspended() const { return m_suspended; }

    // Display choices of the views showing this log; the model only keeps them.
    void setLineWrap(bool wrap) { m_lineWrap = wrap; }
    bool wrapLines() const { return m_lineWrap; }
    void setColorLines(bool colour) { m_colorLines = colour; }
    bool colorLines() const { return m_colorLines; }

    // The level of the newest line; Unknown when there is none.
    MessageLevel previousLevel() const;

private:
    struct Entry {
        MessageLevel level = MessageLevel::Unknown;
        QString line;
    };

    static qsizetype cost(const QString &line) { return line.size() + 1; }
    bool fits(qsizetype lines, qsizetype characters) const;
    // Drops the oldest lines until that many more lines and characters fit.
    void makeRoom(qsizetype lines, qsizetype characters);

    // A deque gives and takes memory in small blocks as lines come and go.
    std::deque<Entry> m_lines;
    qsizetype m_characterCount = 0;
    int m_lineLimit = 1000;
    qsizetype m_characterLimit = defaultCharacterLimit;
    bool m_stopOnOverflow = false;
    bool m_overflowed = false; // the overflow message was written; nothing more is taken
    QString m_overflowMessage = QStringLiteral("OVERFLOW");
    bool m_suspended = false;
    bool m_lineWrap = true;
    bool m_colorLines = true;
};
