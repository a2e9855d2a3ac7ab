/*
 * Tests the message patterns for the log file and the terminal by running them through Qt's own
 * formatter and checking the finished line. Each helper installs a pattern and then formats the
 * text hello with a made-up source context. The pattern is one setting for the whole process, so
 * it has to be installed before formatting and reset after each test.
 */
#include "app/logging/LogFormat.h"

#include <QTest>
#include <QMessageLogContext>
#include <QRegularExpression>

class LogFormatTest : public QObject {
    Q_OBJECT

private:
    static QString format(const QString &pattern, QtMsgType type, const char *category)
    {
        qSetMessagePattern(pattern);
        const QMessageLogContext context("Source.cpp", 42, "void Worker::run()", category);
        return qFormatLogMessage(type, context, QStringLiteral("hello"));
    }

    // Unlike format, this lets patternFor choose the pattern from the context, so the same output
    // can give lines with or without a location.
    static QString formatFor(LogFormat::Output output, const QMessageLogContext &context)
    {
        qSetMessagePattern(LogFormat::patternFor(output, context));
        return qFormatLogMessage(QtWarningMsg, context, QStringLiteral("hello"));
    }

private slots:
    // Qt Test calls this slot after each test function and data row. An empty pattern brings back
    // Qt's default, so Qt Test's own output is not left in the tested format.
    void cleanup() { qSetMessagePattern(QString()); }

    void filePatternFormatsOneLine_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<QString>("ending");
        QTest::newRow("warning with category")
            << int(QtWarningMsg) << QByteArray("launcher.task") << " Warning: [launcher.task] hello (Worker::run:42)";
        QTest::newRow("info without category")
            << int(QtInfoMsg) << QByteArray("default") << " Info: hello (Worker::run:42)";
    }

    void filePatternFormatsOneLine()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, category);
        QFETCH(QString, ending);
        const QString line = format(LogFormat::filePattern, QtMsgType(type), category.constData());
        QVERIFY2(line.endsWith(ending), qPrintable(line));
        // The leading number changes from run to run, so only its shape is checked: optional
        // spaces, digits, a point, digits and a space.
        QVERIFY2(QRegularExpression(QStringLiteral("^ *\\d+\\.\\d+ ")).match(line).hasMatch(), qPrintable(line));
    }

    // The sequence ending in 0m resets everything, so debug and info text is uncoloured after the
    // marker. The one ending in 22m ends only bold, so warnings and critical messages keep their
    // colour through the text.
    void terminalPatternColoursByLevel_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("levelPart");
        QTest::newRow("debug resets after its marker") << int(QtDebugMsg) << "\x1b[1m\x1b[32mD:\x1b[0m ";
        QTest::newRow("info resets after its marker") << int(QtInfoMsg) << "\x1b[1m\x1b[34mI:\x1b[0m ";
        QTest::newRow("warning keeps its colour") << int(QtWarningMsg) << "\x1b[1m\x1b[33mW:\x1b[22m ";
        QTest::newRow("critical keeps its colour") << int(QtCriticalMsg) << "\x1b[1m\x1b[31mC:\x1b[22m ";
    }

    void terminalPatternColoursByLevel()
    {
        QFETCH(int, type);
        QFETCH(QString, levelPart);
        const QString line = format(LogFormat::terminalPattern, QtMsgType(type), "launcher.task");
        QVERIFY2(line.startsWith(QStringLiteral("\x1b[2m")), qPrintable(line));
        // The level marker is followed by the category and then the message, with nothing in
        // between that would change the level's colour.
        const QString rest = levelPart + "\x1b[1m[launcher.task]\x1b[22m hello \x1b[0m\x1b[2m(Worker::run:42)\x1b[0m";
        // Percent-encoding makes the escape bytes visible in a failure message, where the terminal
        // would otherwise act on them.
        QVERIFY2(line.endsWith(rest), qPrintable(line.toUtf8().toPercentEncoding()));
    }

    void locationIsShownOnlyWhenKnown_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<bool>("located");
        QTest::addColumn<QString>("ending");
        const int file = int(LogFormat::Output::File);
        const int terminal = int(LogFormat::Output::Terminal);
        QTest::newRow("file, located") << file << true << " Warning: hello (Worker::run:42)";
        QTest::newRow("file, unknown") << file << false << " Warning: hello";
        QTest::newRow("terminal, located") << terminal << true << "hello \x1b[0m\x1b[2m(Worker::run:42)\x1b[0m";
        QTest::newRow("terminal, unknown") << terminal << false << "W:\x1b[22m hello\x1b[0m";
    }

    void locationIsShownOnlyWhenKnown()
    {
        QFETCH(int, output);
        QFETCH(bool, located);
        QFETCH(QString, ending);
        const QMessageLogContext context(located ? "Source.cpp" : nullptr, located ? 42 : 0,
                                         located ? "void Worker::run()" : nullptr, "default");
        const QString line = formatFor(LogFormat::Output(output), context);
        QVERIFY2(line.endsWith(ending), qPrintable(line.toUtf8().toPercentEncoding()));
    }
};

QTEST_GUILESS_MAIN(LogFormatTest)
#include "LogFormatTest.moc"
