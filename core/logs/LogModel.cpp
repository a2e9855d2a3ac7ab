#include "core/logs/LogModel.h"

#include <algorithm>

LogModel::LogModel(QObject *parent) : QAbstractListModel(parent)
{
    m_content.resize(m_lineLimit);
}

int LogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_lineCount;
}

QVariant LogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.column() != 0)
        return {};
    if (index.row() < 0 || index.row() >= m_lineCount)
        return {};

    const Entry &entry = entryAt(index.row());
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
    if (m_suspended)
        return;

    const int position = (m_firstLine + m_lineCount) % m_lineLimit;
    QString text = line;
    if (m_lineCount == m_lineLimit) {
        if (m_stopOnOverflow)
            return;
        // The slot of the oldest line is the one written next.
        dropOldestLine();
    } else if (m_stopOnOverflow && m_lineCount == m_lineLimit - 1) {
        level = MessageLevel::Fatal;
        text = m_overflowMessage;
    }

    beginInsertRows({}, m_lineCount, m_lineCount);
    m_content[position] = Entry{level, text};
    ++m_lineCount;
    endInsertRows();
}

void LogModel::dropOldestLine()
{
    beginRemoveRows({}, 0, 0);
    m_content[m_firstLine] = Entry{};
    m_firstLine = (m_firstLine + 1) % m_lineLimit;
    --m_lineCount;
    endRemoveRows();
}

void LogModel::clear()
{
    beginResetModel();
    // The ring keeps its size; only the texts are released.
    std::fill(m_content.begin(), m_content.end(), Entry{});
    m_firstLine = 0;
    m_lineCount = 0;
    endResetModel();
}

QString LogModel::plainTextDump() const
{
    QString text;
    text.reserve(qsizetype(m_lineCount) * 80);
    for (int row = 0; row < m_lineCount; ++row) {
        text += entryAt(row).line;
        text += QLatin1Char('\n');
    }
    text.squeeze();
    return text;
}

void LogModel::setLineLimit(int limit)
{
    // Positions are taken modulo the limit, so the ring needs at least one slot.
    limit = std::max(limit, 1);
    if (limit == m_lineLimit)
        return;

    const int kept = std::min(m_lineCount, limit);
    const int dropped = m_lineCount - kept;
    if (dropped > 0)
        beginRemoveRows({}, 0, dropped - 1);

    for (int i = 0; i < dropped; ++i)
        m_content[(m_firstLine + i) % m_lineLimit] = Entry{};
    const int first = (m_firstLine + dropped) % m_lineLimit;
    const bool staysInPlace = first + kept <= m_lineLimit && first + kept <= limit;
    if (staysInPlace) {
        m_content.resize(limit);
        m_firstLine = first;
    } else {
        QList<Entry> content(limit);
        for (int i = 0; i < kept; ++i)
            content[i] = m_content.at((first + i) % m_lineLimit);
        m_content = std::move(content);
        m_firstLine = 0;
    }
    m_lineLimit = limit;
    m_lineCount = kept;

    if (dropped > 0)
        endRemoveRows();
}

MessageLevel LogModel::previousLevel() const
{
    if (m_lineCount == 0)
        return MessageLevel::Unknown;
    return entryAt(m_lineCount - 1).level;
}
