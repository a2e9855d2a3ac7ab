/*
 * Sends real Qt messages through LogHandler and checks what arrives at three outputs: the log
 * file, the standard-error stream and the LogModel. init() opens the outputs, a test then calls
 * install() with the format it wants, and cleanup() detaches the handler before anything is
 * closed. Text is read back from disk while the streams are still open, so the tests depend on the
 * handler flushing what it writes. Model rows are awaited through the event loop, because they can
 * arrive later than the text.
 */
#include "app/logging/LogHandler.h"
#include "core/logs/LogModel.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QMessageLogger>
#include <QFile>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMessageLogContext>
#include <QRegularExpression>

#include <cstdio>
#include <memory>

namespace {

const QLoggingCategory &testCategory()
{
    static const QLoggingCategory category("test.category");
    return category;
}

// Debug builds give our own messages their function and line; release builds do not.
#ifdef QT_MESSAGELOGCONTEXT
const QString locationPattern = QStringLiteral(" \\(.+:\\d+\\)");
// With a message context, the colour reset comes before the location, which then starts with its
// own dim code (2) and an opening parenthesis.
const QByteArray terminalMessageEnd = "hello \x1b[0m\x1b[2m(";
#else
// Empty, so the %1 slot in the file pattern vanishes and the line must end right after the
// message.
const QString locationPattern;
const QByteArray terminalMessageEnd = "hello\x1b[0m\n";
#endif

QStringList modelLines(const LogModel &model)
{
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row)
        lines.append(model.index(row).data().toString());
    return lines;
}

} // namespace

// Each test gets a log file, a standard-error stand-in and a model, and installs the handler on
// them; cleanup gives Qt's output back.
class LogHandlerTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
        m_file = std::make_unique<QFile>(m_dir->filePath("launcher.log"));
        QVERIFY(m_file->open(QIODevice::WriteOnly | QIODevice::Text));
        m_errors = std::fopen(QFile::encodeName(errorsPath()).constData(), "w");
        QVERIFY(m_errors);
        // Made on the test's thread, so that thread must run an event loop before queued lines can
        // be inserted.
        m_model = std::make_unique<LogModel>();
    }

    void cleanup()
    {
        // Must come first: the handler was given plain pointers to the file, the stream and the
        // model, and a message logged after they are gone would use dead objects. The folder goes
        // last, since QTemporaryDir deletes its contents when destroyed.
        LogHandler::remove();
        std::fclose(m_errors);
        m_model.reset();
        m_file.reset();
        m_dir.reset();
    }

    void formats_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::newRow("terminal") << true;
        QTest::newRow("no terminal") << false;
    }

    void formats()
    {
        QFETCH(bool, terminal);
        install(terminal);
        qCWarning(testCategory) << "hello";

        const QByteArray fileText = TestFiles::read(m_file->fileName());
        // Without the multiline option the anchors span the whole file, so a second message would
        // fail the match. Where no location is added, "  0.123 Warning: [test.category] hello"
        // fits.
        const QRegularExpression fileLine(
            QStringLiteral("^ *\\d+\\.\\d{3} Warning: \\[test\\.category\\] hello%1\n$").arg(locationPattern));
        QVERIFY2(fileLine.match(QString::fromUtf8(fileText)).hasMatch(), fileText.constData());

        const QByteArray errorText = TestFiles::read(errorsPath());
        if (!terminal) {
            // Compares every byte, so even the time in front must be the same in both outputs.
            QCOMPARE(errorText, fileText);
            return;
        }
        // Code 1 is bold and 33 yellow; 22 ends the bold but keeps the colour, which lasts until
        // the reset 0 after the message.
        QVERIFY2(errorText.contains("\x1b[1m\x1b[33mW:\x1b[22m \x1b[1m[test.category]\x1b[22m " + terminalMessageEnd),
                 errorText.constData());
        QVERIFY(!errorText.contains("Warning:"));
    }

    // Qt's own messages, and every message of a release build, carry no function and line.
    void unknownLocationIsLeftOut_data() { formats_data(); }

    void unknownLocationIsLeftOut()
    {
        QFETCH(bool, terminal);
        install(terminal);
        QMessageLogger(nullptr, 0, nullptr, "test.category").warning("unplaced");
        qCWarning(testCategory) << "placed";

        const QString fileText = QString::fromUtf8(TestFiles::read(m_file->fileName()));
        const QString errorText = QString::fromUtf8(TestFiles::read(errorsPath()));
        QVERIFY2(fileText.contains("[test.category] unplaced\n"), qPrintable(fileText));
        QVERIFY2(!fileText.contains("(unknown") && !errorText.contains("(unknown"), qPrintable(fileText + errorText));
        QVERIFY2(errorText.contains(terminal ? "unplaced\x1b[0m\n" : "unplaced\n"), qPrintable(errorText));
        // The next message with a location has it again.
        QVERIFY2(QRegularExpression(" placed" + locationPattern + "\n").match(fileText).hasMatch(), qPrintable(fileText));
    }

    void levelsFollowTheMessageType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("level");
        QTest::newRow("debug") << int(QtDebugMsg) << int(MessageLevel::Debug);
        QTest::newRow("info") << int(QtInfoMsg) << int(MessageLevel::Info);
        QTest::newRow("warning") << int(QtWarningMsg) << int(MessageLevel::Warning);
        QTest::newRow("critical") << int(QtCriticalMsg) << int(MessageLevel::Error);
        QTest::newRow("fatal") << int(QtFatalMsg) << int(MessageLevel::Fatal);
        // 7 lies outside the QtMsgType values, so this row covers the fallback for a type Qt does
        // not define.
        QTest::newRow("unknown") << 7 << int(MessageLevel::Unknown);
    }

    void levelsFollowTheMessageType()
    {
        QFETCH(int, type);
        QFETCH(int, level);
        QCOMPARE(int(LogHandler::levelOf(QtMsgType(type))), level);
        // Qt aborts the process once a fatal message has been handled, so that row stops at the
        // mapping; the undefined type is not sent either.
        if (type == QtFatalMsg || type == 7)
            return;

        install(false);
        qt_message_output(QtMsgType(type), QMessageLogContext(), QStringLiteral("line"));
        QTRY_COMPARE(m_model->rowCount(), 1);
        QCOMPARE(m_model->index(0).data(LogModel::LevelRole).toInt(), level);
    }

    void workerLinesReachTheModelOnItsThread()
    {
        install(false);
        QList<QThread *> insertingThreads;
        connect(m_model.get(), &LogModel::rowsInserted, m_model.get(),
                [&insertingThreads] { insertingThreads.append(QThread::currentThread()); });

        std::unique_ptr<QThread> worker(QThread::create([] {
            for (int n = 0; n < 3; ++n)
                qInfo("worker %d", n);
        }));
        worker->start();
        // wait() blocks this thread without running its event loop. Lines queued for the model
        // therefore stay pending, which makes the zero row count below certain instead of a race.
        QVERIFY(worker->wait(5000));
        // The file has the lines at once; the model only when its own thread takes them.
        QCOMPARE(TestFiles::read(m_file->fileName()).count('\n'), 3);
        QCOMPARE(m_model->rowCount(), 0);

        QTRY_COMPARE(m_model->rowCount(), 3);
        // Three entries mean that each line came with its own rowsInserted signal, not in one
        // batch.
        QCOMPARE(insertingThreads, QList<QThread *>(3, QThread::currentThread()));
        QVERIFY(modelLines(*m_model).at(2).contains("worker 2"));
    }

    void linesAfterTheFileClosesSkipIt()
    {
        install(false);
        qInfo("before");
        LogHandler::closeFile();
        // The handler closes the caller's QFile itself; the test still owns the object.
        QVERIFY(!m_file->isOpen());
        qInfo("after");

        const QByteArray fileText = TestFiles::read(m_file->fileName());
        QVERIFY(fileText.contains("before"));
        QVERIFY(!fileText.contains("after"));
        QVERIFY(TestFiles::read(errorsPath()).contains("after"));
        QTRY_COMPARE(m_model->rowCount(), 2);
    }

private:
    QString errorsPath() const { return m_dir->filePath("stderr.txt"); }

    void install(bool terminal)
    {
        // Ownership stays with the fixture. The terminal flag is passed in, so both formats can be
        // tested wherever the tests run.
        LogHandler::install({m_file.get(), m_model.get(), terminal, m_errors});
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<LogModel> m_model;
    FILE *m_errors = nullptr;
};

QTEST_GUILESS_MAIN(LogHandlerTest)
#include "LogHandlerTest.moc"
