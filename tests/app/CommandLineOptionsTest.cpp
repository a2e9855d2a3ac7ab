/*
 * Feeds argument lists to CommandLineOptions::parse and checks the options or the error text that
 * come back. Each list starts with the program name, which must not show up as an import. A result
 * is tested for success before its fields are read through the arrow, and for failure before its
 * error text is compared. Where a slot has a partner ending in _data, Qt Test runs it once for
 * each row of that table.
 */
#include "app/startup/CommandLineOptions.h"
#include "tests/common/TestFiles.h"
#include "tests/common/WorkingFolderScope.h"

#include <QTest>
#include <QFileInfo>

class CommandLineOptionsTest : public QObject {
    Q_OBJECT

private slots:
    // Values are streamed into a row by position, so each row must supply all eight in the order
    // and type of the columns. A new column means extending every row and adding a QTEST line in
    // parse().
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("dataDir");
        QTest::addColumn<QString>("launch");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("world");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("offlineName");

        // Options that are not given come back as empty strings and false. QString compares null
        // and empty as equal, so this row does not tell the two apart.
        QTest::newRow("nothing") << QStringList{} << "" << "" << "" << "" << "" << false << "";
        QTest::newRow("short dir dot") << QStringList{"-d", "."} << "." << "" << "" << "" << "" << false << "";
        QTest::newRow("long dir") << QStringList{"--dir", "some/where"} << "some/where" << "" << "" << "" << ""
                                  << false << "";
        QTest::newRow("launch server world") << QStringList{"-l", "inst", "-s", "mc.example.org:25566", "-w", "Home"}
                                             << "" << "inst" << "mc.example.org:25566" << "Home" << "" << false << "";
        QTest::newRow("launch with profile") << QStringList{"--launch", "inst", "--profile", "Steve"} << "" << "inst"
                                             << "" << "" << "Steve" << false << "";
        // One option sets two results: the flag that offline play was asked for and the name
        // "Alex".
        QTest::newRow("launch offline") << QStringList{"-l", "inst", "-o", "Alex"} << "" << "inst" << "" << ""
                                        << "" << true << "Alex";
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        const auto options = CommandLineOptions::parse(QStringList{"VeltraneClient"} + arguments);
        // A failed check returns from the slot at once, so the lines below never dereference a
        // failed result.
        QVERIFY2(options, qPrintable(options.error()));
        QTEST(options->dataDir, "dataDir");
        QTEST(options->launchInstanceId, "launch");
        QTEST(options->joinServer, "server");
        QTEST(options->joinWorld, "world");
        QTEST(options->launchProfileName, "profile");
        QTEST(options->offlineRequested, "offline");
        QTEST(options->offlinePlayerName, "offlineName");
    }

    void flagsAndShow()
    {
        const auto options =
            CommandLineOptions::parse({"VeltraneClient", "--alive", "--show-window", "--show", "inst-2"});
        QVERIFY2(options, qPrintable(options.error()));
        QVERIFY(options->writeLiveCheckFile);
        QVERIFY(options->alsoShowWindow);
        QCOMPARE(options->showInstanceId, QStringLiteral("inst-2"));

        // Control run without the flags: both must be off unless asked for.
        const auto plain = CommandLineOptions::parse({"VeltraneClient"});
        QVERIFY2(plain, qPrintable(plain.error()));
        QVERIFY(!plain->writeLiveCheckFile);
        QVERIFY(!plain->alsoShowWindow);
    }

    void launchOnlyOptionsNeedLaunch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("server") << QStringList{"-s", "mc.example.org"};
        QTest::newRow("world") << QStringList{"--world", "Home"};
        QTest::newRow("profile") << QStringList{"-a", "Steve"};
        QTest::newRow("offline") << QStringList{"--offline", "Alex"};
        // The option counts as given even when its value is empty, so a check on the name alone
        // would wrongly let this row pass.
        QTest::newRow("offline with empty name") << QStringList{"--offline", ""};
    }

    void launchOnlyOptionsNeedLaunch()
    {
        QFETCH(QStringList, arguments);
        const auto options = CommandLineOptions::parse(QStringList{"VeltraneClient"} + arguments);
        QVERIFY(!options);
        // The same text is expected for all five rows, the --world one included.
        QCOMPARE(options.error(),
                 QStringLiteral("--server, --profile and --offline can only be used in combination with --launch!"));
    }

    void importUrlsKeepOrderAndResolveFiles()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(dir.filePath("pack.zip"), "zip"));
        // A relative import path is resolved against the working folder of the start.
        const auto options = [&dir] {
            // The scope object lives until the lambda returns, so the arguments are parsed while
            // it is in force and the checks below run after it has gone.
            const WorkingFolderScope current(dir.path());
            return CommandLineOptions::parse({"VeltraneClient", "positional.example.org/a.zip", "-I", "pack.zip",
                                              "--import", "https://example.org/b"});
        }();
        QVERIFY2(options, qPrintable(options.error()));

        // Every import value first, then the positional arguments.
        const QList<QUrl> expected{QUrl::fromLocalFile(QFileInfo(dir.filePath("pack.zip")).absoluteFilePath()),
                                   QUrl(QStringLiteral("https://example.org/b")),
                                   QUrl(QStringLiteral("http://positional.example.org/a.zip"))};
        QCOMPARE(options->importUrls, expected);
    }
};

QTEST_GUILESS_MAIN(CommandLineOptionsTest)
#include "CommandLineOptionsTest.moc"
