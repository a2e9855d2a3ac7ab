/*
 * Runs a small scripted child program through LoggedProcess and checks what is reported: the lines
 * of each channel, the closing message, the sequence of states, and what becomes of the child when
 * its owner is destroyed. The tests attach a Recorder before start(), so that no signal is missed,
 * and let the event loop run inside QTRY_VERIFY until isEnded() holds. Where the order of output
 * matters, the child stops at "wait" until the test writes a line feed to it, so one piece is
 * known to have been read before the next is written.
 */
#include "minecraft/launch/LoggedProcess.h"

#include <QFile>
#include <QTest>
#include <QIODevice>
#include <QStringConverter>

#include <memory>

#include <csignal>
#include <sys/types.h>

namespace {

struct Emission {
    QStringList lines;
    MessageLevel level;
};

// Everything a process logs and every state it reports, in order.
class Recorder {
public:
    // Must be built before start() to see the first state. Both connections use m_context as
    // receiver, so they end with the recorder and the captured this is not used afterwards.
    explicit Recorder(LoggedProcess *process)
    {
        QObject::connect(process, &LoggedProcess::log, &m_context,
                         [this](const QStringList &lines, MessageLevel level) { emissions.append({lines, level}); });
        QObject::connect(process, &LoggedProcess::stateChanged, &m_context,
                         [this](LoggedProcess::State state) { states.append(state); });
    }

    // Joins the lines of one level in order of arrival. How they were grouped into emissions is
    // lost, and an emission without lines adds nothing.
    QStringList lines(MessageLevel level) const
    {
        QStringList result;
        for (const Emission &emission : emissions) {
            if (emission.level == level)
                result += emission.lines;
        }
        return result;
    }

    // True also for an emission that carried no lines. joinsChunksIntoLines() needs this to see
    // that bytes were read although no line was complete yet.
    bool hasEmitted(MessageLevel level) const
    {
        return std::any_of(emissions.begin(), emissions.end(),
                           [level](const Emission &emission) { return emission.level == level; });
    }

    QList<Emission> emissions;
    QList<LoggedProcess::State> states;

private:
    // Declared last and so destroyed first: the connections are gone before the lists that the
    // lambdas append to.
    QObject m_context;
};

// Covers all four ways to end, so a wait stops at a wrong ending too, and the comparison after it
// shows which one came.
bool isEnded(LoggedProcess::State state)
{
    return state == LoggedProcess::Finished || state == LoggedProcess::Crashed || state == LoggedProcess::Aborted ||
           state == LoggedProcess::FailedToStart;
}

// True while the process exists and has not ended (a zombie has ended).
bool isAlive(qint64 pid)
{
    // Linux only. If the entry is missing, the process is gone and the answer is false.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = stat.readAll();
    // The text reads "42 (name) S ...". The name may itself contain ")", so the last one is taken,
    // and the state letter stands two places behind it.
    const qsizetype close = content.lastIndexOf(')');
    return close > 0 && content.size() > close + 2 && content.at(close + 2) != 'Z';
}

// Only prepares the process. The caller attaches its Recorder and then calls start().
// OUTPUT_HELPER_PATH has to be a string literal supplied by the build.
std::unique_ptr<LoggedProcess> startHelper(const QStringList &commands,
                                           QStringConverter::Encoding encoding = QStringConverter::Utf8)
{
    auto process = std::make_unique<LoggedProcess>(encoding);
    process->setProgram(QStringLiteral(OUTPUT_HELPER_PATH));
    process->setArguments(commands);
    return process;
}

} // namespace

class LoggedProcessTest : public QObject {
    Q_OBJECT

private slots:
    void joinsChunksIntoLines()
    {
        // A character split between reads and a line split between reads come out whole.
        auto process = startHelper({"out:ab\\xC3", "wait", "out:\\xA9c\\r\\nd\\n"});
        Recorder recorder(process.get());
        process->start();
        // An emission without lines shows that "ab" and the first byte of the split character have
        // been read and held back.
        QTRY_VERIFY(recorder.hasEmitted(MessageLevel::StdOut));
        QCOMPARE(recorder.lines(MessageLevel::StdOut), QStringList{});

        // Ends the helper's "wait". Its second write brings A9, which completes C3 A9 (é), and the
        // carriage return before the line feed is not part of the line.
        process->write("\n");
        QTRY_VERIFY(isEnded(process->state()));
        QCOMPARE(recorder.lines(MessageLevel::StdOut), (QStringList{QStringLiteral("ab\u00e9c"), "d"}));
        QCOMPARE(recorder.lines(MessageLevel::Launcher), QStringList{"Process exited with code 0."});
    }

    void keepsChannelsApart()
    {
        // "alpha " stays unfinished while "beta" arrives on the other channel. A buffer shared by
        // both would mix them. "delta" has no line feed and comes out only when the process ends.
        auto process = startHelper({"out:alpha ", "wait", "err:beta\\n", "wait", "out:gamma\\n", "err:delta"});
        Recorder recorder(process.get());
        process->start();
        QTRY_VERIFY(recorder.hasEmitted(MessageLevel::StdOut));
        process->write("\n");
        QTRY_VERIFY(recorder.lines(MessageLevel::StdErr).contains("beta"));
        process->write("\n");
        QTRY_VERIFY(isEnded(process->state()));

        QCOMPARE(recorder.lines(MessageLevel::StdOut), QStringList{"alpha gamma"});
        QCOMPARE(recorder.lines(MessageLevel::StdErr), (QStringList{"beta", "delta"}));
        // The closing line has to follow the flushed "delta", not overtake it.
        QCOMPARE(recorder.emissions.last().lines, QStringList{"Process exited with code 0."});
    }

    void reportsHowTheChildEnded_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("kill");
        QTest::addColumn<QStringList>("lastLines"); // the output's end, then the closing line
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("state");
        QTest::newRow("exit code") << QStringList{"out:done\\n", "exit:3"} << false
                                   << QStringList{"done", "Process exited with code 3."} << int(MessageLevel::Launcher)
                                   << int(LoggedProcess::Finished);
        QTest::newRow("last line without line feed")
            << QStringList{"out:first\\nlast words"} << false
            << QStringList{"last words", "Process exited with code 0."} << int(MessageLevel::Launcher)
            << int(LoggedProcess::Finished);
        // 11 is the number of SIGSEGV on Linux, the signal the helper raises.
        QTest::newRow("crash on a signal") << QStringList{"err:dying", "crash"} << false
                                           << QStringList{"dying", "Process crashed with exitcode 11."}
                                           << int(MessageLevel::Launcher) << int(LoggedProcess::Crashed);
        QTest::newRow("killed by the user") << QStringList{"out:ready\\n", "sleep"} << true
                                            << QStringList{"ready", "Process was killed by user."}
                                            << int(MessageLevel::Error) << int(LoggedProcess::Aborted);
    }

    void reportsHowTheChildEnded()
    {
        QFETCH(QStringList, commands);
        QFETCH(bool, kill);
        QFETCH(QStringList, lastLines);
        QFETCH(int, level);
        QFETCH(int, state);
        auto process = startHelper(commands);
        Recorder recorder(process.get());
        process->start();
        if (kill) {
            // Killing before "ready" has been read could lose the line that the comparison
            // expects.
            QTRY_VERIFY(recorder.lines(MessageLevel::StdOut).contains("ready"));
            process->kill();
        }
        QTRY_VERIFY(isEnded(process->state()));

        QStringList lines;
        for (const Emission &emission : recorder.emissions)
            lines += emission.lines;
        // Compares the last two lines across all emissions, however they were grouped.
        QCOMPARE(lines.mid(lines.size() - 2), lastLines);
        QCOMPARE(int(recorder.emissions.last().level), level);
        // The whole list is compared, so a state reported twice or an extra one in between fails
        // the test.
        QCOMPARE(recorder.states, (QList<LoggedProcess::State>{LoggedProcess::Starting, LoggedProcess::Running,
                                                                LoggedProcess::State(state)}));
    }

    void reportsStartFailureOnce()
    {
        LoggedProcess process;
        Recorder recorder(&process);
        process.setProgram(QStringLiteral("/nonexistent/veltrane-no-such-program"));
        process.start();
        QTRY_VERIFY(isEnded(process.state()));
        QCOMPARE(process.state(), LoggedProcess::FailedToStart);
        // Exactly one emission: no closing line may follow the failure message.
        QCOMPARE(recorder.emissions.size(), 1);
        QCOMPARE(int(recorder.emissions.first().level), int(MessageLevel::Fatal));
        QVERIFY(recorder.emissions.first().lines.first().startsWith("The process failed to start: "));
    }

    void cutsEndlessLine()
    {
        // Three full pieces leave 1000 characters over, so at least four pieces are needed. The
        // text has no line feed, so only the length limit can split it.
        const int length = 3 * int(LoggedProcess::maxLineLength) + 1000;
        auto process = startHelper({QStringLiteral("fill:%1:x").arg(length)});
        Recorder recorder(process.get());
        process->start();
        QTRY_VERIFY(isEnded(process->state()));

        const QStringList pieces = recorder.lines(MessageLevel::StdOut);
        QVERIFY(pieces.size() >= 4);
        QVERIFY(std::all_of(pieces.begin(), pieces.end(),
                            [](const QString &piece) { return piece.size() <= LoggedProcess::maxLineLength; }));
        // Joined again, the pieces must give the full text: nothing lost or doubled at the cuts.
        QCOMPARE(pieces.join(QString()), QString(length, u'x'));
    }

    void survivesBinaryOutput()
    {
        // The first 256 bytes run through every value from 0 to 255, so many are no valid text in
        // common encodings. Only a normal end and some output are checked, not the decoded text.
        auto process = startHelper({"binary:300000"}, QStringConverter::System);
        Recorder recorder(process.get());
        process->start();
        QTRY_VERIFY(isEnded(process->state()));
        QCOMPARE(process->state(), LoggedProcess::Finished);
        QVERIFY(!recorder.lines(MessageLevel::StdOut).isEmpty());
    }

    void detachableLeavesChildRunning_data()
    {
        QTest::addColumn<bool>("detachable");
        QTest::newRow("detachable") << true;
        QTest::newRow("not detachable") << false;
    }

    void detachableLeavesChildRunning()
    {
        QFETCH(bool, detachable);
        auto process = startHelper({"out:ready\\n", "sleep"});
        Recorder recorder(process.get());
        process->setDetachable(detachable);
        process->start();
        QTRY_VERIFY(recorder.lines(MessageLevel::StdOut).contains("ready"));
        // Has to be read now, as the process object is gone after reset().
        const qint64 pid = process->processId();
        QVERIFY(isAlive(pid));

        process.reset();
        // There is no waiting here: a child that is not detachable must have ended by the time the
        // destructor returns.
        QCOMPARE(isAlive(pid), detachable);
        // The helper sleeps until killed, so a child left running would outlive the test.
        if (detachable)
            ::kill(pid_t(pid), SIGKILL);
    }
};

QTEST_GUILESS_MAIN(LoggedProcessTest)
#include "LoggedProcessTest.moc"
