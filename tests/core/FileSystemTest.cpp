/*
 * Exercises the file helpers in FS and the temporary-name bookkeeping of TSaveFile against real
 * files, each test in its own temporary folder. Results come back as Expected values that are
 * tested for success first and then read for content or error text. Two helpers set up what the
 * disk alone cannot: a file size limit that makes a write fail partway, and a minimal set of
 * application services carrying the registry of save paths.
 */
#include "core/AppServices.h"
#include "core/FileSystem.h"
#include "core/SavePathRegistry.h"
#include "core/TSaveFile.h"
#include "tests/common/TestFiles.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Supplies just the registry that save files report to. The other services are null, so code run
// under it must not need them.
class RegistryOnlyServices : public AppServices {
public:
    SettingsObject *globalSettings() override { return nullptr; }
    QNetworkAccessManager *network() override { return nullptr; }
    HttpMetaCache *metacache() override { return nullptr; }
    SavePathRegistry &savePaths() override { return registry; }
    SavePathRegistry registry;
};

// Lowers the largest file this process may write, so a write fails halfway like on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write call return an error that the code under test can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Starts from the old values so that the hard limit stays as it was. Only the soft limit
        // is lowered, which an unprivileged process may raise again in the destructor.
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old {};
};

} // namespace

class FileSystemTest : public QObject {
    Q_OBJECT

private slots:
    void writeBytesCreatesTheFolderChain()
    {
        // None of a, b and c exists beforehand, so the write succeeds only if it makes the whole
        // chain.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a/b/c/file.json"));
        const auto written = FS::writeBytes(path, "{}");
        QVERIFY2(written, qPrintable(written.error()));
        QCOMPARE(TestFiles::read(path), QByteArray("{}"));
    }

    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QVERIFY(TestFiles::write(path, "old content"));
        // Declared outside the block so that the result outlives the limit.
        Expected<void> written;
        {
            // The limit covers this one write: 64 KiB against 1024 bytes fails after the file has
            // been started. It is lifted before the checks, so that the test's own output is not
            // limited.
            FileSizeLimit limit(1024);
            written = FS::writeBytes(path, QByteArray(64 * 1024, 'x'));
        }
        QVERIFY(!written);
        QVERIFY2(written.error().contains(path), qPrintable(written.error()));
        QCOMPARE(TestFiles::read(path), QByteArray("old content"));
        // A temporary file left beside the target after the failure would show up as a second
        // entry.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.json")});
    }

    void readBytesReportsTheFile()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("missing"));
        const auto result = FS::readBytes(missing);
        QVERIFY(!result);
        // Only the start is compared, since the reason after it comes from the system.
        QVERIFY(result.error().startsWith(QStringLiteral("Unable to open ") + missing + QStringLiteral(" for reading: ")));

        const QString empty = dir.filePath(QStringLiteral("empty"));
        QVERIFY(TestFiles::write(empty, {}));
        // An empty file is a successful read of zero bytes, which the result must keep apart from
        // a failure.
        const auto emptyRead = FS::readBytes(empty);
        QVERIFY2(emptyRead, qPrintable(emptyRead.error()));
        QVERIFY(emptyRead->isEmpty());
    }

    void joinPaths_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("joined");
        QTest::newRow("empty first") << "" << "b" << "b";
        QTest::newRow("empty second") << "a" << "" << "a";
        // Joined this is a/./x/../y; the dot goes, and x cancels against the dot-dot, leaving a/y.
        QTest::newRow("dot and dot-dot resolved") << "a/./x" << "../y" << "a/y";
        QTest::newRow("plain") << "/data" << "instances" << "/data/instances";
    }

    void joinPaths()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QTEST(FS::joinPaths(first, second), "joined");
    }

    void confinedPath_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("placed"); // empty: refused
        QTest::newRow("plain file") << "mods/a.jar" << "/base/mods/a.jar";
        // Backslashes count as separators on this platform too, otherwise the parent parts in the
        // Windows-style row below would pass as one odd file name.
        QTest::newRow("backslashes separate") << "mods\\a.jar" << "/base/mods/a.jar";
        QTest::newRow("dot parts dropped") << "./mods/./a.jar" << "/base/mods/a.jar";
        // A colon is refused only where it could mark a drive: "c:x" has it right after a single
        // leading letter, "config/a:b.txt" does not.
        QTest::newRow("colon inside a name") << "config/a:b.txt" << "/base/config/a:b.txt";
        QTest::newRow("parent part") << "../escape" << "";
        // One level down and two up ends at /escape, outside /base, although the path starts
        // harmlessly.
        QTest::newRow("parent part inside") << "mods/../../escape" << "";
        QTest::newRow("windows parent part") << "mods\\..\\..\\escape" << "";
        QTest::newRow("absolute") << "/etc/passwd" << "";
        QTest::newRow("absolute backslash") << "\\Windows\\x" << "";
        QTest::newRow("drive letter") << "C:/Windows" << "";
        QTest::newRow("drive relative") << "c:x" << "";
        QTest::newRow("empty") << "" << "";
        // With the dot parts dropped nothing is left, and the result would be the base folder
        // itself.
        QTest::newRow("only dots and slashes") << "./." << "";
        // QString carries the NUL along, but a C path call stops at it and would reach "a" instead
        // of the full name.
        QTest::newRow("nul character") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") << "";
    }

    void confinedPath()
    {
        QFETCH(QString, relative);
        QFETCH(QString, placed);
        const auto result = FS::confinedPath(QStringLiteral("/base"), relative);
        // An empty expectation stands for a refusal, so success and a filled column must go
        // together before the value is read.
        QCOMPARE(result.has_value(), !placed.isEmpty());
        if (result)
            QCOMPARE(*result, placed);
        else
            QVERIFY(!result.error().isEmpty());
    }

    void removePathRemovesALinkNotItsTarget()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target"));
        // Writing the file also creates target as a folder, so the link made next points to a
        // folder with content to lose.
        QVERIFY(TestFiles::write(target + QStringLiteral("/keep.txt"), "keep"));
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(target, link));
        QVERIFY(FS::removePath(link));
        // isSymLink() looks at the entry itself, so even a link left dangling would be noticed.
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(TestFiles::read(target + QStringLiteral("/keep.txt")), QByteArray("keep"));

        // A link inside a removed folder goes with the folder; its target stays.
        const QString folder = dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(target, folder + QStringLiteral("/inner")));
        QVERIFY(FS::removePath(folder));
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(TestFiles::read(target + QStringLiteral("/keep.txt")), QByteArray("keep"));
    }

    void removePathOfMissingPathSucceeds()
    {
        QTemporaryDir dir;
        // Removing what is already gone counts as success, so callers need not check for existence
        // first.
        QVERIFY(FS::removePath(dir.filePath(QStringLiteral("nothing"))));
    }

    void saveFilesHoldTheirPrefixUntilTheLastGoes()
    {
        RegistryOnlyServices services;
        // Must be in place before the first TSaveFile, which registers its prefix with the
        // installed services.
        AppServices::install(&services);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("instance.cfg"));
        // Shaped like a temporary name, the target plus a dot and six characters. The file is
        // never created: the registry judges by prefix alone.
        const QString temporary = target + QStringLiteral(".ab12Cd");
        {
            TSaveFile first(target);
            QCOMPARE(first.savePathPrefix(), QFileInfo(target).absoluteFilePath() + QLatin1Char('.'));
            {
                TSaveFile second(target);
                QVERIFY(services.registry.isSavePathBusy(temporary));
            }
            // The second save file is gone but the first still holds the same prefix.
            // Registrations therefore have to be counted; a plain set would already have released
            // it here.
            QVERIFY(services.registry.isSavePathBusy(temporary));
        }
        QVERIFY(!services.registry.isSavePathBusy(temporary));
        // The services live on this stack frame, so the global pointer is cleared before they go.
        AppServices::install(nullptr);
    }
};

QTEST_GUILESS_MAIN(FileSystemTest)
#include "FileSystemTest.moc"
