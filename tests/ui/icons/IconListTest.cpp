/*
 * Runs IconList on real files in temporary folders and checks its rows, keys, drawn colours and
 * what is left on disk. Test images are squares of one colour, so a single pixel tells where an
 * icon came from: blue is the built-in image drawn by the test theme, other colours are files that
 * a test wrote. Folders lays out the tree and sets the theme, which has to happen before an icon
 * is drawn. Changes on disk reach the list through the event loop, so the tests wait for a signal
 * or poll before they read the result.
 */
#include "ui/icons/IconList.h"

#include "resources/ResourceBundles.h"
#include "tests/common/ImageChecks.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/common/WorkingFolderScope.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Makes the parent folders first, because QImage::save does not create them. The file format
// follows from the suffix of the path. The result is false if either the folder or the image could
// not be written.
bool writeImage(const QString &path, const QColor &colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path);
}

// Samples the middle of an 8 by 8 rendering, away from the edges where scaling could blend
// colours. A null icon gives an invalid colour, so a comparison with a real colour fails instead
// of crashing.
QColor colourOf(const QIcon &icon)
{
    return icon.pixmap(8, 8).toImage().pixelColor(4, 4);
}

// An icon theme of its own in the temporary folder, which draws "grass" blue: the built-in
// image of the tests.
bool useTestTheme(const QTemporaryDir &dir)
{
    const QString theme = dir.filePath(QStringLiteral("themes/test"));
    // The index file is what makes the folder a theme. The one directory is scalable from 1 to
    // 256, so a request for 8 pixels matches it.
    const bool written = TestFiles::write(theme + "/index.theme",
                                          "[Icon Theme]\nName=Test\nDirectories=scalable\n\n"
                                          "[scalable]\nSize=8\nType=Scalable\nMinSize=1\nMaxSize=256\n")
        && writeImage(theme + "/scalable/grass.png", Qt::blue);
    // The search path and the theme name are process-wide and outlast the temporary folder. Each
    // Folders object therefore points them at its own copy again.
    QIcon::setThemeSearchPaths({dir.filePath(QStringLiteral("themes"))});
    QIcon::setThemeName(QStringLiteral("test"));
    return written;
}

// Collects the keys in row order, so comparing the result with a literal list checks the sorting
// as well as the content.
QStringList keysOf(const IconList &list)
{
    QStringList keys;
    for (int row = 0; row < list.rowCount(); ++row)
        keys.append(list.index(row).data(Qt::UserRole).toString());
    return keys;
}

// The built-in folder names grass and flame; the icons folder holds what each test puts there.
struct Folders {
    Folders()
    {
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // The built-in files are empty on purpose: only their names give keys, and the picture
        // comes from the theme. A list that tried to read them would find no image.
        QVERIFY(TestFiles::write(builtin() + "/grass.png", "") && TestFiles::write(builtin() + "/flame.svg", ""));
        QVERIFY(useTestTheme(dir));
    }
    QString builtin() const { return dir.filePath(QStringLiteral("builtin")); }
    // Not created here. A test that writes an icon creates it through writeImage; otherwise the
    // list has to cope with a folder that does not exist yet.
    QString icons() const { return dir.filePath(QStringLiteral("icons")); }
    QString icon(const QString &name) const { return icons() + QLatin1Char('/') + name; }

    // Removes the whole tree when destroyed. Tests declare Folders before their list, so the list
    // goes first and never outlives the folder it watches.
    QTemporaryDir dir;
};

} // namespace

// Each slot is a separate test. A slot ending in _data only fills the table for the slot of the
// same name, which then runs once per row.
class IconListTest : public QObject {
    Q_OBJECT

private slots:
    void findsBuiltInKeys()
    {
        Folders folders;
        // A second built-in folder with the same key under another suffix: "grass" must still make
        // one row, not two.
        QVERIFY(TestFiles::write(folders.dir.filePath("builtin2/grass.svg"), ""));
        IconList list({folders.builtin(), folders.dir.filePath("builtin2")}, folders.icons());
        // Checks the model's signals and indexes for consistency whenever the model changes, and
        // reports a violation as a failure of this test.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QCOMPARE(keysOf(list), (QStringList{"flame", "grass"}));
        // "default" is another name for "grass". It has no row of its own, as the key list above
        // shows, but lookups by it reach the same entry.
        QCOMPARE(list.indexOfKey("default"), list.indexOfKey("grass"));
        QCOMPARE(list.entry("default"), list.entry("grass"));
        QCOMPARE(list.entry("grass")->type(), IconSource::BuiltIn);
        QCOMPARE(colourOf(list.iconFor("grass")), QColor(Qt::blue));
        QCOMPARE(list.entry("missing"), nullptr);
        // An unknown key has no entry, yet iconFor still returns a picture: it falls back to
        // "grass", hence blue.
        QCOMPARE(colourOf(list.iconFor("missing")), QColor(Qt::blue));
        // Keys are case-sensitive, and -1 stands for no such row.
        QCOMPARE(list.indexOfKey("Grass"), -1);

        // A built-in icon is no file of the user's: nothing is deleted.
        QVERIFY(!list.isIconAvailable("grass"));
        QVERIFY(!list.deleteIconFile("grass"));
        QVERIFY(QFileInfo::exists(folders.builtin() + "/grass.png"));
    }

    void unknownKeyWithoutGrassHasNoIcon()
    {
        Folders folders;
        QVERIFY(writeImage(folders.icon("flame.png"), Qt::red));
        // With no built-in folders the list has no "grass" entry to fall back to. The test theme
        // can still draw "grass", so a null icon shows that the fallback goes through the list's
        // entries and not straight to the theme.
        const IconList list({}, folders.icons());
        QVERIFY(list.iconFor("missing").isNull());
        QCOMPARE(colourOf(list.iconFor("flame")), QColor(Qt::red));
    }

    void userFileOverridesBuiltInUntilDeleted()
    {
        Folders folders;
        QVERIFY(writeImage(folders.icon("grass.png"), Qt::red));
        QVERIFY(writeImage(folders.icon("own.png"), Qt::green));
        IconList list({folders.builtin()}, folders.icons());
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // With both a file and a built-in image for one key, the file wins. "default" follows its
        // entry, so it turns red too.
        QCOMPARE(list.entry("grass")->type(), IconSource::File);
        QCOMPARE(colourOf(list.iconFor("default")), QColor(Qt::red));
        QVERIFY(list.isIconAvailable("grass"));

        // The spy has to exist before the deletion, or a signal sent during the call would be
        // missed.
        QSignalSpy updated(&list, &IconList::iconUpdated);
        QVERIFY(list.deleteIconFile("grass"));
        QVERIFY(!QFileInfo::exists(folders.icon("grass.png")));
        // The file is gone as soon as the call returns, but the entry may change back only once
        // the event loop has run, so this polls.
        QTRY_VERIFY(updated.contains(QVariantList{QStringLiteral("grass")}));
        QCOMPARE(list.entry("grass")->type(), IconSource::BuiltIn);
        QCOMPARE(colourOf(list.iconFor("grass")), QColor(Qt::blue));
        QVERIFY(list.entry("grass")->filePath().isEmpty());

        // Without a built-in twin the row goes with its file.
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QVERIFY(list.deleteIconFile("own"));
        // QSignalSpy::wait counts only signals that arrive after it starts. The row must therefore
        // still be there when deleteIconFile returns and go later, through the event loop.
        QVERIFY(removed.wait());
        QCOMPARE(list.indexOfKey("own"), -1);
        QCOMPARE(keysOf(list), (QStringList{"flame", "grass"}));
    }

    void picksUpChangesOnDisk()
    {
        Folders folders;
        // Creates the subfolder before the list, so that it is among the folders watched from the
        // start.
        QVERIFY(writeImage(folders.icon("retro/old.png"), Qt::red));
        IconList list({folders.builtin()}, folders.icons());
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);

        QVERIFY(writeImage(folders.icon("new.png"), Qt::red));
        QVERIFY(inserted.wait());
        QCOMPARE(colourOf(list.iconFor("new")), QColor(Qt::red));

        // A file in a subfolder that existed when watching started.
        QVERIFY(writeImage(folders.icon("retro/later.png"), Qt::green));
        QTRY_VERIFY(list.indexOfKey("later") >= 0);
        QCOMPARE(list.entry("later")->name(), QStringLiteral("retro \u00bb later"));

        // A changed image under the same name.
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        QVERIFY(writeImage(folders.icon("new.png"), Qt::yellow));
        QVERIFY(changed.wait());
        // Polls again because the first dataChanged is not taken as proof that the final image has
        // been read.
        QTRY_COMPARE(colourOf(list.iconFor("new")), QColor(Qt::yellow));
        // Rows are sorted by key, regardless of where the image lies: "later" and "old" come from
        // the subfolder, "flame" and "grass" are built in.
        QCOMPARE(keysOf(list), (QStringList{"flame", "grass", "later", "new", "old"}));
    }

    void namesFilesBySubfolder()
    {
        Folders folders;
        QVERIFY(writeImage(folders.icon("retro/creeper.png"), Qt::green));
        QVERIFY(writeImage(folders.icon("retro/deeper/hidden.png"), Qt::green));
        QVERIFY(writeImage(folders.icon(".secret.png"), Qt::green));
        const IconList list({}, folders.icons());
        QCOMPARE(keysOf(list), QStringList{"creeper"}); // one level down only, no hidden files
        // The default role is the display text, which is the same as the entry's name and not the
        // key.
        QCOMPARE(list.index(0).data().toString(), QStringLiteral("retro \u00bb creeper"));
        QCOMPARE(list.entry("creeper")->filePath(), QFileInfo(folders.icon("retro/creeper.png")).absoluteFilePath());
    }

    void loadsUpperCaseJpegByHand()
    {
        Folders folders;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The format is given explicitly, so the content is a real JPEG whatever is made of the
        // upper-case suffix. The folder is made by hand because save does not do it.
        QVERIFY(QDir().mkpath(folders.icons()) && image.save(folders.icon("photo.JPG"), "JPG"));
        IconList list({}, folders.icons());
        QVERIFY(list.isIconAvailable("photo"));
        QVERIFY(!list.iconFor("photo").isNull());

        // Importing compares suffixes as written.
        QVERIFY(!list.importIconFile(folders.icon("photo.JPG"), "copy.JPG"));
        QVERIFY(!QFileInfo::exists(folders.icon("copy.JPG")));
    }

    void sharesOneEntryBetweenTwins()
    {
        Folders folders;
        // The subfolder sorts before the file, so its image comes first and names the entry.
        QVERIFY(writeImage(folders.icon("a/twin.png"), Qt::green));
        QVERIFY(writeImage(folders.icon("twin.png"), Qt::red));
        IconList list({}, folders.icons());
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(keysOf(list), QStringList{"twin"});
        QCOMPARE(list.entry("twin")->name(), QStringLiteral("a \u00bb twin"));
        // The two images share one entry but fill it differently: the first one found gave the
        // name above, the later one supplies the path and the picture. Hence the name says "a"
        // while the file is the one directly in the icons folder.
        QCOMPARE(list.entry("twin")->filePath(), QFileInfo(folders.icon("twin.png")).absoluteFilePath());
        QCOMPARE(colourOf(list.iconFor("twin")), QColor(Qt::red));
    }

    void rescanSortsAndUpdatesEveryKey()
    {
        Folders folders;
        // Written out of order. With the built-in keys the sorted rows are Apple, flame, grass,
        // mango, zebra.
        for (const QString name : {"zebra.png", "Apple.png", "mango.png"})
            QVERIFY(writeImage(folders.icon(name), Qt::red));
        IconList list({folders.builtin()}, folders.icons());
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Starts at row 4, the last one. A rescan that rebuilt the rows without keeping persistent
        // indexes valid would break the check at the end.
        QPersistentModelIndex zebra = list.index(list.indexOfKey("zebra"));

        QSignalSpy updated(&list, &IconList::iconUpdated);
        // Calls the rescan directly on the folder already in use. The signals are read without
        // returning to the event loop, so they must be sent during the call, one per key and in
        // row order.
        list.directoryChanged(folders.icons());
        QStringList keys;
        for (const QVariantList &signal : std::as_const(updated))
            keys.append(signal.at(0).toString());
        QCOMPARE(keys, keysOf(list));
        // Compares each key with the one before it, so the loop starts at row 1.
        for (int row = 1; row < keys.size(); ++row)
            QVERIFY(QString::localeAwareCompare(keys.at(row - 1), keys.at(row)) <= 0);
        QCOMPARE(zebra.data(Qt::UserRole).toString(), QStringLiteral("zebra"));
    }

    void skipsBrokenFiles_data()
    {
        // Each row pairs a known image suffix with content that cannot be decoded as that format.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text named png") << "broken.png" << QByteArray("not an image");
        QTest::newRow("markup named svg") << "broken.svg" << QByteArray("<html><body>no</body></html>");
        QTest::newRow("empty gif") << "empty.gif" << QByteArray();
    }

    void skipsBrokenFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        Folders folders;
        QVERIFY(TestFiles::write(folders.icon(name), content));
        // The good image shows that one broken file does not end the scan.
        QVERIFY(writeImage(folders.icon("good.png"), Qt::red));
        // Has to be in place before the list is made, because the files are read and the warnings
        // logged in the constructor.
        const LogCapture log;
        const IconList list({}, folders.icons());
        QCOMPARE(keysOf(list), QStringList{"good"});
        QVERIFY(!log.linesWith(QFileInfo(folders.icon(name)).absoluteFilePath()).isEmpty());
    }

    void importIconFile_data()
    {
        QTest::addColumn<QString>("source"); // below "sources"
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written"); // below the icons folder; empty: refused

        // An empty name means that the source's own file name is kept.
        QTest::newRow("own name") << "fresh.png" << "" << "fresh.png";
        QTest::newRow("given name") << "fresh.png" << "pack-icon.png" << "pack-icon.png";
        // Only a key that already has a file blocks an import. A built-in image may be overridden.
        QTest::newRow("overrides a built-in image") << "fresh.png" << "grass.png" << "grass.png";
        QTest::newRow("key taken by another suffix") << "fresh.png" << "mine.gif" << "";
        QTest::newRow("file exists") << "fresh.png" << "mine.png" << "";
        // The key "deep" belongs to a/deep.png, so the import is refused although no file of that
        // name lies directly in the icons folder.
        QTest::newRow("key taken in a subfolder") << "fresh.png" << "deep.png" << "";
        QTest::newRow("unsupported suffix") << "notes.txt" << "" << "";
        QTest::newRow("image suffix on text") << "notes.png" << "" << "";
        QTest::newRow("image suffix on another image's bytes cut short") << "cut.png" << "" << "";
        QTest::newRow("missing source") << "gone.png" << "" << "";
        QTest::newRow("folder as source") << "folder.png" << "" << "";
        // The name must be a plain file name. This row and those below try separators of both
        // kinds, an absolute path and a bare "..", none of which may write anything.
        QTest::newRow("parent folder") << "fresh.png" << "../evil.png" << "";
        QTest::newRow("into a subfolder") << "fresh.png" << "a/evil.png" << "";
        QTest::newRow("backslash") << "fresh.png" << "..\\evil.png" << "";
        QTest::newRow("absolute") << "fresh.png" << "/tmp/evil.png" << "";
        QTest::newRow("dot dot") << "fresh.png" << ".." << "";
    }

    void importIconFile()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QString, written);
        Folders folders;
        QVERIFY(writeImage(folders.icon("mine.png"), Qt::red));
        QVERIFY(writeImage(folders.icon("a/deep.png"), Qt::red));
        QVERIFY(writeImage(folders.dir.filePath("sources/fresh.png"), Qt::green));
        QVERIFY(TestFiles::write(folders.dir.filePath("sources/notes.txt"), "text"));
        QVERIFY(TestFiles::write(folders.dir.filePath("sources/notes.png"), "text"));
        // 40 bytes cover the 8-byte PNG signature and the 25-byte header chunk, then end 7 bytes
        // into the next chunk. The file passes for a PNG by its start, but the picture cannot be
        // decoded.
        QVERIFY(TestFiles::write(folders.dir.filePath("sources/cut.png"),
                                 TestFiles::read(folders.dir.filePath("sources/fresh.png")).left(40)));
        QVERIFY(QDir().mkpath(folders.dir.filePath("sources/folder.png")));
        IconList list({folders.builtin()}, folders.icons());
        // Taken after the list is built, so only the import can make a difference. It covers the
        // whole temporary folder, not just the icons: "../evil.png" would land beside the icons
        // folder and still be noticed.
        const QStringList before = TestFiles::filesBelow(folders.dir.path());

        const auto result = list.importIconFile(folders.dir.filePath("sources/" + source), name);
        // A refusal must carry an error text, leave every file name as it was and not disturb the
        // existing "mine" icon.
        if (written.isEmpty()) {
            QVERIFY(!result);
            QVERIFY(!result.error().isEmpty());
            QCOMPARE(TestFiles::filesBelow(folders.dir.path()), before);
            QCOMPARE(colourOf(list.iconFor("mine")), QColor(Qt::red));
            return;
        }
        QVERIFY2(result, qPrintable(result.error()));
        // Drops only the last suffix: "pack-icon.png" gives the key "pack-icon".
        const QString key = QFileInfo(written).completeBaseName();
        // The new file shows up in the list later, so this polls. For "grass" the key exists from
        // the start, but isIconAvailable turns true only when a file backs it.
        QTRY_VERIFY(list.isIconAvailable(key));
        QCOMPARE(colourOf(list.iconFor(key)), QColor(Qt::green));
    }

    void importsDroppedLocalFiles()
    {
        Folders folders;
        QVERIFY(writeImage(folders.dir.filePath("sources/dropped.png"), Qt::green));
        IconList list({}, folders.icons());

        QMimeData data;
        // A local file and a remote address in one drop: the remote one must be passed over
        // without spoiling the import of the other.
        data.setUrls({QUrl::fromLocalFile(folders.dir.filePath("sources/dropped.png")),
                      QUrl(QStringLiteral("http://127.0.0.1:9/remote.png"))});
        // An ignored drop counts as handled but copies nothing. A move is refused, since only
        // copying is supported, and so are missing data and plain text that merely looks like a
        // file name.
        QVERIFY(list.dropMimeData(&data, Qt::IgnoreAction, -1, -1, {}));
        QVERIFY(!QFileInfo::exists(folders.icon("dropped.png")));
        QVERIFY(!list.dropMimeData(&data, Qt::MoveAction, -1, -1, {}));
        QVERIFY(!list.dropMimeData(nullptr, Qt::CopyAction, -1, -1, {}));
        QMimeData text;
        text.setText(QStringLiteral("dropped.png"));
        QVERIFY(!list.dropMimeData(&text, Qt::CopyAction, -1, -1, {}));

        QVERIFY(list.dropMimeData(&data, Qt::CopyAction, -1, -1, {}));
        QTRY_VERIFY(list.isIconAvailable("dropped"));
        QCOMPARE(TestFiles::filesBelow(folders.icons()), QStringList{"dropped.png"});
    }

    void movesToAnotherFolder()
    {
        Folders folders;
        QVERIFY(writeImage(folders.icon("first.png"), Qt::red));
        QVERIFY(writeImage(folders.dir.filePath("other/second.png"), Qt::green));
        IconList list({}, folders.icons());
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A path other than the current folder makes the list switch to it. The rows are replaced
        // during the call, as the next check reads them without waiting.
        list.directoryChanged(folders.dir.filePath("other"));
        QCOMPARE(keysOf(list), QStringList{"second"});
        QCOMPARE(list.folderPath(), folders.dir.filePath("other"));

        // The new folder is watched, the old one no more.
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QVERIFY(writeImage(folders.dir.filePath("other/third.png"), Qt::red));
        QVERIFY(inserted.wait());
        QCOMPARE(keysOf(list), (QStringList{"second", "third"}));
    }

    void createsAMissingFolder()
    {
        Folders folders;
        // Both levels are missing, and the constructor creates them.
        const IconList list({}, folders.dir.filePath("not/yet"));
        QVERIFY(QFileInfo(folders.dir.filePath("not/yet")).isDir());
        QCOMPARE(list.rowCount(), 0);
    }

    // The icons folder may be the working directory, which is also where the list starts out.
    void watchesTheWorkingDirectory()
    {
        Folders folders;
        QVERIFY(QDir().mkpath(folders.icons()));
        // Must be entered before the list is made, because "." is resolved against the current
        // working folder.
        const WorkingFolderScope scope(folders.icons());
        QVERIFY(scope.entered());
        IconList list({}, QStringLiteral("."));
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QVERIFY(writeImage(folders.icon("here.png"), Qt::red));
        QVERIFY(inserted.wait());
        QVERIFY(list.isIconAvailable("here"));
    }

    // The built-in instance icons: every key is drawn by each built-in icon theme, through the
    // legacy theme they all inherit.
    void drawsTheBuiltInInstanceIcons()
    {
        // The resources have to be registered before the theme path and the folders below, which
        // all lie inside them.
        ResourceBundles::registerAll();
        QIcon::setThemeSearchPaths({QStringLiteral(":/icons")});
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const IconList list({":/icons/zephlor/32x32/instances/", ":/icons/zephlor/50x50/instances/",
                             ":/icons/zephlor/128x128/instances/", ":/icons/zephlor/scalable/instances/"},
                            dir.path());
        // A key found in several of the four size folders makes one row, so this counts distinct
        // keys. The user's folder is empty and adds none. Adding or removing a built-in icon
        // changes the number.
        QCOMPARE(list.rowCount(), 58);
        for (const QString theme : {"flat_white", "kv_colored", "breeze_dark", "zephlor"}) {
            // Switches the theme under the same list, so iconFor has to draw with the theme set
            // now, not the one set when the list was made.
            QIcon::setThemeName(theme);
            for (const QString &key : keysOf(list)) {
                const QImage image = list.iconFor(key).pixmap(32, 32).toImage();
                QVERIFY2(!image.isNull() && ImageChecks::hasInk(image),
                         qPrintable(theme + " does not draw " + key));
            }
        }
    }
};

// Creates the application object, which pixmaps need. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(IconListTest)
#include "IconListTest.moc"
