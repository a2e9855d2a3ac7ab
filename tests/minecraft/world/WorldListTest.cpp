/*
 * Checks WorldList, the item model over a saves folder, against real world folders written into
 * temporary directories. A reload lists the folders at once, while pool jobs read level data and
 * sizes and hand them back through the event loop. Tests therefore use the QTRY macros, which keep
 * that loop running, before they look at names or sizes. Several tests block the pool, destroy the
 * list or kill a copying child process to fix the order of events that would otherwise depend on
 * timing. Others cover watching, dropping, dragging, icons and deletion.
 */
#include "minecraft/world/WorldList.h"

#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/core/archive/PoolBlocker.h"
#include "tests/minecraft/world/WorldFixtures.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace WorldFixtures;

namespace {

// Takes the base model type so that it works on a sorting proxy as well as on the list. Values are
// compared as text, so the number 900 comes back as "900".
QStringList column(const QAbstractItemModel &model, int column, int role = Qt::DisplayRole)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.index(row, column).data(role).toString();
    return result;
}

QStringList names(const WorldList &list)
{
    return column(list, WorldList::NameColumn);
}

// Also true for an empty list, and for worlds whose level data could not be read, since loading
// has ended for them too. It says that the jobs are done, not that they succeeded.
bool allLoaded(const WorldList &list)
{
    return std::all_of(list.worlds().cbegin(), list.worlds().cend(), [](const World &world) { return world.detailsLoaded(); });
}

// The caller owns the returned object; the tests put it into a unique_ptr.
QMimeData *urlData(const QStringList &paths)
{
    auto *data = new QMimeData();
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. The class has no members, so each test builds its own folder and list.
class WorldListTest : public QObject {
    Q_OBJECT

private slots:
    void listsWorldFoldersAndFillsInDetails()
    {
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        // The initialisers follow the member order of Level: beta has its seed 5 in the old place,
        // and Alpha has 77 in the newer one. Both must come out of the same SeedRole below.
        QVERIFY(writeWorld(saves + "/beta", Level{"Beta World", 1600000000000, 1, 5, {}}, true));
        QVERIFY(writeWorld(saves + "/Alpha", Level{"Alpha World", 1500000000000, 0, {}, 77}));
        QVERIFY(TestFiles::write(saves + "/Gamma.zip", "an archive is not listed"));
        QVERIFY(TestFiles::write(saves + "/plain.txt", "nor a file"));
        QVERIFY(QDir().mkpath(saves + "/no level"));

        WorldList list(saves, nullptr);
        // The tester follows the model's signals and turns a broken row or reset sequence into a
        // test failure, with no further calls needed here.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(list.reload());
        QCOMPARE(folderNames(list.worlds()), (QStringList{"Alpha", "beta"}));
        // The folder facts are there at once, the level data only once the jobs are done.
        QCOMPARE(names(list), (QStringList{"", ""}));
        QCOMPARE(column(list, WorldList::GameModeColumn), (QStringList{"Undefined", "Undefined"}));

        // Runs the event loop until the names arrive. The checks after it rely on this wait, since
        // the other details come with the same loading.
        QTRY_COMPARE(names(list), (QStringList{"Alpha World", "Beta World"}));
        QCOMPARE(column(list, WorldList::GameModeColumn), (QStringList{"Survival", "Creative"}));
        const QModelIndex beta = list.index(1, 0);
        QCOMPARE(list.index(1, WorldList::LastPlayedColumn).data().toDateTime().toMSecsSinceEpoch(), 1600000000000);
        QCOMPARE(beta.data(WorldList::SeedRole).toLongLong(), 5);
        QCOMPARE(list.index(0, 0).data(WorldList::SeedRole).toLongLong(), 77);
        QCOMPARE(beta.data(WorldList::LevelNameRole).toString(), QString("Beta World"));
        QCOMPARE(beta.data(WorldList::FolderPathRole).toString(), QDir::toNativeSeparators(QDir(saves).absoluteFilePath("beta")));
        QCOMPARE(beta.data(WorldList::IconPathRole).toString(), QFileInfo(saves + "/beta/icon.png").absoluteFilePath());
        QVERIFY(list.index(0, 0).data(WorldList::IconPathRole).toString().isNull());
        QVERIFY(!beta.data(WorldList::GameTypeRole).isValid());
        // level.dat, the region file and the icon.
        const qint64 betaBytes = TestFiles::read(saves + "/beta/level.dat").size() + 1000 + 9;
        // The region file has 1000 bytes and the icon 9; level.dat is measured on disk because its
        // compressed length is not known beforehand.
        QCOMPARE(beta.data(WorldList::SizeRole).toLongLong(), betaBytes);
        // In the size column the user role gives the plain number for sorting, while the display
        // role gives the formatted text.
        QCOMPARE(list.index(1, WorldList::SizeColumn).data(Qt::UserRole).toLongLong(), betaBytes);
        QCOMPARE(list.index(1, WorldList::SizeColumn).data().toString(),
                 QLocale().formattedDataSize(betaBytes, 2, QLocale::DataSizeIecFormat));
        QCOMPARE(list.index(1, WorldList::InfoColumn).data().toString(), QString());
        // With no problem to report the column is empty, and its tool tip falls back to the folder
        // name.
        QCOMPARE(list.index(1, WorldList::InfoColumn).data(Qt::ToolTipRole).toString(), QString("beta"));
    }

    void sortsSizeByBytes()
    {
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        // Chosen so that text order differs from number order: as strings, "10000" comes before
        // "2000" and "2000" before "900". The files are not valid level data, but their size
        // counts all the same.
        const QList<int> sizes{2000, 900, 10000};
        for (int i = 0; i < sizes.size(); ++i) {
            const QString folder = saves + QStringLiteral("/w%1").arg(i);
            QVERIFY(TestFiles::write(folder + "/level.dat", QByteArray(sizes.at(i), 'x')));
        }
        WorldList list(saves, nullptr);
        QVERIFY(list.reload());
        QTRY_VERIFY(allLoaded(list));
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&list);
        proxy.setSortRole(Qt::UserRole);
        proxy.sort(WorldList::SizeColumn);
        QCOMPARE(column(proxy, WorldList::SizeColumn, Qt::UserRole), (QStringList{"900", "2000", "10000"}));
    }

    void followsFolderWhileWatching()
    {
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        WorldList list(saves, nullptr);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Nothing in the test made this folder, so creating the list did. It has to exist before
        // it can be watched.
        QVERIFY(QFileInfo(saves).isDir());
        QCOMPARE(list.rowCount(), 0);

        list.beginWatching();
        QVERIFY(writeWorld(saves + "/New World", Level{"Fresh"}));
        QTRY_COMPARE(names(list), QStringList{"Fresh"});
    }

    // The game makes a new world's folder, then writes its level data once the world is made.
    void worldAppearsWhenItsLevelDataComesLater()
    {
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        WorldList list(saves, nullptr);
        list.beginWatching();
        QSignalSpy reloaded(&list, &QAbstractItemModel::modelReset);
        QVERIFY(QDir().mkpath(saves + "/New World/region"));
        // Waits until the list has looked at the folder without level data; otherwise the row
        // count of 0 would prove nothing.
        QVERIFY(reloaded.wait());
        QCOMPARE(list.rowCount(), 0);

        // The files go into a folder that already exists, so the entries of the saves folder
        // itself do not change. The list has to notice what happens inside the new folder too.
        QVERIFY(writeWorld(saves + "/New World", Level{"Fresh"}));
        QTRY_COMPARE(names(list), QStringList{"Fresh"});
    }

    // What a copy killed part-way left is no world, and goes, unless a copy writes it now.
    void leftoverCopiesAreNotListedAndGo()
    {
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        QVERIFY(writeWorld(saves + "/Alpha", Level{"Alpha"}));
        for (const QString &work : {".world-copy", ".world-copy.1", ".world-copy.2"})
            QVERIFY(writeWorld(saves + "/" + work, Level{"Alpha"}));
        TestServices services;
        // Marks this path as being written, and must come before the reload, which starts the
        // clean-up of leftovers.
        services.registry.holdSavePath(QDir(saves).absoluteFilePath(".world-copy.2"));

        WorldList list(saves, nullptr);
        QVERIFY(list.reload());
        QCOMPARE(folderNames(list.worlds()), QStringList{"Alpha"});
        // The removal may still be running when reload() returns, hence the wait. The held folder
        // is checked last, when the other two are gone.
        QTRY_VERIFY(!QFileInfo::exists(saves + "/.world-copy") && !QFileInfo::exists(saves + "/.world-copy.1"));
        QTRY_VERIFY(allLoaded(list));
        QVERIFY(QFileInfo::exists(saves + "/.world-copy.2/level.dat"));
    }

    // A copy killed at any point leaves the worlds there were, or those and the whole copy: never
    // half a world listed beside the first. What the killed copy left goes at the next reload.
    void killedCopyIsNeverListedHalfDone_data()
    {
        QTest::addColumn<int>("step"); // files copied before the kill; 0: not killed
        // The helper polls the file count, so the kill comes at or after this number of files, not
        // exactly at it.
        QTest::newRow("at the first file") << 1;
        QTest::newRow("half-way") << 100;
        QTest::newRow("near the end") << 200;
        QTest::newRow("not killed") << 0;
    }

    void killedCopyIsNeverListedHalfDone()
    {
        QFETCH(int, step);
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        QVERIFY(writeWorld(saves + "/Alpha", Level{"Alpha"}));
        const QString source = dir.filePath("elsewhere/Alpha");
        QVERIFY(writeWorld(source, Level{"Alpha"}));
        // The first round overwrites the r.0.0.mca that writeWorld() made, so the source has 201
        // files: level.dat and 200 region files. The "near the end" step of 200 is thus one file
        // short of the whole copy.
        for (int i = 0; i < 200; ++i)
            QVERIFY(TestFiles::write(source + QStringLiteral("/region/r.%1.0.mca").arg(i), QByteArray(4096, 'r')));
        const int sourceFiles = int(TestFiles::filesBelow(source).size());

        // Not killed: a count past the copy's files could still be reached while the renamed
        // copy's level data is saved beside itself.
        QProcess child;
        child.start(QStringLiteral(WORLD_COPY_KILL_HELPER_PATH), {source, saves, QString::number(step)});
        // This also returns true for a killed child. The exit code is compared just for step 0,
        // where the helper has to end by itself.
        QVERIFY(child.waitForFinished(30000));
        if (step == 0)
            QCOMPARE(child.exitCode(), 0);

        WorldList list(saves, nullptr);
        QVERIFY(list.reload());
        const QStringList listed = folderNames(list.worlds());
        // A copy can finish before the kill takes effect, so a killed run may show either result.
        // Once Copy is listed, though, it must have the full number of files.
        if (step == 0 || listed != QStringList{"Alpha"}) {
            QCOMPARE(listed, (QStringList{"Alpha", "Copy"}));
            QCOMPARE(TestFiles::filesBelow(saves + "/Copy").size(), sourceFiles);
        }
        // Hidden folders are included so that a leftover work folder would show up here. The
        // directory must end up holding exactly the listed worlds.
        QTRY_COMPARE(QDir(saves).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), listed);
        QTRY_VERIFY(allLoaded(list));
    }

    void infoColumnNamesProblems()
    {
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        QVERIFY(writeWorld(saves + "/Broken", QByteArray("not gzip")));
        QVERIFY(writeWorld(dir.filePath("elsewhere/Real"), Level{"Real"}));
        // The target lies outside the saves folder, so the link is the only trace of this world in
        // it.
        QVERIFY(QFile::link(dir.filePath("elsewhere/Real"), saves + "/Linked"));

        WorldList list(saves, nullptr);
        QVERIFY(list.reload());
        QTRY_VERIFY(allLoaded(list));
        QCOMPARE(folderNames(list.worlds()), (QStringList{"Broken", "Linked"}));
        // The reason for unreadable level data is shown both as the text and as the tool tip.
        const QString reason = list.index(0, WorldList::InfoColumn).data().toString();
        QVERIFY2(reason.contains("gzip"), qPrintable(reason));
        QCOMPARE(list.index(0, WorldList::InfoColumn).data(Qt::ToolTipRole).toString(), reason);
        QCOMPARE(list.index(1, WorldList::InfoColumn).data().toString(),
                 QString("This world is symbolically linked from elsewhere."));
        QVERIFY(list.index(1, WorldList::InfoColumn)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .endsWith("Canonical Path: " + QFileInfo(dir.filePath("elsewhere/Real")).canonicalFilePath()));
    }

    void dropsStaleResults()
    {
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        QVERIFY(writeWorld(saves + "/A", Level{"A"}));
        QVERIFY(writeWorld(saves + "/B", Level{"B"}));
        WorldList list(saves, nullptr);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        {
            // Keeps the jobs of both reloads from running until the block ends. By then A is
            // deleted and B has moved from row 1 to row 0, so a late result applied by its old row
            // number would put A's name on B.
            PoolBlocker blocker;
            QVERIFY(list.reload());
            QVERIFY(QDir(saves + "/A").removeRecursively());
            // The jobs of the first reload still carry A in row 0 and B in row 1.
            QVERIFY(list.reload());
        }
        QTRY_VERIFY(allLoaded(list));
        // Delivers results that are still queued after loading has ended, so that a stale one
        // would show in the comparison below.
        QCoreApplication::processEvents();
        QCOMPARE(names(list), QStringList{"B"});
    }

    // The interface thread reads the worlds while their jobs read them too: the shortcut dialog
    // reads each listed world's level data right after a reload, and the page shows the rows the
    // jobs send back. Neither side's look at a world's folder may make the other take it for no
    // folder, which leaves that world without its name.
    void worldsReadWhileTheirJobsRunKeepTheirNames()
    {
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        QStringList expected;
        for (int i = 0; i < 16; ++i) {
            // Padded to two digits, since w10 would otherwise sort before w2 and the expected
            // names would be out of order.
            const QString number = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); // in the folder's order
            expected << "World " + number;
            QVERIFY(writeWorld(saves + "/w" + number, Level{expected.last()}));
        }
        // Each world's level data is read many times over; its lines would drown the log.
        const auto restoreRules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        WorldList list(saves, nullptr);
        // A clash needs both sides at one folder in the same microseconds: many rounds make one
        // all but certain where the two share the file's state.
        for (int round = 0; round < 250; ++round) {
            QVERIFY(list.reload());
            QStringList read;
            // Reads at least once, even if the jobs have already finished. The loop does not run
            // the event loop, so what the jobs send back waits for the QTRY below.
            do {
                read.clear();
                // A copy on purpose: loading the details here leaves the list's own entry as it
                // is.
                for (World world : list.worlds()) {
                    world.loadDetails();
                    read << world.levelName();
                }
                QCOMPARE(read, expected);
            } while (QThreadPool::globalInstance()->activeThreadCount() > 0);
            QTRY_VERIFY(allLoaded(list));
            QCOMPARE(names(list), expected);
        }
    }

    void destroyedListStopsItsJobs()
    {
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        for (int i = 0; i < 5; ++i)
            QVERIFY(writeWorld(saves + QStringLiteral("/w%1").arg(i), Level{"W"}));
        // Taken before the reload, so no job can start while the list still exists. The reset
        // below must return with the pool still blocked, so the destructor cannot wait for jobs
        // that are merely queued.
        PoolBlocker blocker;
        auto list = std::make_unique<WorldList>(saves, nullptr);
        QVERIFY(list->reload());
        // The pool is busy: the jobs are still queued and must not run against a list that is gone.
        list.reset();
        blocker.release();
        // First lets the remaining jobs run out, then delivers what they may have posted. There is
        // nothing to compare: a job that touched the destroyed list would show up as a crash.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    // The list waits for its size walks when it goes (a world task's end or the page closing),
    // so a walk over a large world stops at the cancel flag.
    void sizeWalkStopsWhenCancelled_data()
    {
        QTest::addColumn<bool>("cancelled");
        // Three files of 1000 bytes give 3000. A cancelled walk returns -1 rather than a partial
        // sum, which could be mistaken for a real size.
        QTest::addColumn<qint64>("size");
        QTest::newRow("running") << false << qint64(3000);
        QTest::newRow("cancelled") << true << qint64(-1);
    }

    void sizeWalkStopsWhenCancelled()
    {
        QFETCH(bool, cancelled);
        QFETCH(qint64, size);
        QTemporaryDir dir;
        for (int i = 0; i < 3; ++i)
            QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("w/region/r%1.mca").arg(i)), QByteArray(1000, 'x')));
        // Set before the walk begins, so the result does not depend on how fast the walk is.
        const std::atomic_bool flag = cancelled;
        QCOMPARE(WorldList::sizeOnDisk(QFileInfo(dir.filePath("w")), flag), size);
    }

    void dropInstallsWorlds_data()
    {
        QTest::addColumn<QString>("dropped"); // "outside", "inside" or "text"
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("folders");
        // The dropped folder is called "w", but its level name is Island. The copy is named after
        // the level and gets "(1)" because Island is taken.
        QTest::newRow("world from elsewhere, name taken")
            << "outside" << int(Qt::CopyAction) << true << QStringList{"Island", "Island(1)"};
        // Accepted without a second copy, as the world is already where it should go.
        QTest::newRow("world already in the folder") << "inside" << int(Qt::MoveAction) << true << QStringList{"Island"};
        // Ignoring counts as handled and changes nothing, whereas the link action below is turned
        // down.
        QTest::newRow("ignore action") << "outside" << int(Qt::IgnoreAction) << true << QStringList{"Island"};
        QTest::newRow("link action") << "outside" << int(Qt::LinkAction) << false << QStringList{"Island"};
        QTest::newRow("text without URLs") << "text" << int(Qt::CopyAction) << false << QStringList{"Island"};
    }

    void dropInstallsWorlds()
    {
        QFETCH(QString, dropped);
        QFETCH(int, action);
        QFETCH(bool, accepted);
        QFETCH(QStringList, folders);
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        QVERIFY(writeWorld(saves + "/Island", Level{"Island"}));
        QVERIFY(writeWorld(dir.filePath("download/w"), Level{"Island"}));
        WorldList list(saves, nullptr);
        list.beginWatching();

        std::unique_ptr<QMimeData> data;
        if (dropped == "text") {
            data = std::make_unique<QMimeData>();
            data->setText("no URLs");
        } else {
            data.reset(urlData({dropped == "inside" ? saves + "/Island" : dir.filePath("download/w")}));
        }
        // Row and column -1 with an invalid parent stand for a drop on the view as a whole rather
        // than on an item.
        QCOMPARE(list.dropMimeData(data.get(), Qt::DropAction(action), -1, -1, {}), accepted);
        // Compared without waiting: the copy is complete when dropMimeData() returns. The rows may
        // follow later, so they get a QTRY.
        QCOMPARE(QDir(saves).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), folders);
        QTRY_COMPARE(list.rowCount(), folders.size());
    }

    void dragOffersValidWorldFolders()
    {
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        QVERIFY(writeWorld(saves + "/A", Level{"A"}));
        QVERIFY(writeWorld(saves + "/Broken", QByteArray("not gzip")));
        WorldList list(saves, nullptr);
        QVERIFY(list.reload());
        // Whether a world is valid is known once its level data has been read, so a drag before
        // that could not tell A from Broken.
        QTRY_VERIFY(allLoaded(list));

        // Two cells of row 0 must give one URL, and the broken world in row 1 gives none.
        std::unique_ptr<QMimeData> data(list.mimeData({list.index(0, 0), list.index(0, 1), list.index(1, 0)}));
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(QFileInfo(saves + "/A").absoluteFilePath())});
        // An empty selection still yields an object, so a caller gets no null pointer here.
        std::unique_ptr<QMimeData> empty(list.mimeData({}));
        QVERIFY(empty->urls().isEmpty());
        QCOMPARE(list.mimeTypes(), QStringList{"text/uri-list"});
    }

    void removesIcon()
    {
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        QVERIFY(writeWorld(saves + "/A", Level{"A"}, true));
        QVERIFY(writeWorld(saves + "/B", Level{"B"}));
        WorldList list(saves, nullptr);
        QVERIFY(list.reload());
        QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);

        // Row 1 has no icon and row 2 does not exist. Both calls must fail without a dataChanged
        // signal, which the count of 1 below confirms.
        QVERIFY(!list.removeIcon(1));
        QVERIFY(!list.removeIcon(2));
        QVERIFY(list.removeIcon(0));
        QVERIFY(!QFileInfo::exists(saves + "/A/icon.png"));
        QVERIFY(list.index(0, 0).data(WorldList::IconPathRole).toString().isNull());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(2).value<QList<int>>(), QList<int>{WorldList::IconPathRole});
    }

    void deleteRangeDropsRowsWhateverDeletionGave()
    {
        QTemporaryDir dir;
        // Puts a trash inside the temporary directory for this test, so it has to be in place
        // before anything is deleted.
        const TrashScope trash(dir.path(), TrashScope::Trash::Present);
        const QString saves = dir.filePath("saves");
        QVERIFY(writeWorld(saves + "/A", Level{"A"}));
        QVERIFY(writeWorld(saves + "/Broken", QByteArray("not gzip")));
        QVERIFY(writeWorld(saves + "/C", Level{"C"}));
        WorldList list(saves, nullptr);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(list.reload());
        QTRY_VERIFY(allLoaded(list));
        // Created after loading has ended, so the count covers the deletion alone.
        QSignalSpy changed(&list, &WorldList::changed);

        // Both ends are included: rows 0 and 1 are A and Broken. Both rows go and changed() is
        // sent once for the whole range.
        QVERIFY(list.deleteRange(0, 1));
        QCOMPARE(folderNames(list.worlds()), QStringList{"C"});
        QCOMPARE(changed.count(), 1);
        QVERIFY(!QFileInfo::exists(saves + "/A"));
        // Its level data could not be read, so it is no world to delete.
        QVERIFY(QFileInfo::exists(saves + "/Broken/level.dat"));
        // One row is left, so a range ending at row 1 is out of bounds and is refused as a whole.
        QVERIFY(!list.deleteRange(0, 1));
    }
};

// The waits and the queued results need an application object with an event loop, but no GUI.
QTEST_GUILESS_MAIN(WorldListTest)
#include "WorldListTest.moc"
