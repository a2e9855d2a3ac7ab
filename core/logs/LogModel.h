#pragma once

#include "core/logs/MessageLevel.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The lines of one log (a game launch, the launcher's own log, a log file), each with its level.
// The lines live in a ring of fixed size, so a long game log costs no reallocation; when the ring
// is full the oldest line goes, or, with stop on overflow, the log ends with the overflow message.
// Row 0 is the oldest held line. Used on the GUI thread only.
class LogModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Roles {
        LevelRole = Qt::UserRole, // the line's MessageLevel as an integer
    };

    explicit LogModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Dropped while suspended, and when full with stop on overflow set.
    void addLine(MessageLevel level, const QString &line);
    void clear();
    QString plainTextDump() const;

    int lineLimit() const { return m_lineLimit; }
    // Keeps the newest lines that fit. A limit below 1 is taken as 1.
    void setLineLimit(int limit);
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

    const Entry &entryAt(int row) const { return m_content.at((m_firstLine + row) % m_lineLimit); }
    void dropOldestLine();

    QList<Entry> m_content; // the ring, always m_lineLimit entries long
    int m_lineLimit = 1000;
    int m_firstLine = 0;
    int m_lineCount = 0;
    bool m_stopOnOverflow = false;
    QString m_overflowMessage = QStringLiteral("OVERFLOW");
    bool m_suspended = false;
    bool m_lineWrap = true;
    bool m_colorLines = true;
};
