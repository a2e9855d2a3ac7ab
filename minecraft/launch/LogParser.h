#pragma once

#include "core/Expected.h"
#include "core/logs/MessageLevel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QXmlStreamReader>

#include <optional>
#include <variant>

// Turns the line-by-line output of one channel of the game into items: complete log4j XML events
// (one log4j:Event element, usually spread over several lines), runs of plain text, and the start
// of an event whose end has not arrived yet. One parser per channel; it keeps unfinished data
// between lines. Used on one thread.
//
// Whatever the output, every character comes out again: text that is no event, an event that is
// not well-formed and an event that grows past maxEventLength without ending all become plain
// text. Only an event that is well-formed but lacks a required attribute is reported as an error
// and dropped; its user shows the raw line instead.
class LogParser {
public:
    struct LogEntry {
        QString logger;
        MessageLevel level = MessageLevel::Info;
        QString levelText; // as the event wrote it
        QDateTime timestamp; // in UTC; invalid when the event had none
        QString thread;
        QString message; // may span several lines
    };
    struct PlainText {
        QString message; // may span several lines
    };
    struct Partial {
        QString data;
    };
    using Item = std::variant<LogEntry, PlainText, Partial>;

    struct Error {
        QString errMessage;
        QXmlStreamReader::Error error = QXmlStreamReader::NoError;
    };

    // Characters an unfinished event may hold before it is given up and shown as plain text.
    static constexpr qsizetype maxEventLength = qsizetype(1) << 20;

    // A line of output, without its line feed.
    void appendLine(QStringView line);
    // Every item the text received so far gives, up to an unfinished event (not listed). After an
    // error the list is empty, the error is available and the text held is dropped, so the next
    // line is parsed afresh.
    QList<Item> parseAvailable();
    std::optional<Item> parseNext();
    // The error of the last attempt, if it had one.
    std::optional<Error> getError() const { return m_error; }

    // Hands out whatever is still held (the start of an event that never ended) as plain text.
    std::optional<PlainText> flush();

    // The level a plain line of common Java log formats states, or previous for a continuation
    // line (a stack frame); Unknown when nothing tells.
    static MessageLevel guessLevel(const QString &line, MessageLevel previous);

private:
    // Where the cheap scan of an unfinished event stands, so that each new line is looked at once
    // and the full XML reader runs only when the event may have ended.
    struct EventScan {
        enum class Where { Content, StartTag, Quoted, EndTag, Comment, CData, Instruction, Declaration };
        qsizetype position = 0;
        int depth = 0;
        Where where = Where::Content;
        QChar quote;
        bool closed = false;
    };
    enum class Completion { Complete, Incomplete, Malformed, NotAnEvent };
    struct Attempt {
        Completion completion;
        std::optional<Item> item; // for a complete event; none after an error
    };

    // What is held and not yet handed out.
    QStringView pending() const;
    void consume(qsizetype length);
    void dropConsumed();
    void resetReader(QStringView text);
    // Enough for a usual one-line event.
    static constexpr qsizetype firstReaderWindow = 1024;
    Attempt parseEventAtFront(qsizetype window);
    Attempt parseLog4J(QStringView text);
    Expected<LogEntry> parseAttributes() const;
    std::optional<Item> startPartial();
    std::optional<Item> continuePartial();
    void scanEvent();
    Item takePlainText(qsizetype length);
    void setError();
    void clearError() { m_error.reset(); }

    QString m_buffer;
    qsizetype m_start = 0;  // the text before it was handed out already
    bool m_partial = false; // the buffer is the start of an unfinished event
    EventScan m_scan;
    QXmlStreamReader m_reader;
    std::optional<Error> m_error;
};
