/*
 * Checks which kinds of path can be opened as regular files. Each row names an entry that the test
 * builds in a fresh folder, then passes its path to both checkRegularFile and readRegularFile,
 * whose verdicts may differ.
 */
#include "core/files/RegularFile.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QDir>
#include <QFile>

class RegularFileTest : public QObject {
    Q_OBJECT

private slots:
    // Only a regular file is opened, also through a link: a named pipe is not waited on (the
    // test would hang), and a device is no file the program keeps.
    void opensOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("regular"); // read succeeds
        QTest::addColumn<bool>("passes");  // check passes
        QTest::newRow("regular file") << "file" << true << true;
        QTest::newRow("link to a regular file") << "link to file" << true << true;
        QTest::newRow("named pipe") << "pipe" << false << false;
        QTest::newRow("link to a named pipe") << "link to pipe" << false << false;
        QTest::newRow("device") << "device" << false << false;
        QTest::newRow("folder") << "folder" << false << false;
        // The only row where the two differ: a missing path is no wrong kind of file, so the check
        // passes, but there is nothing to read.
        QTest::newRow("nothing") << "missing" << false << true;
    }

    void opensOnlyRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, regular);
        QFETCH(bool, passes);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(dir.filePath("file"), "content"));
        QVERIFY(TestFiles::makeNamedPipe(dir.filePath("pipe")));
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QVERIFY(QFile::link(dir.filePath("file"), dir.filePath("link to file")));
        QVERIFY(QFile::link(dir.filePath("pipe"), dir.filePath("link to pipe")));
        // The kind doubles as the file name in the folder, so row texts and created names must
        // match. Only the device lies outside it.
        const QString path = kind == "device" ? QStringLiteral("/dev/null") : dir.filePath(kind);

        const auto checked = FS::checkRegularFile(path);
        QCOMPARE(bool(checked), passes);
        const auto read = FS::readRegularFile(path);
        QCOMPARE(bool(read), regular);
        // The content may be taken only after success; a failure must name the path that was asked
        // for, not a link's target.
        if (regular)
            QCOMPARE(*read, QByteArray("content"));
        else
            QVERIFY2(read.error().contains(path), qPrintable(read.error()));
        if (!passes)
            QCOMPARE(checked.error(),
                     QString("Unable to open %1 for reading: it is no regular file").arg(path));
    }
};

QTEST_GUILESS_MAIN(RegularFileTest)
#include "RegularFileTest.moc"
