#include "minecraft/launch/LaunchLog.h"

#include <QDateTime>

LaunchLog::LaunchLog(std::function<void(LogModel &)> setupModel) : m_setupModel(std::move(setupModel)) {}

QString LaunchLog::censor(QString text) const
{
    for (auto it = m_censorFilter.cbegin(); it != m_censorFilter.cend(); ++it) {
        // An empty secret would put the placeholder between every two characters.
        if (!it.key().isEmpty())
            text.replace(it.key(), it.value());
    }
    return text;
}

shared_qobject_ptr<LogModel> LaunchLog::model()
{
    if (!m_model) {
        m_model.reset(new LogModel);
        if (m_setupModel)
            m_setupModel(*m_model);
    }
    return m_model;
}

void LaunchLog::addLine(const QString &line, MessageLevel level)
{
    if (parseLine(line, level))
        return;
    model()->addLine(level, censor(line));
}

bool LaunchLog::parseLine(const QString &line, MessageLevel level)
{
    LogParser *parser = nullptr;
    if (level == MessageLevel::StdOut)
        parser = &m_stdOutParser;
    else if (level == MessageLevel::StdErr)
        parser = &m_stdErrParser;
    else
        return false;

    parser->appendLine(line);
    const QList<LogParser::Item> items = parser->parseAvailable();
    if (const auto error = parser->getError()) {
        model()->addLine(MessageLevel::Error,
                         tr("[Log4j Parse Error] Failed to parse log4j log event: %1").arg(error->errMessage));
        return false;
    }

    for (const LogParser::Item &item : items) {
        if (const auto *entry = std::get_if<LogParser::LogEntry>(&item))
            addEntry(*entry);
        else if (const auto *text = std::get_if<LogParser::PlainText>(&item))
            addPlainText(text->message, line);
    }
    return true;
}

void LaunchLog::flush()
{
    for (LogParser *parser : {&m_stdOutParser, &m_stdErrParser}) {
        if (const auto text = parser->flush())
            addPlainText(text->message, text->message);
    }
}

void LaunchLog::addEntry(const LogParser::LogEntry &entry)
{
    // One pass over the pattern, so a message holding "%1" stays as it is.
    const QString text = QStringLiteral("[%1] [%2/%3] [%4]: %5")
                             .arg(timeText(entry.timestamp), entry.thread, entry.levelText, entry.logger, entry.message);
    model()->addLine(entry.level, censor(text));
}

// A plain line takes its level from the line as it was received; text that spans several lines
// (an event given up as plain text) is levelled line by line, as the lines would have been.
void LaunchLog::addPlainText(const QString &text, const QString &receivedLine)
{
    if (!text.contains(u'\n')) {
        addPlainLine(text, receivedLine);
        return;
    }
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines)
        addPlainLine(line, line);
}

void LaunchLog::addPlainLine(QString text, const QString &levelSource)
{
    MessageLevel level = MessageLevel::Unknown;
    // "!![LEVEL]!text": the game states the level itself and only the text is shown.
    if (text.startsWith(u"!![")) {
        const qsizetype end = text.indexOf(u"]!", 3);
        if (end >= 0) {
            level = MessageLevel::fromName(QStringView(text).mid(3, end - 3));
            text.remove(0, end + 2);
        }
    }
    if (level == MessageLevel::Unknown)
        level = LogParser::guessLevel(levelSource, model()->previousLevel());
    model()->addLine(level, censor(std::move(text)));
}

QString LaunchLog::timeText(const QDateTime &timestamp)
{
    if (!timestamp.isValid())
        return {};
    const qint64 second = timestamp.toSecsSinceEpoch();
    if (second != m_lastSecond) {
        m_lastSecond = second;
        m_lastTimeText = timestamp.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    }
    return m_lastTimeText;
}
