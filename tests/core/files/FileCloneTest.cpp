/*
 * Checks how a file is divided into pieces for block cloning, and how cloning files and folders
 * succeeds or is refused. The division is plain arithmetic and runs anywhere. The refusal tests
 * need a temporary folder on a volume that cannot clone and skip themselves otherwise, while the
 * tree test needs a folder on a volume that can, named by an environment variable. Together they
 * pin down that a refused clone leaves no destination behind and that existing files keep their
 * content.
 */
#include "core/files/FileClone.h"
#include "core/files/FileSystem.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QFileInfo>
#include <QSignalSpy>

// Lets a list of pieces travel through a QTest data column and QFETCH.
Q_DECLARE_METATYPE(QList<FS::ClonePiece>)

namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 GiB = KiB * KiB * KiB;

// Looks up the volume's type in the same list that the program exports, so the skips below follow
// that list when it changes.
bool cloneCapable(const QString &path)
{
    return FS::cloneCapableFileSystems.contains(FS::describeStorage(path).fsType);
}

} // namespace

namespace QTest {
// Shows a piece in a failed comparison as offset+length, for example 0+4096. QTest frees the text
// with delete[], hence qstrdup().
template <>
char *toString(const FS::ClonePiece &piece)
{
    return qstrdup(QByteArray::number(piece.offset) + '+' + QByteArray::number(piece.length));
}
} // namespace QTest

class FileCloneTest : public QObject {
    Q_OBJECT

private slots:
    void clonePieces_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("cluster");
        QTest::addColumn<QList<FS::ClonePiece>>("pieces");
        // The largest piece is one 64 KiB cluster short of 4 GiB: 4294967296 - 65536 = 4294901760
        // bytes.
        const qint64 largest = 4 * GiB - 64 * KiB;
        QTest::newRow("empty file") << qint64(0) << 64 * KiB << QList<FS::ClonePiece>{};
        // 100 bytes occupy a single 4 KiB cluster, so the piece is 4096 bytes long and reaches
        // past the end of the file.
        QTest::newRow("last cluster rounded up") << qint64(100) << 4 * KiB << QList<FS::ClonePiece>{{0, 4 * KiB}};
        QTest::newRow("exactly one largest piece") << largest << 64 * KiB << QList<FS::ClonePiece>{{0, largest}};
        // The second piece holds what is left: 5368709120 - 4294901760 = 1073807360 bytes, or 1
        // GiB and 64 KiB.
        QTest::newRow("five GiB in two pieces")
            << 5 * GiB << 64 * KiB << QList<FS::ClonePiece>{{0, largest}, {largest, 5 * GiB - largest}};
        // A single byte beyond the first piece still costs a whole cluster.
        QTest::newRow("uneven size past a piece")
            << largest + 1 << 64 * KiB << QList<FS::ClonePiece>{{0, largest}, {largest, 64 * KiB}};
        // An exact multiple must not be followed by a third piece of length zero.
        QTest::newRow("two whole pieces end at zero")
            << 2 * largest << 64 * KiB << QList<FS::ClonePiece>{{0, largest}, {largest, largest}};
        // A cluster size of zero, or one too large for a piece to hold, gives an empty list rather
        // than a division by zero or an endless loop.
        QTest::newRow("no cluster size") << qint64(100) << qint64(0) << QList<FS::ClonePiece>{};
        QTest::newRow("cluster as large as a piece") << qint64(100) << 4 * GiB << QList<FS::ClonePiece>{};
    }

    void clonePieces()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, cluster);
        QFETCH(QList<FS::ClonePiece>, pieces);
        QCOMPARE(FS::clonePieces(size, cluster), pieces);
    }

    void refusesVolumesWithoutCloning_data()
    {
        QTest::addColumn<bool>("dryRun");
        QTest::newRow("real run") << false;
        QTest::newRow("dry run") << true;
    }

    void refusesVolumesWithoutCloning()
    {
        QFETCH(bool, dryRun);
        QTemporaryDir dir;
        if (cloneCapable(dir.path()))
            QSKIP("The temporary folder is on a file system that clones");
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("src/file")), "x"));
        FS::clone cloner(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("dst")));
        QSignalSpy failedSpy(&cloner, &FS::clone::cloneFailed);
        // A dry run must fail as well, so that it predicts the real one.
        QVERIFY(!cloner.runAt(QString(), dryRun));
        // One failure is reported for the whole folder pair, not one for each file in it.
        QCOMPARE(failedSpy.count(), 1);
        QCOMPARE(failedSpy.first().at(0).toString(), dir.filePath(QStringLiteral("src")));
        QCOMPARE(failedSpy.first().at(1).toString(), dir.filePath(QStringLiteral("dst")));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("dst"))));
    }

    void failedCloneLeavesNoFile()
    {
        QTemporaryDir dir;
        if (cloneCapable(dir.path()))
            QSKIP("The temporary folder is on a file system that clones");
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("file")), "x"));
        std::error_code error;
        QVERIFY(!FS::cloneFile(dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("clone")), error));
        QVERIFY(error);
        // Whatever the attempt created at the destination has to be gone after the failure.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("clone"))));
    }

    void existingDestinationIsNeverOverwritten()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("file")), "new"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("clone")), "old"));
        std::error_code error;
        // There is no skip here: file_exists is the expected error whether or not the volume can
        // clone.
        QVERIFY(!FS::blockCloneFile(dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("clone")), error));
        QVERIFY(error == std::errc::file_exists);
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("clone"))), QByteArray("old"));
    }

    // Runs only where a folder on btrfs or XFS is named by VELTRANE_REFLINK_TEST_DIR.
    void clonesATreeOnAReflinkVolume()
    {
        const QString base = qEnvironmentVariable("VELTRANE_REFLINK_TEST_DIR");
        if (base.isEmpty())
            QSKIP("VELTRANE_REFLINK_TEST_DIR names no folder on a file system that clones");
        // QTemporaryDir replaces the XXXXXX with random characters, so repeated runs do not meet.
        QTemporaryDir dir(base + QStringLiteral("/clone-XXXXXX"));
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // 100000 is 24 blocks of 4096 bytes and 1696 more, so comparing the content below also
        // shows that the copy's length was not rounded up to a block.
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("src/a/one")), QByteArray(100000, 'a')));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("src/two")), "two"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("src/skip")), "skip"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("dst/two")), "in the way"));
        FS::clone cloner(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("dst")));
        cloner.setMatcher([](const QString &relative) { return relative == QLatin1String("skip"); });
        QSignalSpy clonedSpy(&cloner, &FS::clone::fileCloned);
        // The dry run counts a/one and two; it does not count dst/two, which already exists, as an
        // obstacle.
        QVERIFY(cloner.runAt(QString(), true));
        QCOMPARE(cloner.cloned(), 2);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("dst/a"))));

        QVERIFY(!cloner.runAt(QString(), false)); // "two" is in the way
        QCOMPARE(cloner.failedPairs().size(), 1);
        // The failure of one pair must not stop the others from being cloned.
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("dst/a/one"))), QByteArray(100000, 'a'));
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("dst/two"))), QByteArray("in the way"));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("dst/skip"))));
    }
};

QTEST_GUILESS_MAIN(FileCloneTest)
#include "FileCloneTest.moc"
