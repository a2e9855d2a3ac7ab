/*
 * Checks that LogFolders::remove deletes a regular log file lying directly in one of its folders
 * and refuses everything else the rows set up. Each row names a file and what stands at its path;
 * the test lists the whole temporary folder before and after the call, so a wrong deletion shows
 * even if the returned result looks right. The trash lives inside that temporary folder and is
 * kept out of the listing.
 */
#include "ui/pages/instance/logs/LogFolders.h"

#include "tests/common/TestFiles.h"
#include "tests/common/TrashScope.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// What stands at the path handed to the remover, besides the game's usual files.
enum class Entry { File, Nothing, Folder, NamedPipe, LinkToGameFolder };

} // namespace

// Needed for Entry to travel through addColumn and QFETCH; the macro specialises a Qt template and
// so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Entry)

class LogFoldersTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
        // Deleted files go to a trash inside the test's folder.
        m_trash = std::make_unique<TrashScope>(m_dir->filePath(QStringLiteral("home")), TrashScope::Trash::Present);
    }
    void cleanup()
    {
        // The trash lies inside the temporary folder, so it is taken down before the folder is
        // deleted.
        m_trash.reset();
        m_dir.reset();
    }

    void removesOnlyALogFileOfTheFolders_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<bool>("removed");

        QTest::newRow("log of the logs folder") << "logs/latest.log" << Entry::File << true;
        // A .txt name is accepted here but refused for options.txt below: whether a name counts as
        // a log depends on the folder.
        QTest::newRow("crash report") << "crash-reports/crash.txt" << Entry::File << true;
        QTest::newRow("gzip log named in capitals") << "logs/OLD.LOG.GZ" << Entry::File << true;
        QTest::newRow("log of the game folder") << "hs_err_pid1.log" << Entry::File << true;
        QTest::newRow("no name: the game folder") << "" << Entry::Nothing << false;
        QTest::newRow("the logs folder itself") << "logs" << Entry::Nothing << false;
        QTest::newRow("gone meanwhile") << "logs/gone.log" << Entry::Nothing << false;
        QTest::newRow("text of the game folder") << "options.txt" << Entry::File << false;
        QTest::newRow("no log name") << "logs/telemetry.json" << Entry::File << false;
        QTest::newRow("below a log folder") << "logs/old/latest.log" << Entry::File << false;
        // Cleaned, this path is outside.log beside the game folder, still within the temporary
        // folder, so the listing would show its loss.
        QTest::newRow("outside the game folder") << "logs/../../outside.log" << Entry::File << false;
        QTest::newRow("folder named as a log") << "logs/folder.log" << Entry::Folder << false;
        QTest::newRow("named pipe") << "logs/pipe.log" << Entry::NamedPipe << false;
        QTest::newRow("link to the game folder") << "logs/game.log" << Entry::LinkToGameFolder << false;
    }
    void removesOnlyALogFileOfTheFolders()
    {
        QFETCH(QString, file);
        QFETCH(Entry, entry);
        QFETCH(bool, removed);
        const QString game = m_dir->filePath(QStringLiteral("game"));
        QVERIFY(TestFiles::write(game + QStringLiteral("/options.txt"), "settings\n"));
        QVERIFY(TestFiles::write(game + QStringLiteral("/logs/kept.log"), "kept\n"));
        const QString path = QDir::cleanPath(game + QLatin1Char('/') + file);
        switch (entry) {
        case Entry::File:
            QVERIFY(TestFiles::write(path, "line\n"));
            break;
        // For the empty name and for logs the path is a folder that the two writes above have
        // already created; for gone.log nothing is there.
        case Entry::Nothing:
            break;
        case Entry::Folder:
            // The child folder makes a recursive deletion visible in the listing.
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
            break;
        case Entry::NamedPipe:
            QVERIFY(TestFiles::makeNamedPipe(path));
            break;
        case Entry::LinkToGameFolder:
            // The link stands at the log's path and points to the game folder, so following it
            // would strike the game's own files.
            QVERIFY(QFile::link(game, path));
            break;
        }
        // Taken after the setup, so that any later difference comes from remove alone.
        const QStringList before = everything();

        const LogFolders folders(game, {game + QStringLiteral("/crash-reports"), game + QStringLiteral("/logs"), game});
        const auto result = folders.remove(file);

        QCOMPARE(result.has_value(), removed);
        QStringList expected = before;
        if (removed) {
            // The listing holds paths relative to the temporary folder, such as
            // game/logs/latest.log, so the path is converted before it is taken out.
            expected.removeAll(QDir(m_dir->path()).relativeFilePath(path));
        } else {
            // The message repeats the name as it was passed in, not the cleaned path.
            QVERIFY2(result.error().startsWith(QStringLiteral("Unable to delete %1: ").arg(file)),
                     qPrintable(result.error()));
        }
        QCOMPARE(everything(), expected);
    }

private:
    // What the test's folder holds, the trash left out.
    QStringList everything() const
    {
        QStringList entries = TestFiles::filesBelow(m_dir->path(), TestFiles::Folders::Listed);
        // A deleted file moves to the trash below home; leaving that in would add entries to the
        // second listing.
        entries.removeIf([](const QString &entry) { return entry.startsWith(QLatin1String("home")); });
        return entries;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TrashScope> m_trash;
};

QTEST_GUILESS_MAIN(LogFoldersTest)
#include "LogFoldersTest.moc"
