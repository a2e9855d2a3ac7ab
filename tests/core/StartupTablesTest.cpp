/*
 * Checks the text and flag tables behind log censoring, log line patterns and mod loader sets
 * against fixed expectations. The tests are data-driven: QtTest first calls the slot ending in
 * _data to fill a table, then runs the slot of the same name once for each row. The two pattern
 * tests go through format(), which changes Qt's process-wide message pattern, and cleanup()
 * replaces that pattern after each row so that it cannot reach a later one.
 */
#include "core/LogCensor.h"
#include "core/LogFormat.h"
#include "core/ModLoaderType.h"

#include <QtTest>

using ModPlatform::ModLoaderType;
using ModPlatform::ModLoaderTypes;
using LoaderList = QList<ModLoaderType>;

class StartupTablesTest : public QObject {
    Q_OBJECT

private:
    // Formats "hello" as if it were logged from a fixed place, so the expected text can name
    // Worker::run and 42. The context keeps only the pointers it is given, so category must stay
    // alive until the call returns.
    static QString format(const QString &pattern, QtMsgType type, const char *category)
    {
        qSetMessagePattern(pattern);
        const QMessageLogContext context("Source.cpp", 42, "void Worker::run()", category);
        return qFormatLogMessage(type, context, QStringLiteral("hello"));
    }

private slots:
    void cleanup() { qSetMessagePattern(QString()); }

    void censorsUserNamesAndSecrets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("censored");
        QTest::newRow("windows profile")
            << R"(C:\Users\someone\AppData\x.jar)" << R"(C:\Users\********\AppData\x.jar)";
        // The rule ignores case, and what it puts in has its own spelling: c:\USERS comes out as
        // C:\Users.
        QTest::newRow("windows profile in other case")
            << R"(c:\USERS\Someone\AppData)" << R"(C:\Users\********\AppData)";
        QTest::newRow("windows profile with slashes")
            << "C:/Users/someone/.minecraft" << "C:/Users/********/.minecraft";
        QTest::newRow("windows profile on another drive is kept")
            << R"(D:\Users\someone\x)" << R"(D:\Users\someone\x)";
        QTest::newRow("home folder") << "at /home/alice/.local/x" << "at /home/********/.local/x";
        QTest::newRow("home folder after letters") << "file:abc/home/alice/x" << "file:abc/home/********/x";
        // Between the two slashes there is no name to hide, so the text must come back unchanged.
        QTest::newRow("home folder without a name is kept") << "/home//x" << "/home//x";
        QTest::newRow("home folder after backslash w is kept") << R"(\w/home/alice/x)" << R"(\w/home/alice/x)";
        QTest::newRow("mac home folder") << "/Users/bob/Library/x" << "/Users/********/Library/x";
        QTest::newRow("session id")
            << "Setting user: Steve (Session ID is token:abc.def:0123)"
            << "Setting user: Steve (Session ID is <SESSION_TOKEN>)";
        QTest::newRow("refresh token")
            << R"(Got new refresh token: "M.C5_BAY.-CRx")" << R"(Got new refresh token: "<TOKEN>")";
        QTest::newRow("device code")
            << R"({"device_code" :  "GAQABAAEAAAA"})" << R"({"device_code" :  "<DEVICE_CODE>"})";
        QTest::newRow("device code with one blank is kept")
            << R"("device_code" : "GAQABAAEAAAA")" << R"("device_code" : "GAQABAAEAAAA")";
        // Two home folders and a session id in one text: a rule must not stop at its first match,
        // nor keep the next rule from running.
        QTest::newRow("every match of several rules")
            << "/home/a/x\n/home/b/y (Session ID is s)\n"
            << "/home/********/x\n/home/********/y (Session ID is <SESSION_TOKEN>)\n";
        QTest::newRow("plain text") << "nothing to hide" << "nothing to hide";
    }

    void censorsUserNamesAndSecrets()
    {
        QFETCH(QString, text);
        // The text is censored in place, so the fetched copy is both input and result.
        LogCensor::censorLogText(text);
        QTEST(text, "censored");
    }

    void filePatternFormatsOneLine_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<QString>("ending");
        QTest::newRow("warning with category")
            << int(QtWarningMsg) << QByteArray("launcher.task") << " Warning: [launcher.task] hello (Worker::run:42)";
        // "default" is the category Qt gives to messages logged without one; the pattern must then
        // leave out the bracketed part.
        QTest::newRow("info without category")
            << int(QtInfoMsg) << QByteArray("default") << " Info: hello (Worker::run:42)";
    }

    void filePatternFormatsOneLine()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, category);
        QFETCH(QString, ending);
        const QString line = format(LogFormat::filePattern, QtMsgType(type), category.constData());
        // The line starts with a time that differs from run to run, so the fixed ending is
        // compared exactly and the start only by its shape.
        QVERIFY2(line.endsWith(ending), qPrintable(line));
        QVERIFY2(QRegularExpression(QStringLiteral("^ *\\d+\\.\\d+ ")).match(line).hasMatch(), qPrintable(line));
    }

    void terminalPatternColoursByLevel_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("levelPart");
        // The code after the marker makes the difference between the levels: [0m resets
        // everything, so the message is in the plain colour, while [22m ends only the bold and
        // lets the level's colour run on through the message.
        QTest::newRow("debug resets after its marker") << int(QtDebugMsg) << "\x1b[1m\x1b[32mD:\x1b[0m ";
        QTest::newRow("info resets after its marker") << int(QtInfoMsg) << "\x1b[1m\x1b[34mI:\x1b[0m ";
        QTest::newRow("warning keeps its colour") << int(QtWarningMsg) << "\x1b[1m\x1b[33mW:\x1b[22m ";
        QTest::newRow("critical keeps its colour") << int(QtCriticalMsg) << "\x1b[1m\x1b[31mC:\x1b[22m ";
    }

    void terminalPatternColoursByLevel()
    {
        QFETCH(int, type);
        QFETCH(QString, levelPart);
        // Pins the length of the pattern, so that an added or lost character fails here even if
        // the formatted line still matches below.
        QCOMPARE(LogFormat::terminalPattern.size(), 295);
        const QString line = format(LogFormat::terminalPattern, QtMsgType(type), "launcher.task");
        QVERIFY2(line.startsWith(QStringLiteral("\x1b[2m")), qPrintable(line));
        // The level marker is followed by the category and then the message, with nothing in
        // between that would change the level's colour.
        const QString rest = levelPart + "\x1b[1m[launcher.task]\x1b[22m hello \x1b[0m\x1b[2m(Worker::run:42)\x1b[0m";
        // On failure the line is shown percent-encoded, since raw escape codes would colour the
        // terminal instead of being readable.
        QVERIFY2(line.endsWith(rest), qPrintable(line.toUtf8().toPercentEncoding()));
    }

    void splitsLoaderSetsInTableOrder_data()
    {
        QTest::addColumn<ModLoaderTypes>("types");
        QTest::addColumn<LoaderList>("loaders");
        QTest::newRow("empty set") << ModLoaderTypes() << LoaderList{};
        // A set that is not empty may still give an empty list, because a data pack is no loader.
        QTest::newRow("data pack only") << ModLoaderTypes(ModPlatform::DataPack) << LoaderList{};
        // The flags are combined with Fabric first, yet Quilt is expected first: the order comes
        // from the table, not from the caller.
        QTest::newRow("quilt before fabric")
            << (ModPlatform::Fabric | ModPlatform::Quilt) << LoaderList{ModPlatform::Quilt, ModPlatform::Fabric};
        QTest::newRow("data pack left out")
            << (ModPlatform::Rift | ModPlatform::DataPack | ModPlatform::NeoForge)
            << LoaderList{ModPlatform::NeoForge, ModPlatform::Rift};
        // 0xffff sets the sixteen lowest bits at once; the result must be just these eleven
        // loaders, in this order.
        QTest::newRow("every flag")
            << ModLoaderTypes(0xffff)
            << LoaderList{ModPlatform::NeoForge, ModPlatform::Forge, ModPlatform::Cauldron, ModPlatform::LiteLoader,
                          ModPlatform::Quilt, ModPlatform::Fabric, ModPlatform::Babric, ModPlatform::BTA,
                          ModPlatform::LegacyFabric, ModPlatform::Ornithe, ModPlatform::Rift};
    }

    void splitsLoaderSetsInTableOrder()
    {
        QFETCH(ModLoaderTypes, types);
        QTEST(ModPlatform::splitModLoaders(types), "loaders");
    }
};

QTEST_GUILESS_MAIN(StartupTablesTest)
#include "StartupTablesTest.moc"
