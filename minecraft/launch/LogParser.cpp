#include "minecraft/launch/LogParser.h"

#include <QRegularExpression>
#include <QXmlStreamAttributes>

#include <algorithm>

namespace {

bool isEventName(QStringView name)
{
    return name.compare(u"log4j:Event", Qt::CaseInsensitive) == 0;
}

bool isMessageName(QStringView name)
{
    return name.compare(u"log4j:Message", Qt::CaseInsensitive) == 0;
}

// "<log4j:event" in any letter case, ending there or followed by what may follow an element name.
bool startsWithEventTag(QStringView text)
{
    constexpr QStringView tag = u"<log4j:event";
    if (!text.startsWith(tag, Qt::CaseInsensitive))
        return false;
    if (text.size() == tag.size())
        return true;
    const QChar next = text.at(tag.size());
    return next.isSpace() || next == u'>' || next == u'/';
}

// Where the event start tag begins after the first character; -1 when there is none.
qsizetype findEventTag(QStringView text)
{
    for (qsizetype at = text.indexOf(u'<', 1); at >= 0; at = text.indexOf(u'<', at + 1)) {
        if (startsWithEventTag(text.mid(at)))
            return at;
    }
    return -1;
}

bool isBlank(QStringView text)
{
    return text.trimmed().isEmpty();
}

} // namespace

void LogParser::appendLine(QStringView line)
{
    // Text taken from the front is let go here, once per line, rather than with every item.
    dropConsumed();
    // An unfinished event goes on in this line; anything else was consumed by the last parse.
    if (m_partial)
        m_buffer += u'\n';
    m_buffer += line;
}

QList<LogParser::Item> LogParser::parseAvailable()
{
    QList<Item> items;
    while (auto item = parseNext()) {
        if (std::holds_alternative<Partial>(*item))
            break;
        items.append(std::move(*item));
    }
    if (m_error) {
        // The failed event is never going to parse; keeping it would glue every later line of
        // the channel to it and report the same error forever.
        m_buffer.clear();
        m_start = 0;
        m_partial = false;
        return {};
    }
    return items;
}

std::optional<LogParser::Item> LogParser::parseNext()
{
    clearError();
    if (pending().isEmpty())
        return std::nullopt;
    if (m_partial)
        return continuePartial();
    if (isBlank(pending()))
        return takePlainText(pending().size());

    for (;;) {
        Attempt attempt = pending().contains(u'<') ? parseEventAtFront(firstReaderWindow)
                                                   : Attempt{Completion::NotAnEvent, {}};
        if (attempt.completion == Completion::Complete)
            return std::move(attempt.item);
        if (startsWithEventTag(pending())) {
            // No text can mend an event that is already not well-formed.
            if (attempt.completion == Completion::Malformed)
                return takePlainText(pending().size());
            return startPartial();
        }

        const qsizetype tag = findEventTag(pending());
        if (tag < 0)
            return takePlainText(pending().size());
        if (!isBlank(pending().left(tag)))
            return takePlainText(tag);
        // Blanks before an event are dropped; the event is looked at from its start.
        consume(tag);
    }
}

std::optional<LogParser::PlainText> LogParser::flush()
{
    if (pending().isEmpty())
        return std::nullopt;
    return std::get<PlainText>(takePlainText(pending().size()));
}

QStringView LogParser::pending() const
{
    return QStringView(m_buffer).sliced(m_start);
}

void LogParser::consume(qsizetype length)
{
    m_start += length;
    if (m_start >= m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
}

void LogParser::dropConsumed()
{
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
}

void LogParser::resetReader(QStringView text)
{
    // Clearing the reader switches namespace processing back on; "log4j:" is never declared.
    m_reader.clear();
    m_reader.setNamespaceProcessing(false);
    m_reader.addData(text.toString());
}

// The reader is given the front of the text, more each time it runs out: given all that is held,
// it would copy and decode the whole rest for every item taken from the front, and a long line
// of many events would cost the square of its length. Only a verdict reached within the window
// counts; the last attempt sees everything.
LogParser::Attempt LogParser::parseEventAtFront(qsizetype window)
{
    for (window = std::max<qsizetype>(window, 1);; window *= 2) {
        const QStringView text = pending();
        if (window >= text.size())
            return parseLog4J(text);
        // Half a surrogate pair would reach the reader as a replacement character.
        if (text.at(window - 1).isHighSurrogate())
            ++window;
        Attempt attempt = parseLog4J(text.first(window));
        if (attempt.completion != Completion::Incomplete)
            return attempt;
    }
}

// One pass over the event at the front of the text: whether it is complete and well-formed,
// and if so the entry, or the error when a required part is missing. A complete event is taken
// from the front of what is held unless it failed.
LogParser::Attempt LogParser::parseLog4J(QStringView text)
{
    resetReader(text);
    while (!m_reader.atEnd() && !m_reader.isStartElement())
        m_reader.readNext();

    const auto failure = [this]() -> Attempt {
        if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return {Completion::Incomplete, {}};
        return {Completion::Malformed, {}};
    };
    if (m_reader.hasError())
        return failure();
    if (!m_reader.isStartElement() || !isEventName(m_reader.qualifiedName()))
        return {Completion::NotAnEvent, {}};

    Expected<LogEntry> entry = parseAttributes();
    int depth = 1;
    int messageDepth = 0; // the depth of the open log4j:Message, 0 outside one
    bool foundMessage = false;
    QString message;
    while (depth > 0) {
        m_reader.readNext();
        if (m_reader.hasError())
            return failure();
        if (m_reader.atEnd())
            return {Completion::Incomplete, {}};
        if (m_reader.isStartElement()) {
            ++depth;
            if (messageDepth == 0 && isMessageName(m_reader.qualifiedName())) {
                messageDepth = depth;
                message.clear();
            }
        } else if (m_reader.isEndElement()) {
            if (depth == messageDepth) {
                messageDepth = 0;
                foundMessage = true;
            }
            --depth;
        } else if (messageDepth > 0 && m_reader.isCharacters()) {
            message += m_reader.text();
        }
    }

    QString missing;
    if (!entry)
        missing = entry.error();
    else if (!foundMessage)
        missing = QStringLiteral("log4j:Event Missing required attribute: message");
    if (!missing.isEmpty()) {
        m_reader.raiseError(missing);
        setError();
        return {Completion::Complete, {}};
    }

    // The reader counts UTF-16 units of the text it was given, so its offset cuts the buffer.
    qsizetype end = m_reader.characterOffset();
    if (end <= 0 || end > text.size())
        end = text.size();
    consume(end);
    entry->message = std::move(message);
    return {Completion::Complete, std::move(entry).value()};
}

Expected<LogParser::LogEntry> LogParser::parseAttributes() const
{
    LogEntry entry;
    const QXmlStreamAttributes attributes = m_reader.attributes();
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringView name = attribute.qualifiedName();
        const QStringView value = attribute.value().trimmed();
        if (name == u"logger") {
            entry.logger = value.toString();
        } else if (name == u"timestamp") {
            if (value.isEmpty())
                return Unexpected(QStringLiteral("log4j:Event Missing required attribute: timestamp"));
            // Text that is no number reads as 0, the epoch. Kept in UTC: finding the local time
            // costs a look at the system's time zone, which only the shown text needs.
            entry.timestamp = QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
        } else if (name == u"level") {
            entry.levelText = value.toString();
            entry.level = MessageLevel::fromName(value);
        } else if (name == u"thread") {
            entry.thread = value.toString();
        }
    }
    if (entry.logger.isEmpty())
        return Unexpected(QStringLiteral("log4j:Event Missing required attribute: logger"));
    return entry;
}

std::optional<LogParser::Item> LogParser::startPartial()
{
    // While an event is unfinished the buffer holds it from its start, so the scan position and
    // the item handed out need no offset.
    dropConsumed();
    m_partial = true;
    m_scan = EventScan{};
    return continuePartial();
}

std::optional<LogParser::Item> LogParser::continuePartial()
{
    scanEvent();
    if (m_scan.closed) {
        m_partial = false;
        // The scan checks no names and may close too early; the reader then asks for more.
        Attempt attempt = parseEventAtFront(m_scan.position);
        if (attempt.completion == Completion::Complete)
            return std::move(attempt.item);
        return takePlainText(pending().size());
    }
    if (m_buffer.size() > maxEventLength)
        return takePlainText(m_buffer.size());
    return Partial{m_buffer};
}

// Follows the element nesting of an unfinished event over the text added since the last call,
// so that a long event costs one pass, and the XML reader runs once its root element has closed.
// Tags, quoted attribute values, comments, CDATA sections and processing instructions are told
// apart; names are not checked, so mismatched tags close the scan early and the reader rejects
// them then.
void LogParser::scanEvent()
{
    using Where = EventScan::Where;
    EventScan &scan = m_scan;
    const QStringView text = m_buffer;
    qsizetype &pos = scan.position;

    // Waits at the end of the text when the terminator has not come yet, keeping the characters
    // that may be its start.
    const auto skipPast = [&](QStringView terminator) {
        const qsizetype at = text.indexOf(terminator, pos);
        if (at < 0) {
            pos = std::max(pos, text.size() - terminator.size() + 1);
            return false;
        }
        pos = at + terminator.size();
        scan.where = Where::Content;
        return true;
    };

    while (pos < text.size() && !scan.closed) {
        switch (scan.where) {
        case Where::Content: {
            const qsizetype open = text.indexOf(u'<', pos);
            if (open < 0 || open + 1 >= text.size()) {
                pos = open < 0 ? text.size() : open;
                return;
            }
            pos = open;
            const QStringView rest = text.mid(pos);
            if (rest.at(1) == u'/') {
                scan.where = Where::EndTag;
                pos += 2;
            } else if (rest.at(1) == u'?') {
                scan.where = Where::Instruction;
                pos += 2;
            } else if (rest.at(1) != u'!') {
                scan.where = Where::StartTag;
                pos += 1;
            } else if (rest.startsWith(u"<!--")) {
                scan.where = Where::Comment;
                pos += 4;
            } else if (rest.startsWith(u"<![CDATA[")) {
                scan.where = Where::CData;
                pos += 9;
            } else if (QStringView(u"<!--").startsWith(rest) || QStringView(u"<![CDATA[").startsWith(rest)) {
                return;
            } else {
                scan.where = Where::Declaration;
                pos += 2;
            }
            break;
        }
        case Where::StartTag:
            for (; pos < text.size(); ++pos) {
                const QChar c = text.at(pos);
                if (c == u'"' || c == u'\'') {
                    scan.quote = c;
                    scan.where = Where::Quoted;
                    ++pos;
                    break;
                }
                if (c == u'>') {
                    if (text.at(pos - 1) != u'/')
                        ++scan.depth;
                    scan.where = Where::Content;
                    ++pos;
                    // A root element that closes itself ends the event at once.
                    scan.closed = scan.depth <= 0;
                    break;
                }
            }
            break;
        case Where::Quoted: {
            const qsizetype end = text.indexOf(scan.quote, pos);
            if (end < 0) {
                pos = text.size();
                return;
            }
            pos = end + 1;
            scan.where = Where::StartTag;
            break;
        }
        case Where::EndTag: {
            const qsizetype end = text.indexOf(u'>', pos);
            if (end < 0) {
                pos = text.size();
                return;
            }
            pos = end + 1;
            scan.where = Where::Content;
            scan.closed = --scan.depth <= 0;
            break;
        }
        case Where::Comment:
            if (!skipPast(u"-->"))
                return;
            break;
        case Where::CData:
            if (!skipPast(u"]]>"))
                return;
            break;
        case Where::Instruction:
            if (!skipPast(u"?>"))
                return;
            break;
        case Where::Declaration:
            if (!skipPast(u">"))
                return;
            break;
        }
    }
}

LogParser::Item LogParser::takePlainText(qsizetype length)
{
    m_partial = false;
    if (m_start == 0 && length >= m_buffer.size()) {
        PlainText text{std::move(m_buffer)};
        m_buffer.clear();
        return text;
    }
    PlainText text{pending().first(length).toString()};
    consume(length);
    return text;
}

void LogParser::setError()
{
    m_error = Error{m_reader.errorString(), m_reader.error()};
}

MessageLevel LogParser::guessLevel(const QString &line, MessageLevel previous)
{
    // "[time] [thread/LEVEL]", as the game's own plain layout writes it.
    static const QRegularExpression layout = [] {
        QRegularExpression expression(QStringLiteral(R"(^\[[^\]]+\] \[[^/]+/(?<level>[^\]]+)\])"));
        expression.optimize();
        return expression;
    }();
    if (line.startsWith(u'[')) {
        const QRegularExpressionMatch match = layout.match(line);
        if (match.hasMatch())
            return MessageLevel::fromName(match.capturedView(u"level"));
    }

    const auto containsAny = [&line](std::initializer_list<QStringView> markers) {
        return std::any_of(markers.begin(), markers.end(), [&line](QStringView marker) { return line.contains(marker); });
    };
    if (containsAny({u"[INFO]", u"[CONFIG]", u"[FINE]", u"[FINER]", u"[FINEST]"}))
        return MessageLevel::Info;
    if (containsAny({u"[SEVERE]", u"[STDERR]"}))
        return MessageLevel::Error;
    if (line.contains(u"[WARNING]"))
        return MessageLevel::Warning;
    if (line.contains(u"[DEBUG]"))
        return MessageLevel::Debug;
    if (containsAny({u"Exception: ", u"Throwable: "}))
        return MessageLevel::Error;
    if (line.startsWith(u"Caused by: ") || line.startsWith(u"Exception in thread"))
        return MessageLevel::Error;
    if (line.contains(u"overwriting existing"))
        return MessageLevel::Fatal;
    if (line.startsWith(u'\t') || line.startsWith(u' '))
        return previous;
    return MessageLevel::Unknown;
}
