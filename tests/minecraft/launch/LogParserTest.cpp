/*
 * Feeds log lines to a LogParser one at a time and checks what comes back after each: log4j
 * entries, plain text, errors or nothing. Parsed items are flattened to short strings, so a table
 * row can state its input lines and the expected result for each as two string lists. The parser
 * keeps text between calls, so the order of lines matters and each test or table row starts with a
 * new parser. Further tests cover very long events, processor time on long lines, handing out held
 * text, and guessing a level from a bare line.
 */
#include "minecraft/launch/LogParser.h"

#include <QTest>

#include <time.h>

namespace {

// The processor time this thread has used: unlike the wall clock it does not grow while other
// programs hold the processor, so a bound on it tells the parser's work from the machine's load.
qint64 threadCpuMs()
{
    // Whole seconds become milliseconds and the nanoseconds are cut down to them, so 2 s and
    // 345678901 ns give 2345.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Turns an item into one comparable string. Fields are split by bars, and an empty one leaves two
// bars together: an entry with logger a, no level text, level 6, no thread, message m and time 1
// reads "entry:a||6||m|1".
QString describe(const LogParser::Item &item)
{
    if (const auto *entry = std::get_if<LogParser::LogEntry>(&item)) {
        // A missing time must read differently from time zero: "none" stands for an invalid
        // timestamp, while a valid one at the epoch prints 0.
        const QString time = entry->timestamp.isValid() ? QString::number(entry->timestamp.toMSecsSinceEpoch())
                                                        : QStringLiteral("none");
        // One arg call with six strings fills all the places in a single pass. Chained calls would
        // also replace a "%1" that happened to stand in a logger name or message.
        return QStringLiteral("entry:%1|%2|%3|%4|%5|%6")
            .arg(entry->logger, entry->levelText, QString::number(int(entry->level)), entry->thread, entry->message,
                 time);
    }
    if (const auto *text = std::get_if<LogParser::PlainText>(&item))
        return QStringLiteral("plain:") + text->message;
    return QStringLiteral("partial:") + std::get<LogParser::Partial>(item).data;
}

// What each line gives: its items joined by " ; ", or the error.
QStringList feed(LogParser &parser, const QStringList &lines)
{
    // Holds exactly one string per input line, so a position in the output is the position of the
    // line that caused it. A line that yields no item gives an empty string.
    QStringList outputs;
    for (const QString &line : lines) {
        parser.appendLine(line);
        const QList<LogParser::Item> items = parser.parseAvailable();
        // The error is asked for after parsing, since it belongs to the line just parsed. When
        // there is one, it takes the place of any items from that line. The parser is not reset
        // here, so later lines also show how it carries on by itself.
        if (const auto error = parser.getError()) {
            outputs.append(QStringLiteral("error:") + error->errMessage);
            continue;
        }
        QStringList described;
        for (const LogParser::Item &item : items)
            described.append(describe(item));
        outputs.append(described.join(QStringLiteral(" ; ")));
    }
    return outputs;
}

// The start tag, message and end tag are kept apart so that tests can join them on one line or
// feed them one by one. Either way the result must be the string in entry, where 6 is the number
// of the info level.
const QString eventStart =
    QStringLiteral(R"(<log4j:Event logger="net.minecraft.client.Minecraft" timestamp="1700000000123" level="INFO" thread="Render thread">)");
const QString messageLine = QStringLiteral("<log4j:Message><![CDATA[Setting user: Player]]></log4j:Message>");
const QString eventEnd = QStringLiteral("</log4j:Event>");
const QString entry =
    QStringLiteral("entry:net.minecraft.client.Minecraft|INFO|6|Render thread|Setting user: Player|1700000000123");

// Builds a complete event from its attribute text, with the message "m" unless the caller passes
// another element.
QString oneLineEvent(const QString &attributes, const QString &message = QStringLiteral("<log4j:Message>m</log4j:Message>"))
{
    return QStringLiteral("<log4j:Event %1>%2</log4j:Event>").arg(attributes, message);
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row.
class LogParserTest : public QObject {
    Q_OBJECT

private slots:
    void parsesLinesIntoItems_data()
    {
        // Column names and types must match the QFETCH calls in parsesLinesIntoItems, and both
        // lists in a row need the same length, as feed gives one output per line.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("outputs");

        QTest::newRow("event on one line") << QStringList{eventStart + messageLine + eventEnd} << QStringList{entry};
        // Lines that only extend an unfinished event give an empty output; the whole entry appears
        // with the line that closes it.
        QTest::newRow("event over three lines")
            << QStringList{eventStart, messageLine, eventEnd} << QStringList{"", "", entry};
        QTest::newRow("message over lines joined by a line feed")
            << QStringList{R"(<log4j:Event logger="a" timestamp="5">)", "  <log4j:Message><![CDATA[first",
                           "second]]></log4j:Message>", "</log4j:Event>"}
            << QStringList{"", "", "", "entry:a||6||first\nsecond|5"};
        QTest::newRow("plain line") << QStringList{"[12:00:01] [main/INFO]: hello"}
                                    << QStringList{"plain:[12:00:01] [main/INFO]: hello"};
        // Text in front of an event does not wait for the event to end: it comes out with its own
        // line, trailing blank included.
        QTest::newRow("text before an unfinished event")
            << QStringList{"text " + eventStart, messageLine, eventEnd} << QStringList{"plain:text ", "", entry};
        // Blanks are dropped only in front of an event. The row "white space only" below shows
        // that a line of nothing but blanks is kept as plain text.
        QTest::newRow("blanks before an unfinished event are dropped")
            << QStringList{"   " + eventStart, messageLine, eventEnd} << QStringList{"", "", entry};
        QTest::newRow("element names in any letter case")
            << QStringList{R"(<log4j:event logger="a" timestamp="1"><log4j:message>m</log4j:message></log4j:event>)"}
            << QStringList{"entry:a||6||m|1"};
        // Trimming comes before the values are used, so " 7 " is read as time 7 and " warn " as
        // level 8. The level text keeps its letter case.
        QTest::newRow("level warn, attributes trimmed")
            << QStringList{oneLineEvent(R"(logger=" a " timestamp=" 7 " level=" warn " thread=" t ")")}
            << QStringList{"entry:a|warn|8|t|m|7"};
        QTest::newRow("no level attribute is info") << QStringList{oneLineEvent(R"(logger="a" timestamp="1")")}
                                                    << QStringList{"entry:a||6||m|1"};
        QTest::newRow("no timestamp attribute") << QStringList{oneLineEvent(R"(logger="a")")}
                                                << QStringList{"entry:a||6||m|none"};
        // Text that is no number counts as 0, which is a valid time, unlike the "none" of an
        // absent attribute.
        QTest::newRow("timestamp that is no number") << QStringList{oneLineEvent(R"(logger="a" timestamp="soon")")}
                                                     << QStringList{"entry:a||6||m|0"};
        QTest::newRow("event then text on one line")
            << QStringList{oneLineEvent(R"(logger="a" timestamp="1")") + " trailing"}
            << QStringList{"entry:a||6||m|1 ; plain: trailing"};
        QTest::newRow("two events on one line")
            << QStringList{oneLineEvent(R"(logger="a" timestamp="1")") + oneLineEvent(R"(logger="b" timestamp="2")")}
            << QStringList{"entry:a||6||m|1 ; entry:b||6||m|2"};
        // This character takes two UTF-16 units in a QString. An end position counted in whole
        // characters would fall one unit short here, and the remaining text would start with the
        // ">" of the end tag instead of "tail".
        QTest::newRow("characters beyond the basic plane")
            << QStringList{oneLineEvent(R"(logger="a" timestamp="1")", QStringLiteral("<log4j:Message>\U0001F600</log4j:Message>")) +
                           "tail"}
            << QStringList{QStringLiteral("entry:a||6||\U0001F600|1 ; plain:tail")};
        // A ">" inside quotes does not close the start tag, so the tag's end cannot be found by
        // looking for the first bracket.
        QTest::newRow("attribute value holding a closing bracket")
            << QStringList{R"(<log4j:Event logger="a>b" timestamp="1">)", "<log4j:Message>m</log4j:Message>",
                           "</log4j:Event>"}
            << QStringList{"", "", "entry:a>b||6||m|1"};
        QTest::newRow("end tags inside comments and CDATA do not end the event")
            << QStringList{R"(<log4j:Event logger="a" timestamp="1">)", "<!-- </log4j:Event> -->",
                           "<log4j:Message><![CDATA[x </log4j:Event>", "y]]></log4j:Message>", "</log4j:Event>"}
            << QStringList{"", "", "", "", "entry:a||6||x </log4j:Event>\ny|1"};
        // XML allows white space before the ">" of an end tag, and the line feed that joins the
        // two lines counts as such. The event therefore stays open until the second line.
        QTest::newRow("end tag over two lines")
            << QStringList{R"(<log4j:Event logger="a" timestamp="1"><log4j:Message>m</log4j:Message></log4j:Event)", ">"}
            << QStringList{"", "entry:a||6||m|1"};
        QTest::newRow("other XML is plain text") << QStringList{"<foo>bar</foo>"} << QStringList{"plain:<foo>bar</foo>"};
        QTest::newRow("white space only") << QStringList{"  "} << QStringList{"plain:  "};
        QTest::newRow("empty line gives nothing") << QStringList{""} << QStringList{""};

        QTest::newRow("missing logger")
            << QStringList{oneLineEvent(R"(timestamp="1")")} << QStringList{"error:log4j:Event Missing required attribute: logger"};
        // A timestamp that is present but blank is an error, whereas one that is absent altogether
        // is accepted and gives "none".
        QTest::newRow("blank timestamp")
            << QStringList{oneLineEvent(R"(logger="a" timestamp="  ")")}
            << QStringList{"error:log4j:Event Missing required attribute: timestamp"};
        // An element closed in its own start tag is a complete event, so the missing message is
        // reported at once instead of waiting for an end tag.
        QTest::newRow("missing message")
            << QStringList{R"(<log4j:Event logger="a" timestamp="1"/>)"}
            << QStringList{"error:log4j:Event Missing required attribute: message"};
        // The failed event is discarded with its error; otherwise "next" would be joined to its
        // text.
        QTest::newRow("after an error the next line is parsed afresh")
            << QStringList{R"(<log4j:Event logger="a" timestamp="1">)", "</log4j:Event>", "next", oneLineEvent(R"(logger="b")")}
            << QStringList{"", "error:log4j:Event Missing required attribute: message", "plain:next",
                           "entry:b||6||m|none"};

        // A bare "&" is not allowed in XML text. The lines are still held until the end tag
        // arrives, then come out as one plain item with their line feeds, so no log text is lost.
        QTest::newRow("event that is not well-formed is plain text")
            << QStringList{R"(<log4j:Event logger="a" timestamp="1">)", "<log4j:Message>a & b</log4j:Message>",
                           "</log4j:Event>", "after"}
            << QStringList{"", "", "plain:<log4j:Event logger=\"a\" timestamp=\"1\">\n<log4j:Message>a & b</log4j:Message>\n</log4j:Event>",
                           "plain:after"};
        QTest::newRow("mismatched tags are plain text")
            << QStringList{R"(<log4j:Event logger="a"><b></c></log4j:Event>)"}
            << QStringList{R"(plain:<log4j:Event logger="a"><b></c></log4j:Event>)"};
        // A start tag that can never become valid must not be held, or it would swallow the lines
        // after it.
        QTest::newRow("broken start tag is plain text at once")
            << QStringList{"<log4j:Event =x>", "next"} << QStringList{"plain:<log4j:Event =x>", "plain:next"};
        // QStringLiteral takes its length from the literal, so the text goes on past the zero
        // character; a conversion from a plain C string would stop there. The control character in
        // front comes out as an item of its own, as it is not a blank.
        QTest::newRow("control characters are plain text")
            << QStringList{QStringLiteral("\u0001<log4j:Event \u0000>")}
            << QStringList{QStringLiteral("plain:\u0001 ; plain:<log4j:Event \u0000>")};
    }

    void parsesLinesIntoItems()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, outputs);
        LogParser parser;
        QCOMPARE(feed(parser, lines), outputs);
    }

    // parseNext shows the held text as a partial item, which parseAvailable leaves out, as the
    // empty outputs of unfinished events elsewhere show. Looking does not consume it: the second
    // partial again begins with the start tag.
    void partialEventIsReportedByParseNext()
    {
        LogParser parser;
        parser.appendLine(eventStart);
        const auto item = parser.parseNext();
        // QVERIFY leaves the test on failure, so the empty optional is not dereferenced below.
        QVERIFY(item);
        QCOMPARE(describe(*item), "partial:" + eventStart);
        parser.appendLine(messageLine);
        QCOMPARE(describe(*parser.parseNext()), "partial:" + eventStart + '\n' + messageLine);
    }

    void longEventStaysOneEntry()
    {
        // A long stack trace in one event, each line looked at once.
        LogParser parser;
        QStringList lines{R"(<log4j:Event logger="a" timestamp="1"><log4j:Message><![CDATA[java.lang.StackOverflowError)"};
        QStringList frames{"java.lang.StackOverflowError"};
        for (int i = 0; i < 8000; ++i) {
            // The "<init>" looks like a tag but lies inside CDATA, so it must reach the message
            // unchanged.
            const QString frame = QStringLiteral("\tat com.example.Deep.recurse<init>(Deep.java:%1)").arg(i);
            lines.append(frame);
            frames.append(frame);
        }
        lines.append("]]></log4j:Message></log4j:Event>");
        const QStringList outputs = feed(parser, lines);
        // With 8000 frames there are 8002 lines, and all but the closing one must give nothing. A
        // null QString equals an empty one, so this counts the empty outputs.
        QCOMPARE(outputs.count(QString()), lines.size() - 1);
        // The closing line begins with "]]>", so the line feed joining it to the last frame still
        // belongs to the message.
        QCOMPARE(outputs.last(), "entry:a||6||" + frames.join('\n') + '\n' + "|1");
    }

    void unfinishedEventIsFlushedPastSizeBound()
    {
        LogParser parser;
        QStringList lines{"<log4j:Event logger=\"a\" timestamp=\"1\"><log4j:Message><![CDATA["};
        const QString filler(1000, u'x');
        // The 1 added per line is the line feed that joins it to the held text. The loop ends once
        // the length exceeds the bound, so the last filler is exactly the line that crosses it.
        for (qsizetype length = lines.first().size(); length <= LogParser::maxEventLength; length += 1 + filler.size())
            lines.append(filler);
        lines.append("after");

        const QStringList outputs = feed(parser, lines);
        // Two lines give output: the last filler, which releases everything held as plain text,
        // and "after", which shows that the parser has left the event.
        QCOMPARE(outputs.count(QString()), lines.size() - 2);
        QCOMPARE(outputs.at(lines.size() - 2), "plain:" + lines.mid(0, lines.size() - 1).join('\n'));
        QCOMPARE(outputs.last(), "plain:after");
    }

    // Each item taken from the front of the text must not cost the length of all that follows:
    // the rows with a long tail took seconds when every event copied and decoded the tail.
    void longLinesTakeLinearTime_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<int>("items");
        const QString event = oneLineEvent(R"(logger="a" timestamp="1")");
        // 8 << 20 is 8388608 characters, long enough that copying it for each of 10000 events
        // would dominate the time.
        const QString tail(8 << 20, u'x');
        const auto repeated = [](const QString &part, int times) {
            QString text;
            for (int i = 0; i < times; ++i)
                text += part;
            return text;
        };
        QTest::newRow("a thousand lines of 64K") << QStringList{QString(65536, u'x')} << 1000 << 1000;
        QTest::newRow("events before a long tail")
            << QStringList{repeated(event, 10000) + tail} << 1 << 10001;
        // Each repetition gives two items, the text and the event, so 5000 of them and the tail
        // make 10001.
        QTest::newRow("text and events before a long tail")
            << QStringList{repeated("text" + event, 5000) + tail} << 1 << 10001;
        // The first two lines give nothing. The third closes the held event and adds 10000 more
        // and the tail, which makes 10002. This also covers a long line that arrives while text is
        // being held.
        QTest::newRow("unfinished event, then events and a long tail")
            << QStringList{eventStart, messageLine, eventEnd + repeated(event, 10000) + tail} << 1 << 10002;
    }

    void longLinesTakeLinearTime()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, repeat);
        QFETCH(int, items);
        LogParser parser;
        // The clock starts after the row's strings are built and fetched, so only feeding and
        // parsing are measured.
        const qint64 started = threadCpuMs();
        qsizetype given = 0;
        for (int i = 0; i < repeat; ++i) {
            for (const QString &line : std::as_const(lines)) {
                parser.appendLine(line);
                given += parser.parseAvailable().size();
            }
        }
        const qint64 used = threadCpuMs() - started;
        QCOMPARE(given, items);
        // Nothing is held back once the text is handed out.
        QVERIFY(!parser.flush());
        // Copying the 8 Mi-character tail once per event is tens of seconds of processor time;
        // linear work is well under one, and a few under sanitizers, however busy the machine is
        // with other programs.
        QVERIFY2(used < 10000, qPrintable(QStringLiteral("%1 ms of processor time").arg(used)));
    }

    // Flushing returns the unfinished event as raw text and empties the parser: a second flush has
    // nothing, and the next line is not joined to the old event.
    void flushHandsOutHeldEvent()
    {
        LogParser parser;
        // The extra parentheses keep the preprocessor from splitting the list at its comma into
        // two macro arguments.
        QCOMPARE(feed(parser, {eventStart, messageLine}), (QStringList{"", ""}));
        const auto text = parser.flush();
        QVERIFY(text);
        QCOMPARE(text->message, eventStart + '\n' + messageLine);
        QVERIFY(!parser.flush());
        QCOMPARE(feed(parser, {"plain"}), QStringList{"plain:plain"});
    }

    void guessesLevel_data()
    {
        // Levels travel as plain ints, which Qt Test can store and print without further
        // registration. The column previous is the level of the line before.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("level");
        const int unknown = MessageLevel::Unknown;
        QTest::newRow("game layout") << "[12:00:01] [Render thread/INFO]: hi" << unknown << int(MessageLevel::Info);
        QTest::newRow("game layout warn") << "[12:00:01] [main/WARN]: hi" << unknown << int(MessageLevel::Warning);
        // Once a line has the game's layout, the name in its header decides. LOUD is no known
        // level, and the later [SEVERE] is not used instead, though the same marker gives an error
        // in the row "severe".
        QTest::newRow("game layout unknown name") << "[12:00:01] [main/LOUD]: [SEVERE]" << unknown << unknown;
        QTest::newRow("info marker") << "2024 [FINE] x" << unknown << int(MessageLevel::Info);
        QTest::newRow("severe") << "x [SEVERE] y" << unknown << int(MessageLevel::Error);
        QTest::newRow("stderr marker") << "[STDERR] y" << unknown << int(MessageLevel::Error);
        QTest::newRow("warning") << "x [WARNING] y" << unknown << int(MessageLevel::Warning);
        QTest::newRow("debug") << "x [DEBUG] y" << unknown << int(MessageLevel::Debug);
        // A level marker outranks an exception name: the same text without [INFO] is an error in
        // the next row.
        QTest::newRow("info before exception") << "[INFO] java.io.IOException: gone" << unknown
                                               << int(MessageLevel::Info);
        QTest::newRow("exception") << "java.io.IOException: gone" << unknown << int(MessageLevel::Error);
        QTest::newRow("throwable") << "a Throwable: b" << unknown << int(MessageLevel::Error);
        QTest::newRow("caused by") << "Caused by: x" << unknown << int(MessageLevel::Error);
        QTest::newRow("exception in thread") << "Exception in thread \"main\"" << unknown << int(MessageLevel::Error);
        QTest::newRow("overwriting") << "overwriting existing entry" << unknown << int(MessageLevel::Fatal);
        // Indented lines are expected to take the level of the line before, which keeps a stack
        // trace at the level of its error. The last two rows start at the margin and do not
        // inherit it.
        QTest::newRow("stack frame after error") << "\tat a.b(C.java:1)" << int(MessageLevel::Error)
                                                 << int(MessageLevel::Error);
        QTest::newRow("indented after info") << "  more" << int(MessageLevel::Info) << int(MessageLevel::Info);
        // Neither "[info]" nor "caused by" matches in lower case, so this line ends up unknown
        // even after an error.
        QTest::newRow("markers are case-sensitive") << "[info] caused by: x" << int(MessageLevel::Error) << unknown;
        QTest::newRow("nothing tells") << "hello" << int(MessageLevel::Error) << unknown;
    }

    void guessesLevel()
    {
        QFETCH(QString, line);
        QFETCH(int, previous);
        QFETCH(int, level);
        QCOMPARE(int(LogParser::guessLevel(line, MessageLevel(MessageLevel::Value(previous)))), level);
    }
};

// Provides a main function with a core application only, so the test needs no display. The moc
// output is included after it because the Q_OBJECT class is defined in a source file, not a
// header.
QTEST_GUILESS_MAIN(LogParserTest)
#include "LogParserTest.moc"
