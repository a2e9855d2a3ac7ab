/*
 * Keeps log lines in a deque and shows them as a one-column list model, bounded by a line limit
 * and a character limit. A new line is shortened first; then either the oldest lines are dropped
 * to admit it or, in stop-on-overflow mode, the log ends with a message. Insertions and removals
 * adjust m_characterCount through the same cost function, and views learn of them through the
 * begin and end calls around each change.
 */
#include "core/logs/LogModel.h"

#include <algorithm>

QString LogModel::cutLongLine(const QString &line, qsizetype length)
{
    if (line.size() <= length)
        return line;
    // At least one unit is asked for even when the marker is longer than the length, so the result
    // can then exceed the length.
    qsizetype kept = std::max<qsizetype>(length - lineCutMarker.size(), 1);
    // Half a surrogate pair would show as a broken character.
    if (line.at(kept - 1).isHighSurrogate())
        --kept;
    QString cut = line.first(kept);
    cut += lineCutMarker;
    return cut;
}

LogModel::LogModel(QObject *parent) : QAbstractListModel(parent) {}

int LogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant LogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.column() != 0)
        return {};
    if (index.row() < 0 || index.row() >= rowCount())
        return {};

    const Entry &entry = m_lines[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return entry.line;
    case LevelRole:
        return int(entry.level);
    default:
        return {};
    }
}

void LogModel::addLine(MessageLevel level, const QString &line)
{
    // An overflowed log takes nothing more until clear resets the flag; suspension is not touched
    // there.
    if (m_suspended || m_overflowed)
        return;

    QString text = cutLongLine(line, maxLineLength);
    if (m_stopOnOverflow) {
        // The overflow message must still fit after a line; when it would not, it takes the
        // line's place and the log ends.
        if (!fits(2, cost(text) + cost(m_overflowMessage))) {
            level = MessageLevel::Fatal;
            text = m_overflowMessage;
            m_overflowed = true;
        }
    } else {
        makeRoom(1, cost(text));
    }

    // Taken after makeRoom, since dropped lines shift the row.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_characterCount += cost(text);
    m_lines.push_back(Entry{level, std::move(text)});
    endInsertRows();
}

bool LogModel::fits(qsizetype lines, qsizetype characters) const
{
    return qsizetype(m_lines.size()) + lines <= m_lineLimit &&
           m_characterCount + characters <= m_characterLimit;
}

void LogModel::makeRoom(qsizetype lines, qsizetype characters)
{
    // Counts first and removes once, so views get a single removal. With 1000 lines held at a
    // limit of 1000, one new line drops exactly one, unless the character limit asks for more.
    qsizetype dropped = 0;
    qsizetype droppedCharacters = 0;
    const qsizetype held = qsizetype(m_lines.size());
    // Making room for nothing never empties the log: the newest line stays.
    const qsizetype droppable = lines > 0 ? held : held - 1;
    while (dropped < droppable && (held - dropped + lines > m_lineLimit ||
                                   m_characterCount - droppedCharacters + characters > m_characterLimit)) {
        droppedCharacters += cost(m_lines[std::size_t(dropped)].line);
        ++dropped;
    }
    if (dropped == 0)
        return;

    beginRemoveRows({}, 0, int(dropped - 1));
    m_lines.erase(m_lines.begin(), m_lines.begin() + dropped);
    m_characterCount -= droppedCharacters;
    endRemoveRows();
}

void LogModel::clear()
{
    beginResetModel();
    // Swapped rather than cleared, so the memory goes back too.
    std::deque<Entry>().swap(m_lines);
    m_characterCount = 0;
    m_overflowed = false;
    endResetModel();
}

QString LogModel::plainTextDump() const
{
    QString text;
    text.reserve(m_characterCount);
    for (const Entry &entry : m_lines) {
        text += entry.line;
        text += QLatin1Char('\n');
    }
    return text;
}

void LogModel::setLineLimit(int limit)
{
    m_lineLimit = std::clamp(limit, minLineLimit, maxLineLimit);
    // Lowering the limit drops the oldest lines at once, also in stop-on-overflow mode.
    makeRoom(0, 0);
}

void LogModel::setCharacterLimit(qsizetype limit)
{
    m_characterLimit = std::max<qsizetype>(limit, 0);
    makeRoom(0, 0);
}

MessageLevel LogModel::previousLevel() const
{
    if (m_lines.empty())
        return MessageLevel::Unknown;
    return m_lines.back().level;
}
